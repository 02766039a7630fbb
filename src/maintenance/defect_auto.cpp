/*
 * Builds the "Kizu Auto", "Kizu Para" and "Kizu Data" controls on the Tool page, wires the search
 * timer, both reply handlers and the start-up reset, and runs "EEP READ". That read is a chain:
 * KiAuReClick sets sub-mode 5 and the first table word, KizuEEPRead asks for it, and
 * Trans_end_Tool5 decodes each answer into its row and asks for the next word until the table's
 * last word has been answered.
 */
#include "maintenance/defect_auto.h"

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

// Trans_end_Tool5 continues the read only when the reply's command class equals this one.
constexpr uint8_t kDspEepromRead = 0x9D;

// H edits pass newRow true so each slot starts a new table row; V edits pass false and stay beside
// it.
tk::Edit& tableEdit(tk::Control& parent, const std::string& name, const std::string& label, bool newRow) {
  auto& e = parent.add<tk::Edit>(name, "", 4);
  e.setReadOnly(true);
  e.layout.label = label;
  e.layout.newRow = newRow;
  e.layout.width = 44;
  return e;
}

// Disabled because the boxes only display flags, set by TKizuEEPSet and evaluate.
tk::CheckBox& flagBox(tk::Control& parent, const std::string& name, int width) {
  auto& c = parent.add<tk::CheckBox>(name, "");
  c.setEnabled(false);
  c.layout.newRow = false;
  c.layout.width = width;
  return c;
}

}  // namespace

DefectAuto::DefectAuto(ModuleContext& ctx)
    : link_(ctx.link),
      session_(ctx.session),
      dialogs_(ctx.dialogs),
      tabs_(ctx.form.get<tk::TabControl>("PageControl1")),
      toolPage_(ctx.pages.ToolSheet) {
  declareControls(ctx);
  declareRows();
  AutoKizuTimer = &ctx.form.get<tk::Timer>("AutoKizuTimer");
  AutoKizuTimer->onTimer = [this] { AutoKizuTimerTimer(); };

  ctx.router.setReplyHandler("Trans_end_Tool2", [this] { Trans_end_Tool2(); });
  ctx.router.setReplyHandler("Trans_end_Tool5", [this] { Trans_end_Tool5(); });
  ctx.connection.startupResets.push_back([this] { startupReset(); });
}

void DefectAuto::declareControls(ModuleContext& ctx) {
  tk::TabPage& tool = *ctx.pages.ToolSheet;
  auto& kizuAuto = tk::groupOn(tool, "GroupBox18", "Kizu Auto");
  Go1 = &kizuAuto.add<tk::Button>("Go1", "Go1");
  KizuAuto = &kizuAuto.add<tk::Button>("KizuAuto", "Go2");
  KizuAuto->layout.newRow = false;
  Go1->onClick = [this] { Go1Click(); };
  KizuAuto->onClick = [this] { KizuAutoClick(); };

  int column = 0;
  // Only the first heading starts a row, so the five headings sit above the five columns.
  for (const char* heading : {"H", "V", "ON", "F", "R"}) {
    auto& l = kizuAuto.add<tk::Label>(std::string("KizuHead") + heading, heading);
    l.layout.newRow = column++ == 0;
  }
  // Slot s fills rows[s - 1] and names its controls by letter: slot 1 gives "KAH", "KAV", "KAON",
  // "KAF", "KAR".
  for (int s = 1; s <= defect::kSlots; ++s) {
    std::string L(1, defect::letter(s));
    Row& r = rows[static_cast<size_t>(s - 1)];
    r.H = &tableEdit(kizuAuto, "K" + L + "H", L, true);
    r.V = &tableEdit(kizuAuto, "K" + L + "V", "", false);
    r.ON = &flagBox(kizuAuto, "K" + L + "ON", 15);
    r.F = &flagBox(kizuAuto, "K" + L + "F", 0);
    r.R = &flagBox(kizuAuto, "K" + L + "R", 0);
  }

  auto& para = tk::groupOn(tool, "GroupBox19", "Kizu Para");
  KizuPeak = &para.add<tk::Edit>("KizuPeak", "0");
  KizuPeak->layout.label = "x16";
  KizuPeak->layout.width = 40;
  KPUpDown = &para.add<tk::UpDown>("KPUpDown", 0, 16, 0, KizuPeak);
  KPUpDown->layout.newRow = false;
  auto& sens = tk::groupOn(para, "GroupBox20", "");
  KizuSens = &sens.add<tk::Edit>("KizuSens", "0");
  KizuSens->layout.width = 40;
  KSUpDown = &sens.add<tk::UpDown>("KSUpDown", 0, 8, 0, KizuSens);
  KSUpDown->layout.newRow = false;
  // The sensitivity group is hidden, but KizuSensWrite still sends KSUpDown's position, which
  // startupReset sets to 0.
  sens.hide();
  KPara = &para.add<tk::Button>("KPara", "O");
  KPara->onClick = [this] { KParaClick(); };

  auto& data = tk::groupOn(tool, "KizuDataBox", "Kizu Data");
  KiAuRe = &data.add<tk::Button>("KiAuRe", "EEP READ");
  KiAuRe->onClick = [this] { KiAuReClick(); };
}

// The connection start-up leaves the search parameters locked at their factory values and
// "Go2" unusable until "Go1" has armed the detector.
void DefectAuto::startupReset() {
  AutoKizuTimer->stop();
  run = Run::Idle;
  KizuAuto->setEnabled(false);
  KSUpDown->setPosition(0);
  // Position 1 gives evaluate a threshold of 1 * 16 = 16.
  KPUpDown->setPosition(1);
  for (tk::Control* c : {static_cast<tk::Control*>(KSUpDown), static_cast<tk::Control*>(KPUpDown),
                         static_cast<tk::Control*>(KizuSens), static_cast<tk::Control*>(KizuPeak)}) {
    c->setEnabled(false);
  }
}

// "O" works even while a command is outstanding: it only locks or unlocks controls.
void DefectAuto::KParaClick() {
  // KPUpDown's enabled state picks the direction: unlocking enables only the peak controls, so the
  // sensitivity controls stay locked.
  if (KPUpDown->enabled()) {
    KSUpDown->setEnabled(false);
    KPUpDown->setEnabled(false);
    KizuSens->setEnabled(false);
    KizuPeak->setEnabled(false);
  } else {
    KPUpDown->setEnabled(true);
    KizuPeak->setEnabled(true);
  }
}

void DefectAuto::KizuEEPRead() {
  link_.send(kDspEepromRead, static_cast<uint8_t>(tableAddress >> 8), static_cast<uint8_t>(tableAddress & 0xFF), 0, 0,
             2);
}

void DefectAuto::KiAuReClick() {
  // Nothing is sent while another command is outstanding.
  if (!link_.Trans_chk()) return;
  // Sub-mode 5 is what routes the answers to Trans_end_Tool5.
  session_.toolSubMode = 5;
  tableAddress = defect::kFirstWord;
  KizuEEPRead();
}

void DefectAuto::TKizuEEPSet() {
  // R1 R2 echo the word's address; words outside the table are ignored.
  unsigned w = static_cast<unsigned>(link_.R(1) << 8 | link_.R(2));
  if (w < defect::kFirstWord || w > defect::kLastWord) return;
  auto d = static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4));
  // Each slot has two words, H at even offsets and V at odd ones; word 0x0C3 is offset 3, so row 1
  // (slot B), and it is a V word.
  Row& r = rows[(w - defect::kFirstWord) / 2];
  if ((w - defect::kFirstWord) % 2 == 0) {
    // H keeps 10 bits, V keeps 9, and the flags come from R3 alone.
    r.H->setText(text::hex4(d & 0x3FF));
    return;
  }
  r.V->setText(text::hex4(d & 0x1FF));
  r.ON->setChecked(link_.R(3) & defect::kOn);
  r.F->setChecked(link_.R(3) & defect::kField);
  r.R->setChecked(link_.R(3) & defect::kReverse);
}

// The busy flag is cleared whatever came back; only a DSP EEPROM answer continues the read.
void DefectAuto::Trans_end_Tool5() {
  bool tableWord = !Link::isErrorReplyByte(link_.R(0)) && link_.C(0) == kDspEepromRead;
  if (tableWord) TKizuEEPSet();
  link_.clearBusy();
  if (!tableWord) return;
  // After word 0x0DD the address becomes 0x0DE, past kLastWord, so no further read is sent.
  ++tableAddress;
  if (tableAddress <= defect::kLastWord) KizuEEPRead();
}

}  // namespace velnor
