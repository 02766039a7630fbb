/*
 * Builds the Camera Status labels on the EEP page, plus copies on the factory panel and in a
 * hidden group on the title page, and fills them from a chain of six reads. Each read except the
 * last sets eepSubMode to 5, so the router sends its reply to Trans_end_cs, which hands it to
 * runReplyTable with chain_. Each chain row pairs a command's class and sub byte with the decoder
 * that writes captions from reply bytes R(2) to R(4) and with the read that follows it.
 */
#include "maintenance/camera_status.h"

#include <iterator>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x86;
constexpr uint8_t kEepromRead = 0x90;

// name is the control's name, and beside is the layout text shown next to it.
struct LabelDecl {
  const char* name;
  const char* beside;
};

// In the order the chain fills them.
constexpr LabelDecl kStatusLabels[] = {
    {"Label_ALARM", "ALARM"},        {"Label_motion", "MOTION"},       {"Label_IR", "DAY/NIGHT"},
    {"Board_Position", "Board Position"}, {"Board_h_rev", "Board H Revers"}, {"Board_v_rev", "Board V Revers"},
    {"TV", "TV"},                    {"Resolution", "Resolution"},     {"SW_Menu", "MENU"},
    {"SW_Mode", "SW MODE"},          {"SW_Ver", "Ver.Infomation"},     {"Label_Ver", "Version"},
};

// versionText maps a version byte of 1..3 to these entries in order.
constexpr const char* kVersions[] = {"ZARTIN SAMPLE 2005.05", "ZARTIN V-01 R-01 2005.07",
                                     "ZARTIN V-02 R-01 2005.09"};

// The text for zero comes first, so in CSSet2 a zero byte means "REVERSE", while in CSSet a zero
// byte means "NOT ALARM".
const char* pick(uint8_t v, const char* zero, const char* other) { return v == 0 ? zero : other; }

// Reuses a label of that name if another module already made one, so modules that share a panel
// add no duplicates. A new label takes its name as its caption.
tk::Label& labelOn(tk::Form& form, tk::Control& parent, const char* name) {
  if (auto* l = form.findAs<tk::Label>(name)) return *l;
  return parent.add<tk::Label>(name, name);
}

}  // namespace

CameraStatus::CameraStatus(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session) {
  auto& group = tk::groupOn(*ctx.pages.EEPSheet, "GroupBox42", "Camera Status");
  // The labels are filled in kStatusLabels order, and the assignments below depend on that order:
  // reordering the table alone would swap the fields.
  tk::Label* labels[std::size(kStatusLabels)];
  for (size_t i = 0; i < std::size(kStatusLabels); ++i) {
    labels[i] = &group.add<tk::Label>(kStatusLabels[i].name, "*****");
    labels[i]->layout.label = kStatusLabels[i].beside;
  }
  Label_ALARM = labels[0];
  Label_motion = labels[1];
  Label_IR = labels[2];
  Board_Position = labels[3];
  Board_h_rev = labels[4];
  Board_v_rev = labels[5];
  TV = labels[6];
  Resolution = labels[7];
  SW_Menu = labels[8];
  SW_Mode = labels[9];
  SW_Ver = labels[10];
  Label_Ver = labels[11];
  GetStatus = &group.add<tk::Button>("GetStatus", "GET");
  GetStatus->onClick = [this] { GetStatusClick(); };

  // The factory panel is shared with other topics; whoever comes first declares it.
  tk::Control* panel = ctx.form.findAs<tk::Panel>("FPanel");
  // FPanel is created on APCSheet only if no other module has made it already.
  if (!panel) panel = &ctx.pages.APCSheet->add<tk::Panel>("FPanel");
  Label255 = &labelOn(ctx.form, *panel, "Label255");
  Label256 = &labelOn(ctx.form, *panel, "Label256");
  // Places Label256 on the same row as Label255.
  Label256->layout.newRow = false;
  auto& easy = tk::groupOn(*ctx.pages.TitleSheet, "GroupBox54", "");
  // The group stays hidden; C_Menu and C_SW only hold copies of the menu and switch-mode texts.
  easy.hide();
  C_Menu = &labelOn(ctx.form, easy, "C_Menu");
  C_SW = &labelOn(ctx.form, easy, "C_SW");

  // The EEPROM row ends the chain with no next read.
  chain_ = {
      {kClass, 0x05, [this] { CSSet(); }, [this] { OtherRead7(); }},
      {kClass, 0x06, [this] { CSSet2(); }, [this] { OtherRead8(); }},
      {kClass, 0x07, [this] { CSSet3(); }, [this] { OtherRead12(); }},
      {kClass, 0x12, [this] { CSSet4(); }, [this] { OtherRead13(); }},
      {kClass, 0x13, [this] { CSSet5(); }, [this] { OtherReadVer(); }},
      {kEepromRead, -1, [this] { CSSet6(); }, nullptr},
  };
  // This name matches the router row for eepSubMode 5.
  ctx.router.setReplyHandler("Trans_end_cs", [this] { Trans_end_cs(); });
}

// The sub-mode changes only when the read really goes out.
void CameraStatus::statusRead(uint8_t sub) {
  // When Trans_chk refuses, nothing is sent and the sub-mode keeps its old value.
  if (!link_.Trans_chk()) return;
  session_.eepSubMode = kStatusSubMode;
  link_.send(kClass, sub, 0, 0, 0, 1);
}

void CameraStatus::GetStatusClick() { statusRead(0x05); }
void CameraStatus::StatusRead() { statusRead(0x05); }
void CameraStatus::OtherRead7() { statusRead(0x06); }
void CameraStatus::OtherRead8() { statusRead(0x07); }
void CameraStatus::OtherRead12() { statusRead(0x12); }
void CameraStatus::OtherRead13() { statusRead(0x13); }
// This read skips Trans_chk and leaves the sub-mode alone: it runs only as the last step of the
// chain, when OtherRead13 has already set the sub-mode to 5.
void CameraStatus::OtherReadVer() { link_.send(kEepromRead, 0x03, 0xFF, 0, 0, 2); }

void CameraStatus::CSSet() {
  Label_ALARM->setCaption(pick(link_.R(2), "NOT ALARM", "ALARM"));
  Label_motion->setCaption(pick(link_.R(3), "NOT DETECT", "DETECT"));
  Label_IR->setCaption(pick(link_.R(4), "DAY", "NIGHT"));
}

void CameraStatus::CSSet2() {
  Board_Position->setCaption(text::dec3(link_.R(2)));
  Board_h_rev->setCaption(pick(link_.R(3), "REVERSE", "NOT REVERSE"));
  Board_v_rev->setCaption(pick(link_.R(4), "REVERSE", "NOT REVERSE"));
}

void CameraStatus::CSSet3() {
  // The TV system and resolution also go to the factory panel copies.
  const char* tv = pick(link_.R(2), "PAL", "NTSC");
  const char* resolution = pick(link_.R(3), "HIGH", "LOW");
  TV->setCaption(tv);
  Label255->setCaption(tv);
  Resolution->setCaption(resolution);
  Label256->setCaption(resolution);
}

void CameraStatus::CSSet4() {
  // This decoder reads R(3) and R(4), not R(2).
  const char* menu = pick(link_.R(3), "OFF", "ON");
  const char* mode = pick(link_.R(4), "OSD Key", "Z/F Key");
  SW_Menu->setCaption(menu);
  C_Menu->setCaption(menu);
  SW_Mode->setCaption(mode);
  C_SW->setCaption(mode);
}

void CameraStatus::CSSet5() { SW_Ver->setCaption(pick(link_.R(3), "OFF", "ON")); }

void CameraStatus::CSSet6() { Label_Ver->setCaption(versionText(link_.R(3))); }

// For example, v = 2 gives kVersions[1]; v = 0 or any value above 3 gives "UnKnown".
std::string CameraStatus::versionText(uint8_t v) {
  if (v >= 1 && v <= std::size(kVersions)) return kVersions[v - 1];
  return "UnKnown";
}

void CameraStatus::Trans_end_cs() { runReplyTable(link_, chain_); }

}  // namespace velnor
