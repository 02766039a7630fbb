/*
 * Builds the AFT group's controls and runs a sample as a chain of four reads through the reply
 * table. Each answer to 0x30 to 0x33 runs its setter, which shows the value and puts it in the
 * current table row, and then the next read is sent. The VBPF setter completes the sum and moves
 * to the next row; after it, a new sample starts only while Repeat is checked. The three filter
 * setters share sum_, so they must run in the order BPF1, BPF2, VBPF.
 */
#include "lens_motion/af_tracking.h"

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kLens = 0x83;
constexpr uint8_t kFocusRead = 0x30;
constexpr uint8_t kBpf1Read = 0x31;
constexpr uint8_t kBpf2Read = 0x32;
constexpr uint8_t kVbpfRead = 0x33;

// Where each field sits in a table row.
constexpr int kFocusColumn = 0, kFocusWidth = 4;
// Fields start at 0, 5, 14, 23 and 32, each followed by a blank column. The sum ends at column 40,
// the row's width, so put writes no blank after it.
constexpr int kBpf1Column = 5, kBpf2Column = 14, kVbpfColumn = 23, kSumColumn = 32, kFilterWidth = 8;

tk::Edit& valueEdit(tk::Control& group, const std::string& name, const std::string& label, bool newRow) {
  auto& e = group.add<tk::Edit>(name);
  e.layout.label = label;
  e.layout.newRow = newRow;
  e.layout.width = 80;
  return e;
}

}  // namespace

AfTracking::AfTracking(ModuleContext& ctx)
    : link_(ctx.link), dialogs_(ctx.dialogs), table_(ctx.session.aftFileCounter[0], ctx.session.aftFileCounter[1]) {
  auto& group = tk::groupOn(*ctx.pages.AFT, "GroupBox57", "");
  group.layout.span = 2;
  AFT_Focus = &valueEdit(group, "AFT_Focus", "Focus", true);
  AFT_BPF1 = &valueEdit(group, "AFT_BPF1", "BPF1", false);
  AFT_BPF2 = &valueEdit(group, "AFT_BPF2", "BPF2", false);
  AFT_VBPF = &valueEdit(group, "AFT_VBPF", "VBPF", false);
  AFT_SUM = &valueEdit(group, "AFT_SUM", "SUM", false);
  AFT_Get = &group.add<tk::Button>("AFT_Get", "GET");
  AFT_Rep = &tk::beside(group.add<tk::CheckBox>("AFT_Rep", "Repeat"));
  AFT_AF = &tk::beside(group.add<tk::Button>("AFT_AF", "AF"));
  AFT_MF = &tk::beside(group.add<tk::Button>("AFT_MF", "-1"));
  AFT_PF = &tk::beside(group.add<tk::Button>("AFT_PF", "+1"));
  AFT_CRS = &tk::beside(group.add<tk::Button>("AFT_CRS", "Count Reset"));
  AFT_File = &group.add<tk::Button>("AFT_File", "FILE");
  AFTFName = &tk::beside(group.add<tk::Panel>("AFTFName"));
  AFTFName->layout.width = 360;

  AFT_Get->onClick = [this] { AFT_GetClick(); };
  AFT_AF->onClick = [this] { AFT_AFClick(); };
  AFT_PF->onClick = [this] { AFT_PFClick(); };
  AFT_MF->onClick = [this] { AFT_MFClick(); };
  AFT_CRS->onClick = [this] { AFT_CRSClick(); };
  AFT_File->onClick = [this] { AFT_FileClick(); };
  // "Repeat" has no handler of its own: the end of each sample looks at it.

  rows_ = {
      {kLens, kFocusRead, [this] { AFTSet(); }, [this] { AFTRead1(); }},
      {kLens, kBpf1Read, [this] { AFTSet1(); }, [this] { AFTRead2(); }},
      {kLens, kBpf2Read, [this] { AFTSet2(); }, [this] { AFTRead3(); }},
      {kLens, kVbpfRead, [this] { AFTSet3(); },
       [this] {
         // Ends the chain unless Repeat is checked, in which case the focus read starts the next
         // sample.
         if (AFT_Rep->checked()) AFTRead();
       }},
      // The answers to "AF", "+1" and "-1" end there.
      {kLens, -1, nullptr, nullptr},
  };

  ctx.router.setReplyHandler("Trans_end_AFT", [this] { Trans_end_AFT(); });
  ctx.router.setPageRead("AFTRead", [this] { AFTRead(); });
}

// The sample's reads are told apart by the command that was answered.
void AfTracking::Trans_end_AFT() { runReplyTable(link_, rows_, MatchBy::Command); }

void AfTracking::AFTRead() { link_.send(kLens, kFocusRead, 0, 0, 0, 1); }
void AfTracking::AFTRead1() { link_.send(kLens, kBpf1Read, 0, 0, 0, 1); }
void AfTracking::AFTRead2() { link_.send(kLens, kBpf2Read, 0, 0, 0, 1); }
void AfTracking::AFTRead3() { link_.send(kLens, kVbpfRead, 0, 0, 0, 1); }

void AfTracking::AFT_GetClick() { AFTRead(); }
void AfTracking::AFT_AFClick() { link_.send(kLens, 0x89, 0, 0, 0, 1); }
void AfTracking::AFT_PFClick() { link_.send(kLens, 0x92, 0x00, 0x01, 0, 3); }
void AfTracking::AFT_MFClick() { link_.send(kLens, 0x93, 0x00, 0x01, 0, 3); }

// Starts a new series; it needs no camera, so it works while a command is outstanding.
void AfTracking::AFT_CRSClick() { table_.reset(); }

uint32_t AfTracking::filterValue() const {
  // A 24-bit value from R2 (high) to R4 (low); for example, 0x01 0x02 0x03 gives 0x010203 = 66051.
  return static_cast<uint32_t>(link_.R(2)) << 16 | static_cast<uint32_t>(link_.R(3)) << 8 | link_.R(4);
}

void AfTracking::showFilter(tk::Edit& edit, int column, uint32_t value) {
  std::string t = text::dec8(value);
  edit.setText(t);
  table_.put(column, kFilterWidth, t);
}

void AfTracking::AFTSet() {
  // The focus is R2:R3 as 16 bits; a text longer than four characters fills its columns with '#'.
  std::string t = text::sdec4(static_cast<uint16_t>(link_.R(2) << 8 | link_.R(3)));
  AFT_Focus->setText(t);
  table_.put(kFocusColumn, kFocusWidth, t);
}

void AfTracking::AFTSet1() {
  // Assigned rather than added, so a sample cut short earlier leaves no stale sum behind.
  sum_ = filterValue();
  showFilter(*AFT_BPF1, kBpf1Column, sum_);
}

void AfTracking::AFTSet2() {
  uint32_t v = filterValue();
  // Three 24-bit values sum to at most 3 * 0xFFFFFF, which fits in 32 bits.
  sum_ += v;
  showFilter(*AFT_BPF2, kBpf2Column, v);
}

void AfTracking::AFTSet3() {
  uint32_t v = filterValue();
  sum_ += v;
  showFilter(*AFT_VBPF, kVbpfColumn, v);
  showFilter(*AFT_SUM, kSumColumn, sum_);
  // The row moves on only here, so a sample cut off earlier stays in the current row and is
  // overwritten by the next one.
  table_.advance();
}

}  // namespace velnor
