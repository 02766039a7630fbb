// The write handlers of the system picture options.
#include "toolkit/typed_entry.h"
#include "picture/system_options.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

// The class byte that every send in this file puts first; the row's c1 or one of the named
// sub-commands below follows it.
constexpr uint8_t kClass = 0x86;
constexpr uint8_t kPreset = 0x80, kPhaseStep = 0x86, kPhaseOffset = 0x87, kStoreReverse = 0x8F;
// Data byte of the preset sub-command that switches the preset mode (the mode follows in C3).
constexpr uint8_t kPresetModeSwitch = 0x02;
// Direction bytes of a phase step; the step count travels in the byte after them.
constexpr uint8_t kStepDown = 0x00, kStepUp = 0x01;

using D = SystemOptions::Data;

}  // namespace

// Every handler that sends one control's value. The factory panel's controls leave the upload
// mode of their page first; its day/night group offers only the automatic and external modes.
const std::vector<SystemOptions::WriteRow>& SystemOptions::writeRows() {
  // A function-local static, so the table is built once and its rows keep fixed addresses for the
  // life of the program, which the pointers stored by bindWrites rely on. Several rows share a c1,
  // so different controls send the same sub-command, each with its own value.
  static const std::vector<WriteRow> rows = {
      {"Preset", "PresetClick", 0x80, D::Index, false},
      {"Default", "DefaultClick", 0x80, D::PresetMode, true},
      {"FPreset", "FPresetClick", 0x80, D::PresetMode, true},
      {"Initial", "InitialClick", 0x81, D::Index, false},
      {"InitialE", "InitialEClick", 0x81, D::Index, false},
      {"HRev", "HRevClick", 0x82, D::Index, false},
      {"VRev", "VRevClick", 0x83, D::Index, false},
      {"Nega", "NegaClick", 0x84, D::Index, false},
      {"PosiNega", "PosiNegaClick", 0x84, D::Index, false},
      {"Phase", "PhaseClick", 0x85, D::Index, false},
      {"Sync", "SyncClick", 0x85, D::Index, false},
      {"FPhase", "FPhaseClick", 0x85, D::Index, true},
      {"NSHRev", "NSHRevClick", 0x88, D::Index, false},
      {"HReverse", "HReverseClick", 0x88, D::Ticked, false},
      {"NSVRev", "NSVRevClick", 0x89, D::Index, false},
      {"VReverse", "VReverseClick", 0x89, D::Ticked, false},
      {"Gamma", "GammaClick", 0x8A, D::Index, false},
      {"GammaE", "GammaEClick", 0x8A, D::Index, false},
      {"Language", "LanguageClick", 0x8B, D::Index, false},
      {"langu_sel", "langu_selClick", 0x8B, D::Index, false},
      {"RunMark", "RunMarkClick", 0x8C, D::Index, false},
      {"HGain", "HGainClick", 0x8D, D::Index, false},
      {"HGainBar", "HGainBarChange", 0x8D, D::Position, false},
      {"VGain", "VGainClick", 0x8E, D::Index, false},
      {"VGainBar", "VGainBarChange", 0x8E, D::Position, false},
      {"Freeze", "FreezeClick", 0x90, D::Index, false},
      {"FreezeE", "FreezeEClick", 0x90, D::Index, false},
      {"FreezeMode", "FreezeModeClick", 0x91, D::Index, false},
      {"Chroma", "ChromaClick", 0xA0, D::Index, false},
      {"chromaE", "chromaEClick", 0xA0, D::Index, false},
      {"DayNight", "DayNightClick", 0xA0, D::Index, false},
      {"FDayNight", "FDayNightClick", 0xA0, D::IndexPlusTwo, true},
      {"ChromaAutoLv", "ChromaAutoLvClick", 0xA1, D::Index, false},
      {"DayNightLv", "DayNightLvClick", 0xA1, D::Index, false},
      {"eep_no_save", "eep_no_saveClick", 0xA2, D::Index, false},
      {"rec_chk_dpt", "rec_chk_dptClick", 0xA3, D::Index, false},
      {"rev_chk", "rev_chkClick", 0xA4, D::Index, false},
      {"BlueBack", "BlueBackClick", 0xB0, D::Index, false},
      {"ColorBar", "ColorBarClick", 0xB1, D::Index, false},
  };
  return rows;
}

// Attaches one handler per row to the control that row names; the control's kind decides the
// event: a click for radio groups and check boxes, a change for track bars. A control of any other
// kind gets no handler.
void SystemOptions::bindWrites() {
  for (const WriteRow& row : writeRows()) {
    tk::Control& c = form_.get<tk::Control>(row.control);
    // The pointer stays valid because writeRows returns a static table.
    const WriteRow* r = &row;
    if (auto* g = dynamic_cast<tk::RadioGroup*>(&c)) g->onClick = [this, r] { write(*r); };
    if (auto* b = dynamic_cast<tk::TrackBar*>(&c)) b->onChange = [this, r] { write(*r); };
    if (auto* x = dynamic_cast<tk::CheckBox*>(&c)) x->onClick = [this, r] { write(*r); };
  }
}

// Reads the control's value when the write runs, not when it was bound, so it carries the click or
// drag that fired it.
void SystemOptions::write(const WriteRow& row) {
  // When Trans_chk refuses, nothing is sent and the factory upload flag is left as it is.
  if (!link_.Trans_chk()) return;
  if (row.clearsUpload) session_.facUpload = 0;
  tk::Control& c = form_.get<tk::Control>(row.control);
  // A control of none of the three kinds sends 0.
  int value = 0;
  if (auto* g = dynamic_cast<tk::RadioGroup*>(&c)) value = g->itemIndex();
  if (auto* b = dynamic_cast<tk::TrackBar*>(&c)) value = b->position();
  if (auto* x = dynamic_cast<tk::CheckBox*>(&c)) value = x->checked() ? 1 : 0;
  // Only the low byte is kept: a track bar position of 300 would go out as 44.
  const auto v = static_cast<uint8_t>(value);
  switch (row.data) {
    // The switch byte goes ahead of the mode, so this send passes 3 where a single value passes 2;
    // Default at item 1 gives 0x80, 0x02, 0x01.
    case Data::PresetMode:
      link_.send(kClass, row.c1, kPresetModeSwitch, v, 0, 3);
      break;
    // The factory group lists only two modes, so its index is shifted by two: item 0 sends 2 and
    // item 1 sends 3.
    case Data::IndexPlusTwo:
      link_.send(kClass, row.c1, static_cast<uint8_t>(value + 2), 0, 0, 2);
      break;
    // Radio index, track bar position and check state all go out as the one byte computed above.
    case Data::Index:
    case Data::Position:
    case Data::Ticked:
      link_.send(kClass, row.c1, v, 0, 0, 2);
      break;
  }
}

// "Enter" runs the preset only while the preset mode shows "ON".
void SystemOptions::PresetSetClick() {
  if (!link_.Trans_chk()) return;
  // Item 1 of Default is the "ON" mode; with any other item the click does nothing.
  if (Default->itemIndex() != 1) return;
  // A zero data byte, unlike the mode switch byte 0x02, runs the preset.
  link_.send(kClass, kPreset, 0x00, 0, 0, 2);
}

void SystemOptions::FPreEnterClick() {
  if (!link_.Trans_chk()) return;
  // Cleared before the mode check, so a click with the mode off still leaves upload mode.
  session_.facUpload = 0;
  if (FPreset->itemIndex() != 1) return;
  link_.send(kClass, kPreset, 0x00, 0, 0, 2);
}

// The phase sub-command carries either a step (direction byte, count) or, from the home
// page's "Set", the 16-bit position.
void SystemOptions::PhDownClick() {
  // The count is the spin control's position cut to one byte.
  link_.send(kClass, kPhaseStep, kStepDown, static_cast<uint8_t>(PhUpDown->position()), 0, 3);
}

void SystemOptions::PhUpClick() {
  link_.send(kClass, kPhaseStep, kStepUp, static_cast<uint8_t>(PhUpDown->position()), 0, 3);
}

void SystemOptions::PhaseSetClick() {
  const int pos = PhaseUD->position();
  // High byte first in the slots a step uses for direction and count: position 0x0123 goes out as
  // 0x01, 0x23.
  link_.send(kClass, kPhaseStep, static_cast<uint8_t>((pos >> 8) & 0xFF), static_cast<uint8_t>(pos & 0xFF), 0, 3);
}

// The offset goes out once, when its fourth hex digit is typed.
void SystemOptions::PhOFFSETChange() {
  if (!link_.Trans_chk()) return;
  // completedHexWord yields a value only once the word is complete, so the earlier keystrokes send
  // nothing.
  auto word = completedHexWord(*PhOFFSET);
  if (!word) return;
  const uint16_t value = *word;
  // High byte first, as with the phase position.
  link_.send(kClass, kPhaseOffset, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF), 0, 3);
}

// Only the sub-command byte goes out, hence the count of 1.
void SystemOptions::RevSetClick() { link_.send(kClass, kStoreReverse, 0, 0, 0, 1); }

}  // namespace velnor
