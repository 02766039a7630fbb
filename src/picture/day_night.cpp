#include "picture/day_night.h"

#include "toolkit/control.h"
#include "toolkit/typed_entry.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kEepromRead = 0x90;
constexpr uint8_t kEepromRamWrite = 0x93;

// Until the camera has reported the high bytes of the two packed words, writes carry these.
constexpr uint8_t kUnknown = 0xFF;
constexpr uint8_t kColourCheckHighDefault = 0x01;
constexpr uint8_t kNightToDayHighDefault = 0x19;

constexpr uint8_t kColourOn = 0x01, kColourOff = 0x02;

// Where the session keeps the two high bytes.
constexpr size_t kColourCheckKept = 0, kNightToDayKept = 1;

uint8_t keptHigh(uint8_t kept, uint8_t standIn) { return kept == kUnknown ? standIn : kept; }

uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

DayNight::DayNight(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session) {
  declare(ctx);
  thresholds_ = {{{IrRedUp, IrRedUpSP, kRedUpper, 0x0200},
                  {IrRedLow, IrRedLowSP, kRedLower, 0x0150},
                  {IrBlueUp, IrBlueUpSP, kBlueUpper, 0x0150},
                  {IrBlueLow, IrBlueLowSP, kBlueLower, 0x0200}}};
  for (const Threshold& t : thresholds_) {
    t.edit->onChange = [this, &t] { thresholdChange(t); };
    t.spin->onUpClick = [this, &t] { step(t, +1); };
    t.spin->onDownClick = [this, &t] { step(t, -1); };
  }
  ColorCheck->onClick = [this] { ColorCheckClick(); };
  NtoDUpDown->onClick = [this](bool) { NtoDUpDownClick(); };
}

void DayNight::declare(ModuleContext& ctx) {
  auto& g = tk::groupOn(*ctx.pages.ToolSheet, "GroupBox41", "Day/Night Parameter");
  g.add<tk::Label>("IrRedLabel", "RED");
  tk::beside(g.add<tk::Label>("IrBlueLabel", "BLUE"));
  auto threshold = [&g](const char* edit, const char* spin, const char* row, tk::Edit*& e,
                        tk::SpinButton*& s) {
    e = &g.add<tk::Edit>(edit, "", 4);
    e->layout.width = 48;
    hexEntry(*e);
    if (row) {
      e->layout.label = row;
    } else {
      e->layout.newRow = false;
    }
    s = &tk::beside(g.add<tk::SpinButton>(spin));
  };
  threshold("IrRedUp", "IrRedUpSP", "UPPER", IrRedUp, IrRedUpSP);
  threshold("IrBlueUp", "IrBlueUpSP", nullptr, IrBlueUp, IrBlueUpSP);
  threshold("IrRedLow", "IrRedLowSP", "LOWER", IrRedLow, IrRedLowSP);
  threshold("IrBlueLow", "IrBlueLowSP", nullptr, IrBlueLow, IrBlueLowSP);
  ColorCheck = &g.add<tk::RadioGroup>("ColorCheck", "Color Check", std::vector<std::string>{"OFF", "ON"}, 2);
  auto& back = tk::groupOn(g, "NtoDGroup", "Night->Day");
  NtoDEd = &back.add<tk::Edit>("NtoDEd", "0");
  NtoDEd->layout.width = 32;
  NtoDUpDown = &tk::beside(back.add<tk::UpDown>("NtoDUpDown", 0, 8, 0, NtoDEd));
}

void DayNight::read(uint16_t address) { link_.send(kEepromRead, hi(address), lo(address), 0, 0, 2); }

void DayNight::IrRedUpRead() { read(kRedUpper); }
void DayNight::IrRedLowRead() { read(kRedLower); }
void DayNight::IrBlueUpRead() { read(kBlueUpper); }
void DayNight::IrBlueLowRead() { read(kBlueLower); }
void DayNight::IrColorCheckRead() { read(kColourCheck); }
void DayNight::IrIntMGNRead() { read(kNightToDay); }

void DayNight::showWord(tk::Edit& edit) {
  edit.setText(text::hex4(static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4))));
}

void DayNight::IrRedUpSet() { showWord(*IrRedUp); }
void DayNight::IrRedLowSet() { showWord(*IrRedLow); }
void DayNight::IrBlueUpSet() { showWord(*IrBlueUp); }
void DayNight::IrBlueLowSet() { showWord(*IrBlueLow); }

// With the colour check off the camera ignores the thresholds, so they cannot be edited.
void DayNight::IrColorCheckSet() {
  session_.nightColour[kColourCheckKept] = link_.R(3);
  bool on = link_.R(4) == kColourOn;
  ColorCheck->setItemIndex(on ? 1 : 0);
  for (const Threshold& t : thresholds_) {
    t.edit->setEnabled(on);
    t.spin->setEnabled(on);
  }
}

void DayNight::IrIntMGNSet() {
  session_.nightColour[kNightToDayKept] = link_.R(3);
  NtoDUpDown->setPosition(link_.R(4));
}

void DayNight::write(uint16_t address, uint8_t high, uint8_t low) {
  link_.send(kEepromRamWrite, hi(address), lo(address), high, low, 4);
}

// A threshold is written when its fourth character is typed, and only as four hex digits: a
// typing slip must not reach the camera's switching thresholds.
void DayNight::thresholdChange(const Threshold& t) {
  if (!link_.Trans_chk()) return;
  auto word = completedHexWord(*t.edit);
  if (!word) return;
  write(t.address, hi(*word), lo(*word));
}

// The arrows step the shown value; the edit's change then writes it. A text that is not a hex
// value has nothing to step down from, so the down arrow leaves it (rather than writing the top
// of the word into the threshold); the up arrow starts it again from 0000.
void DayNight::step(const Threshold& t, int dir) {
  long v = text::hexValue(t.edit->text());
  if (dir > 0) {
    if (v < t.limit) ++v;
  } else {
    if (v < 0) return;
    if (v != 0) --v;
  }
  t.edit->setText(text::hex4(static_cast<uint16_t>(v)));
}

void DayNight::ColorCheckClick() {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = 0;
  uint8_t high = keptHigh(session_.nightColour[kColourCheckKept], kColourCheckHighDefault);
  write(kColourCheck, high, ColorCheck->itemIndex() == 1 ? kColourOn : kColourOff);
}

void DayNight::NtoDUpDownClick() {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = 0;
  uint8_t high = keptHigh(session_.nightColour[kNightToDayKept], kNightToDayHighDefault);
  write(kNightToDay, high, static_cast<uint8_t>(NtoDUpDown->position()));
}

}  // namespace velnor
