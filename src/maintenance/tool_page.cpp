/*
 * Routes the "Tool" page's answers through one keyed reply table, where each row names an answer
 * by class and key, a decoder and the command that follows. The chain starts at ToolRead's iris
 * bias read and goes on to the white clip, the burst register, the six day/night words and then
 * the defect table from 0x0C0 to 0x0DD. Each answer there sends the next read, except where the
 * white clip step stops it. Lens answers 0x86, 0xA1 and 0xA2 hand the lens adjust run its next
 * step. The table's handlers hold references to the day/night, lens adjust, white clip and defect
 * modules, taken from the context at construction.
 */
#include "maintenance/tool_page.h"

#include "lens_motion/lens_adjust.h"
#include "maintenance/defect_auto.h"
#include "maintenance/white_clip.h"
#include "picture/day_night.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kLens = 0x83;
constexpr uint8_t kIrisBiasRead = 0x06;
constexpr uint8_t kDspRead = 0x94, kDspWrite = 0x96, kDspEepromWrite = 0x97;
constexpr uint8_t kDefectTableRead = 0x9D;
constexpr uint16_t kTableFirst = 0x0C0, kTableLast = 0x0DD;

// EEPROM 1 answers carry the word address in R1 R2; the rows are keyed by it.
bool isEeprom1(uint8_t r0) { return r0 >= 0x90 && r0 <= 0x93; }

template <class T>
T& installed(ModuleContext& ctx) {
  return *ctx.modules.find<T>();
}

}  // namespace

ToolPage::ToolPage(ModuleContext& ctx)
    : link_(ctx.link),
      session_(ctx.session),
      dayNight_(installed<DayNight>(ctx)),
      lensAdjust_(installed<LensAdjust>(ctx)),
      whiteClip_(installed<WhiteClip>(ctx)),
      defects_(installed<DefectAuto>(ctx)) {
  auto dspSet = [this] { whiteClip_.ToolDSPSet(); };
  rows_ = {
      {kLens, kIrisBiasRead, [this] { ToolSet(); }, [this] { ToolDSPRead(0); }},
      {kLens, 0x86, nullptr, [this] { lensAdjust_.LensADJ1(); }},
      {kLens, 0xA1, nullptr, [this] { lensAdjust_.startPause(); }},
      {kLens, 0xA2, nullptr, [this] { lensAdjust_.LensADJ3(); }},
      {kLens, -1, nullptr, nullptr},
      {kDspRead, WhiteClip::kWhiteClipRegister, dspSet,
       [this] {
         // When writeAfterRead returns true, the chain stops here and the burst register is not
         // read.
         if (!whiteClip_.writeAfterRead()) ToolDSPRead(1);
       }},
      {kDspRead, WhiteClip::kBurstRegister, dspSet, [this] { dayNight_.IrRedUpRead(); }},
      {kDspRead, -1, nullptr, nullptr},
      {kDspWrite, -1, dspSet, nullptr},
      {kDspEepromWrite, -1, dspSet, nullptr},
      {kDefectTableRead, -1, [this] { defects_.TKizuEEPSet(); }, [this] { nextTableRead(); }},
  };
  // The day/night words in the chain's order: each answer decoded, then the next word read.
  struct Word {
    uint16_t address;
    std::function<void()> decode;
    std::function<void()> next;
  };
  // The last word starts the defect table read at 0x0C0 instead of another day/night read.
  const Word words[] = {
      {DayNight::kRedUpper, [this] { dayNight_.IrRedUpSet(); }, [this] { dayNight_.IrRedLowRead(); }},
      {DayNight::kRedLower, [this] { dayNight_.IrRedLowSet(); }, [this] { dayNight_.IrBlueUpRead(); }},
      {DayNight::kBlueUpper, [this] { dayNight_.IrBlueUpSet(); }, [this] { dayNight_.IrBlueLowRead(); }},
      {DayNight::kBlueLower, [this] { dayNight_.IrBlueLowSet(); }, [this] { dayNight_.IrColorCheckRead(); }},
      {DayNight::kColourCheck, [this] { dayNight_.IrColorCheckSet(); }, [this] { dayNight_.IrIntMGNRead(); }},
      {DayNight::kNightToDay, [this] { dayNight_.IrIntMGNSet(); }, [this] { tableReadFrom(kTableFirst); }},
  };
  // Answers of class 0x90 and of class 0x91 get the same six rows, keyed by word address.
  for (uint8_t cls : {0x90, 0x91}) {
    for (const Word& w : words) rows_.push_back({cls, w.address, w.decode, w.next});
  }
  // The colour check write is answered with the word the camera now holds.
  for (uint8_t cls : {0x92, 0x93}) {
    // These rows have no follow-up, so a single write does not start the read chain.
    rows_.push_back({cls, DayNight::kColourCheck, [this] { dayNight_.IrColorCheckSet(); }, nullptr});
  }

  ctx.router.setReplyHandler("Trans_end_Tool", [this] { Trans_end_Tool(); });
  ctx.router.setPageRead("ToolRead", [this] { ToolRead(); });
}

void ToolPage::ToolRead() {
  if (!link_.Trans_chk()) return;
  // Sub-mode 0 routes the chain's answers here and lets ToolSet show the bias.
  session_.toolSubMode = 0;
  link_.send(kLens, kIrisBiasRead, 0, 0, 0, 1);
}

void ToolPage::ToolDSPRead(int which) {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = 0;
  // A value of 0 reads the white clip register; any other value reads the burst register.
  link_.send(kDspRead, which == 0 ? WhiteClip::kWhiteClipRegister : WhiteClip::kBurstRegister, 0, 0, 0, 1);
}

// The bias is the page's own only while no lens adjust run is answering.
void ToolPage::ToolSet() {
  if (session_.toolSubMode == 0) lensAdjust_.IAdata->setText(text::hex2(link_.R(2)));
}

void ToolPage::tableReadFrom(uint16_t address) {
  // The address is set in the defect module before its read, and each table answer moves it on by
  // one.
  defects_.tableAddress = address;
  defects_.KizuEEPRead();
}

void ToolPage::nextTableRead() {
  // Example: after the answer for 0x0DD the address becomes 0x0DE and no read follows, so the
  // table is 30 words long.
  ++defects_.tableAddress;
  if (defects_.tableAddress <= kTableLast) defects_.KizuEEPRead();
}

void ToolPage::Trans_end_Tool() {
  uint8_t r0 = link_.R(0);
  // EEPROM 1 answers are keyed by their 16-bit address, so R1 0x01 and R2 0x23 give 0x0123; every
  // other class is keyed by R1 alone.
  int key1 = isEeprom1(r0) ? (link_.R(1) << 8 | link_.R(2)) : link_.R(1);
  runReplyTableKeyed(link_, rows_, r0, key1);
}

}  // namespace velnor
