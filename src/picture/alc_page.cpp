/*
 * Builds the "IRIS" group on the page "ALC" and a reply table that walks one long read chain. Each
 * reply row decodes its answer and then starts the next read. The ALC and AES replies lead to the
 * monitor reads 0x70, 0x71, 0x72 for indices 0..5 and 0x73, followed by the nine DSP registers in
 * kReadOrder. The register edits go the other way: a completed four-digit hex value is written to
 * the register with sub-command 0x96.
 */
#include "toolkit/typed_entry.h"
#include "picture/alc_page.h"

#include <string>

#include "picture/exposure.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x81;
constexpr uint8_t kDspRead = 0x94;
constexpr uint8_t kDspWrite = 0x96;
// Indices 0..5 of the 0x72 read, one IK edit each.
constexpr int kLightIndices = 6;

// The page reads the registers in this order, which is not the order of the edits.
constexpr std::array<uint8_t, 9> kReadOrder = {0x03, 0xEC, 0xED, 0xF5, 0xE3, 0xEE, 0xF7, 0xF8, 0xFB};

tk::Edit& hexEdit(tk::Control& parent, const std::string& name, const std::string& label, bool newRow) {
  auto& e = parent.add<tk::Edit>(name);
  e.layout.label = label;
  e.layout.newRow = newRow;
  e.layout.width = 40;
  return e;
}

// The high byte comes first: 0x12 and 0x34 give 0x1234.
uint16_t word(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>(hi << 8 | lo); }

}  // namespace

const std::array<AlcPage::Register, 9> AlcPage::kRegisters = {{
    {0x03, "I03", "03_Dly"},
    {0xE3, "IE3", "E3_SENS"},
    {0xEC, "IEC", "EC_AE1"},
    {0xED, "IED", "ED_AE2"},
    {0xEE, "IEE", "EE_SW"},
    {0xF5, "IF5", "F5_AGC"},
    {0xF7, "IF7", "F7_AE"},
    {0xF8, "IF8", "F8_ILV"},
    {0xFB, "IFB", "FB_CPC"},
}};

AlcPage::AlcPage(ModuleContext& ctx, Exposure& exposure) : link_(ctx.link), exposure_(exposure), form_(ctx.form) {
  auto& iris = tk::groupOn(*ctx.pages.ALCSheet, "GroupBox81", "IRIS");
  iris.layout.span = 2;
  Ialc = &hexEdit(iris, "Ialc", "ALC", true);
  Iaes = &hexEdit(iris, "Iaes", "AES", false);
  Istatus = &hexEdit(iris, "Istatus", "status", true);
  Icpcmax = &hexEdit(iris, "Icpcmax", "CPC MAX", false);
  Iduty = &hexEdit(iris, "Iduty", "duty", false);

  iris.add<tk::Label>("IKLabel", "Standard quantities of light");
  for (int i = 0; i < kLightIndices; ++i) {
    IK[static_cast<size_t>(i)] = &hexEdit(iris, "IK" + std::to_string(i), "", true);
    // IKN sits on the same row as IK0.
    if (i == 0) IKN = &hexEdit(iris, "IKN", "", false);
  }

  iris.add<tk::Label>("IDSPLabel", "DSP");
  for (size_t i = 0; i < kRegisters.size(); ++i) {
    const Register& r = kRegisters[i];
    // A new row starts at every third register, which lays the nine edits out in three rows.
    tk::Edit& e = hexEdit(iris, r.edit, r.label, i % 3 == 0);
    e.setMaxLength(4);
    uint8_t address = r.address;
    e.onChange = [this, address] { registerChange(address); };
  }

  IGET = &iris.add<tk::Button>("IGET", "GET");
  IRepeat = &iris.add<tk::CheckBox>("IRepeat", "Repeat");
  IRepeat->layout.newRow = false;
  Icpcstop = &iris.add<tk::CheckBox>("Icpcstop", "cpc stop");
  Icpcstop->layout.newRow = false;
  IGET->onClick = [this] { IGETClick(); };
  Icpcstop->onClick = [this] { IcpcstopClick(); };
  // "Repeat" has no handler of its own: the end of each pass looks at it.

  auto alcSet = [this] { exposure_.ALCSet(); };
  auto aesSet = [this] { exposure_.AESSet(); };
  auto alcRead = [this] { exposure_.ALCRead(); };
  auto aesRead = [this] { exposure_.AESRead(); };
  auto ialcRead = [this] { IalcRead(); };
  // Replies to 0x10 and 0x90..0x92 decode ALC and then read AES. Replies to 0xA0..0xA2 decode AES
  // and then read ALC. A reply to 0x20 decodes AES and starts the IRIS reads.
  rows_ = {
      {kClass, 0x10, alcSet, aesRead},
      {kClass, 0x20, aesSet, ialcRead},
      {kClass, 0x90, alcSet, aesRead},
      {kClass, 0x91, alcSet, aesRead},
      {kClass, 0x92, alcSet, aesRead},
      {kClass, 0xA0, aesSet, alcRead},
      {kClass, 0xA1, aesSet, alcRead},
      {kClass, 0xA2, aesSet, alcRead},
      {kClass, 0x70, [this] { IalcSet(); }, [this] { IcpcRead(); }},
      {kClass, 0x71, [this] { IcpcSet(); }, [this] { IsqlRead(0); }},
      {kClass, 0x72, [this] { IsqlSet(); },
       [this] {
         // The reply carries its index in R(2). Index 2 leads to a read of index 3, index 5 moves
         // on to 0x73, and any larger index ends the chain.
         uint8_t index = link_.R(2);
         if (index < kLightIndices - 1) {
           IsqlRead(static_cast<uint8_t>(index + 1));
         } else if (index == kLightIndices - 1) {
           IsqnRead();
         }
       }},
      {kClass, 0x73, [this] { IsqnSet(); }, [this] { DZDSPRead(kReadOrder[0]); }},
  };
  // Each DSP reply reads the register that follows it in kReadOrder. For example, the reply for
  // 0xF5 reads 0xE3.
  for (size_t i = 0; i < kReadOrder.size(); ++i) {
    std::function<void()> next;
    if (i + 1 < kReadOrder.size()) {
      uint8_t following = kReadOrder[i + 1];
      next = [this, following] { DZDSPRead(following); };
    } else {
      // The end of a pass: with "Repeat" ticked the monitor starts over at once.
      next = [this] {
        if (IRepeat->checked()) IalcRead();
      };
    }
    rows_.push_back({kDspRead, kReadOrder[i], [this] { IDSPSet(); }, next});
  }
  // An extra 0x94 row keyed -1 decodes with IDSPSet and starts no further read.
  rows_.push_back({kDspRead, -1, [this] { IDSPSet(); }, nullptr});

  ctx.router.setReplyHandler("Trans_end_ALC", [this] { Trans_end_ALC(); });
  // The page read begins the chain at the ALC read of Exposure.
  ctx.router.setPageRead("ALCRead", [this] { exposure_.ALCRead(); });
}

void AlcPage::Trans_end_ALC() { runReplyTable(link_, rows_); }

void AlcPage::IalcRead() { link_.send(kClass, 0x70, 0, 0, 0, 1); }
void AlcPage::IcpcRead() { link_.send(kClass, 0x71, 0, 0, 0, 1); }
void AlcPage::IsqlRead(uint8_t index) { link_.send(kClass, 0x72, index, 0, 0, 2); }
void AlcPage::IsqnRead() { link_.send(kClass, 0x73, 0, 0, 0, 1); }
void AlcPage::DZDSPRead(uint8_t address) { link_.send(kDspRead, address, 0, 0, 0, 1); }

void AlcPage::IGETClick() { IalcRead(); }

// The checkbox state goes out as 0x01 (ticked) or 0x00.
void AlcPage::IcpcstopClick() { link_.send(kClass, 0xF0, Icpcstop->checked() ? 0x01 : 0x00, 0, 0, 2); }

// A register is written once, when its fourth character is typed. Only four hex digits are
// sent: a typing slip must never reach a register of the running camera.
void AlcPage::registerChange(uint8_t address) {
  if (!link_.Trans_chk()) return;
  // The address always comes from kRegisters, so the lookup finds its edit by name.
  auto word = completedHexWord(*registerEdit(address));
  if (!word) return;
  uint16_t value = *word;
  // The high byte goes in C2 and the low byte in C3.
  link_.send(kDspWrite, address, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF), 0, 3);
}

tk::Edit* AlcPage::registerEdit(uint8_t address) const {
  for (const Register& r : kRegisters) {
    // A linear search over nine entries. An address not in the table yields null.
    if (r.address == address) return form_.findAs<tk::Edit>(r.edit);
  }
  return nullptr;
}

void AlcPage::IalcSet() {
  // R(2) is a single byte. R(3) and R(4) form the 16-bit AES value.
  Ialc->setText(text::hex2(link_.R(2)));
  Iaes->setText(text::hex4(word(link_.R(3), link_.R(4))));
}

void AlcPage::IcpcSet() {
  Istatus->setText(text::hex2(link_.R(2)));
  Icpcmax->setText(text::hex4(word(link_.R(3), link_.R(4))));
}

void AlcPage::IsqlSet() {
  uint8_t index = link_.R(2);
  // An index of 6 or more has no edit and is ignored.
  if (index >= kLightIndices) return;
  IK[index]->setText(text::hex4(word(link_.R(3), link_.R(4))));
}

void AlcPage::IsqnSet() {
  // Unlike the other monitor replies, the word sits in R(2) and R(3), and duty follows in R(4).
  IKN->setText(text::hex4(word(link_.R(2), link_.R(3))));
  Iduty->setText(text::hex2(link_.R(4)));
}

void AlcPage::IDSPSet() {
  // The register address is echoed in R(1) and its value is in R(2..3). An address with no edit is
  // ignored.
  if (tk::Edit* e = registerEdit(link_.R(1))) e->setText(text::hex4(word(link_.R(2), link_.R(3))));
}

}  // namespace velnor
