/*
 * Lays out the system picture options on four pages: the full set on "Oth", picture, preset, APC
 * and phase controls on the home page, power-on and day/night groups on "EASY2", and rows on the
 * factory panel. Several pages hold copies of one setting, and the decoders fill those copies from
 * one reply byte used as an item index. The constructor builds every control first, then binds the
 * writes and the reply chain, and registers the page read and reply handler last.
 */
#include "picture/system_options.h"

#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/typed_entry.h"

namespace velnor {
namespace {

using Items = std::vector<std::string>;

// Index 0 is OFF and 1 is ON, so a reply byte can be used as the item index directly.
const Items kOffOn = {"OFF", "ON"};
// Nine items, indexes 0 to 8, for the day/night level taken from reply byte 3.
const Items kNineLevels = {"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "MAX"};
// Thirteen items, indexes 0 to 12, the same range as the APC track bars, so APCSet can put one
// byte into both: a 5 shows "+5" and moves the bar to 5.
const Items kApcLevels = {"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+9", "+10", "+11", "MAX"};

// Adds a radio group and sets whether it starts a new layout row; the returned reference is kept
// as the member pointer.
tk::RadioGroup& radio(tk::Control& parent, const std::string& name, const std::string& caption, const Items& items,
                      int columns, bool newRow) {
  auto& g = parent.add<tk::RadioGroup>(name, caption, items, columns);
  g.layout.newRow = newRow;
  return g;
}

tk::Button& button(tk::Control& parent, const std::string& name, const std::string& caption, bool newRow) {
  auto& b = parent.add<tk::Button>(name, caption);
  b.layout.newRow = newRow;
  return b;
}

// The factory panel is shared with other topics; whoever comes first declares it.
tk::Panel& factoryPanel(tk::Form& form, tk::Control& page) {
  // The lookup covers the whole form, so the panel is found even when another page declared it.
  if (auto* p = form.findAs<tk::Panel>("FPanel")) return *p;
  return page.add<tk::Panel>("FPanel");
}

}  // namespace

// form_ is bound here, before declareFac runs, because declareFac needs it to find the shared
// factory panel.
SystemOptions::SystemOptions(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session), form_(ctx.form) {
  // All four pages are declared before bindWrites, so every control exists before the write
  // handlers are attached to it.
  declareOth(*ctx.pages.OtherSheet);
  declareEasy(*ctx.pages.TitleSheet);
  declareEasy2(*ctx.pages.AGCSheet);
  declareFac(*ctx.pages.APCSheet);
  bindWrites();
  buildChain();
  // "Oth" and "Fac" both start with the preset read.
  ctx.router.setPageRead("OtherRead", [this] { OtherRead(); });
  // Replies on "Oth" run through the chain from buildChain, where each decoded reply sends the
  // next read: 0x00, 0x01, 0x02, 0x03, 0x04, 0x09, 0x10, 0x11, then 0x0A, which ends it.
  ctx.router.setReplyHandler("Trans_end_Other", [this] { Trans_end_Other(); });
}

void SystemOptions::declareOth(tk::Control& page) {
  Preset = &radio(page, "Preset", "Default", {"CANCEL", "OK"}, 2, true);
  Initial = &radio(page, "Initial", "Initial", kOffOn, 2, false);
  RunMark = &radio(page, "RunMark", "Winker", kOffOn, 2, false);
  HRev = &radio(page, "HRev", "H-Reverse", kOffOn, 2, true);
  VRev = &radio(page, "VRev", "V-Reverse", kOffOn, 2, false);
  NSHRev = &radio(page, "NSHRev", "NO SAVE H-Reverse", kOffOn, 2, false);
  NSVRev = &radio(page, "NSVRev", "NO SAVE V-Reverse", kOffOn, 2, false);
  // ReverseSet replaces these captions with the reverse state from reply bytes 2 and 3.
  hrev_disp = &page.add<tk::Label>("hrev_disp", "hrev_disp");
  vrev_disp = &page.add<tk::Label>("vrev_disp", "vrev_disp");
  vrev_disp->layout.newRow = false;
  Nega = &radio(page, "Nega", "Negative", kOffOn, 2, true);
  Freeze = &radio(page, "Freeze", "Freeze", kOffOn, 2, false);
  FreezeMode = &radio(page, "FreezeMode", "Freeze Mode", {"Field", "Frame"}, 2, false);
  Gamma = &radio(page, "Gamma", "Gamma", {"GAMMA.1", "GAMMA.2"}, 2, false);

  auto& phase = tk::groupOn(page, "PhaseBox", "Phase");
  Phase = &radio(phase, "Phase", "", kOffOn, 1, true);
  auto& control = tk::groupOn(page, "PhaseControlBox", "Phase Control");
  control.layout.newRow = false;
  PhUp = &button(control, "PhUp", "Up", true);
  PhDown = &button(control, "PhDown", "Down", false);
  // PhDisp shows the position that OtherSet3 decodes; like PhCnt, it is read-only, and PhCnt's
  // step of 1 to 10 comes only from PhUpDown.
  PhDisp = &control.add<tk::Edit>("PhDisp", "");
  PhDisp->setReadOnly(true);
  PhDisp->layout.width = 48;
  PhCnt = &control.add<tk::Edit>("PhCnt", "1");
  PhCnt->setReadOnly(true);
  PhCnt->layout.width = 32;
  PhCnt->layout.newRow = false;
  PhUpDown = &control.add<tk::UpDown>("PhUpDown", 1, 10, 1, PhCnt);
  PhUpDown->layout.newRow = false;
  auto& offset = tk::groupOn(page, "PhaseOffsetBox", "Phase OFFSET");
  offset.layout.newRow = false;
  PhOFFSET = &offset.add<tk::Edit>("PhOFFSET", "", 4);
  PhOFFSET->layout.label = "(HEX)";
  PhOFFSET->layout.width = 48;
  hexEntry(*PhOFFSET);

  // langu_sel on the home page takes the same reply byte but lists other languages, so one index
  // shows different captions on the two pages.
  Language = &radio(page, "Language", "Language", {"English", "German", "Italian"}, 1, true);
  // DayNightSet writes one mode byte here and to chromaE and DayNight; of these three, only
  // DayNight lists a fourth mode, EXT (3).
  Chroma = &radio(page, "Chroma", "Day/Night", {"Night", "Day", "Auto"}, 1, false);
  ChromaAutoLv = &radio(page, "ChromaAutoLv", "Day/Night Auto Level",
                        {"BASE", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "MAX"}, 3, false);
  eep_no_save = &radio(page, "eep_no_save", "EEPROM", {"Save", "No Save"}, 2, true);
  rec_chk_dpt = &radio(page, "rec_chk_dpt", "Reverse   Digital P/T Coordinates", kOffOn, 2, false);
  rev_chk = &radio(page, "rev_chk", "Reverse  MASK MOTION Coordinates", kOffOn, 2, false);

  PhUp->onClick = [this] { PhUpClick(); };
  PhDown->onClick = [this] { PhDownClick(); };
  PhOFFSET->onChange = [this] { PhOFFSETChange(); };
}

void SystemOptions::declareEasy(tk::Control& page) {
  auto& rev = tk::groupOn(page, "Rev", "Rev");
  HReverse = &rev.add<tk::CheckBox>("HReverse", "HRev");
  VReverse = &rev.add<tk::CheckBox>("VReverse", "VRev");
  VReverse->layout.newRow = false;
  RevSet = &button(rev, "RevSet", "Save", false);

  auto& picture = page.add<tk::Panel>("PicturePanelE");
  PosiNega = &radio(picture, "PosiNega", "Posi / Nega", {"Posi", "Nega"}, 1, true);
  GammaE = &radio(picture, "GammaE", "Gamma", {"TYPE A", "TYPE B"}, 1, false);
  langu_sel = &radio(picture, "langu_sel", "Language", {"English", "Chinese", "Japanese"}, 1, false);
  FreezeE = &radio(picture, "FreezeE", "Freeze", kOffOn, 1, false);
  InitialE = &radio(picture, "InitialE", "Initial", kOffOn, 1, false);
  // Part of the design, but no level shows it.
  chromaE = &radio(picture, "chromaE", "Color", {"OFF", "ON", "AUTO"}, 1, false);
  chromaE->hide();

  auto& preset = page.add<tk::Panel>("PresetPanelE");
  Default = &radio(preset, "Default", "Preset", kOffOn, 1, true);
  PresetSet = &button(preset, "PresetSet", "Enter", false);

  auto& apc = tk::groupOn(page, "APC", "APC");
  HGainBar = &apc.add<tk::TrackBar>("HGainBar", 0, 12);
  HGainBar->layout.label = "H-GAIN";
  VGainBar = &apc.add<tk::TrackBar>("VGainBar", 0, 12);
  VGainBar->layout.label = "V-GAIN";

  auto& phase = page.add<tk::Panel>("PhasePanelE");
  // OtherSet3 enables PhaseUD and PhaseLevel only while this group reads ON.
  Sync = &radio(phase, "Sync", "Phase", kOffOn, 1, true);
  PhaseLevel = &phase.add<tk::Edit>("PhaseLevel", "0", 4);
  PhaseLevel->layout.newRow = false;
  PhaseLevel->layout.width = 48;
  // This range holds until OtherSet4 sets the camera's maximum; bytes 0x03 0x20, for example, give
  // 800. A position read before that, such as 700, was cut to 624, and OtherSet4 sets it again
  // from phaseRead_.
  PhaseUD = &phase.add<tk::UpDown>("PhaseUD", 0, kPhaseMaxUntilRead, 0, PhaseLevel);
  PhaseUD->wrap = true;
  PhaseUD->layout.newRow = false;
  PhaseSet = &button(phase, "PhaseSet", "Set", false);

  RevSet->onClick = [this] { RevSetClick(); };
  PresetSet->onClick = [this] { PresetSetClick(); };
  PhaseSet->onClick = [this] { PhaseSetClick(); };
}

void SystemOptions::declareEasy2(tk::Control& page) {
  auto& powerOn = tk::groupOn(page, "GroupBox75", "POWER ON");
  BlueBack = &radio(powerOn, "BlueBack", "BLUE BACK", kOffOn, 2, true);
  auto& dayNight = page.add<tk::Panel>("DayNightPanel2");
  ColorBar = &radio(dayNight, "ColorBar", "COLOR BAR", kOffOn, 2, true);
  DayNight = &radio(dayNight, "DayNight", "DAY NIGHT", {"NIGHT", "DAY", "AUTO", "EXT"}, 4, true);
  DayNightLv = &radio(dayNight, "DayNightLv", "DAY NIGHT LEVEL", kNineLevels, 5, true);
}

void SystemOptions::declareFac(tk::Control& page) {
  auto& panel = factoryPanel(form_, page);
  FPhase = &radio(panel, "FPhase", "Phase", kOffOn, 2, true);
  // This group offers only AUTO and EXT: DayNightSet maps mode 2 to index 0 and mode 3 to index 1,
  // and leaves the group unchanged for modes 0 and 1.
  FDayNight = &radio(panel, "FDayNight", "DAY NIGHT", {"AUTO", "EXT"}, 2, true);
  FPreset = &radio(panel, "FPreset", "Preset", kOffOn, 2, true);
  FPreEnter = &button(panel, "FPreEnter", "Enter", false);
  FPreEnter->onClick = [this] { FPreEnterClick(); };
  // Kept current by the decoder; no level shows them.
  HGain = &radio(page, "HGain", "H-Gain", kApcLevels, 1, true);
  VGain = &radio(page, "VGain", "V-Gain", kApcLevels, 1, false);
  HGain->hide();
  VGain->hide();
}

}  // namespace velnor
