/*
 * Declares the exposure controls on four pages: AGC, sensitivity, ALC and AES on the home page;
 * priority, levels and live readouts on "EASY2"; full ALC and AES groups on the ALC page; and two
 * switches on a shared factory panel. Every write is one data byte of class 0x81, and each
 * sub-command is fed by one control on each page. The decoders copy a reply into every copy of a
 * value and enable only the controls that belong to the current mode. The two factory switches
 * clear session_.facUpload before writing. PeakSet also reaches the backlight groups by name
 * through the form.
 */
#include "picture/exposure.h"

#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

using Items = std::vector<std::string>;

// Nine items, so an item index matches the 0..8 positions of the bars built by bar().
const Items kLevelItems = {"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "MAX"};
const Items kAgcItems = {"BASE", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "MAX"};
// Index 0 means off. AGCSet relies on this when it shows the factory SENS switch as OFF only for
// level 0.
const Items kSensItems = {"OFF ", "x2", "x4", "x6", "x8", "x12", "x16", "x32", "x64"};
// AESFixLv and AESFixBox share this list, so the group index and the combo index are the same 0xA2
// byte.
const Items kShutterItems = {"OFF", "1/100", "1/120", "1/250", "1/500", "1/1000", "1/2000", "1/4000", "1/10000"};
// Index 0 is AUTO and 1 is FIX. The decoders treat only mode 0 as automatic.
const Items kModeItems = {"AUTO", "FIX"};
const Items kOffOn = {"OFF", "ON"};

constexpr uint8_t kClass = 0x81;
// The SENS level the factory panel's "ON" stands for ("x8").
constexpr uint8_t kFacSensOn = 0x04;
// The AES mode byte for "FIX", index 1 in kModeItems. The factory panel lists the modes in the
// reverse order.
constexpr uint8_t kAesFix = 0x01;

// newRow defaults to true, so a bar starts its own row unless the caller places it beside the
// previous control.
tk::TrackBar& bar(tk::Control& parent, const std::string& name, const std::string& label, bool newRow = true) {
  auto& b = parent.add<tk::TrackBar>(name, 0, 8);
  b.layout.label = label;
  b.layout.newRow = newRow;
  return b;
}

// A live value: read-only, narrow, and placed beside the previous control.
tk::Edit& readout(tk::Control& parent, const std::string& name, const std::string& label) {
  auto& e = parent.add<tk::Edit>(name);
  e.setReadOnly(true);
  e.layout.label = label;
  e.layout.width = 32;
  e.layout.newRow = false;
  return e;
}

// The factory panel is shared with other topics; whoever comes first declares it.
tk::Panel& factoryPanel(tk::Form& form, tk::Control& page) {
  // The panel is found by name on the whole form. A later topic therefore adds its switches to the
  // panel that already exists instead of creating a second "FPanel".
  if (auto* p = form.findAs<tk::Panel>("FPanel")) return *p;
  return page.add<tk::Panel>("FPanel");
}

}  // namespace

// Only AGCRead is registered as a page read. AGCRead2 and the decoders are called by the "EASY2"
// page's reply rows.
Exposure::Exposure(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session), form_(ctx.form) {
  declareEasy(*ctx.pages.TitleSheet);
  declareEasy2(*ctx.pages.AGCSheet);
  declareAlc(*ctx.pages.ALCSheet);
  declareFac(*ctx.pages.APCSheet);
  ctx.router.setPageRead("AGCRead", [this] { AGCRead(); });
}

void Exposure::declareEasy(tk::Control& page) {
  auto& agc = tk::groupOn(page, "AGC", "AGC / Sens");
  AGCBar = &bar(agc, "AGCBar", "AGC");
  SENSBar = &bar(agc, "SENSBar", "Sens");
  AGCBar->onChange = [this] { AGCBarChange(); };
  SENSBar->onChange = [this] { SENSBarChange(); };

  auto& alc = page.add<tk::Panel>("ALCPanelE");
  // ALCE and ALC both write sub-command 0x90, and ALCSet sets both from one mode byte.
  ALCE = &alc.add<tk::RadioGroup>("ALCE", "ALC", kModeItems, 2);
  ALCAutoBar = &bar(alc, "ALCAutoBar", "AUTO", false);
  ALCFixBar = &bar(alc, "ALCFixBar", "FIX", false);
  ALCE->onClick = [this] { ALCEClick(); };
  ALCAutoBar->onChange = [this] { ALCAutoBarChange(); };
  ALCFixBar->onChange = [this] { ALCFixBarChange(); };

  auto& aes = page.add<tk::Panel>("AESPanelE");
  AESE = &aes.add<tk::RadioGroup>("AESE", "AES", kModeItems, 2);
  AESAutoBar = &bar(aes, "AESAutoBar", "AUTO", false);
  // The combo's index is the 0xA2 fix byte, the same byte as AESFixLv's item index.
  AESFixBox = &aes.add<tk::ComboBox>("AESFixBox", kShutterItems);
  AESFixBox->layout.label = "FIX";
  AESFixBox->layout.newRow = false;
  AESE->onClick = [this] { AESEClick(); };
  AESAutoBar->onChange = [this] { AESAutoBarChange(); };
  AESFixBox->onChange = [this] { AESFixBoxChange(); };

  auto& peak = page.add<tk::Panel>("PEAKPanelE");
  PEAK = &peak.add<tk::RadioGroup>("PEAK", "PEAK", kOffOn, 2);
  PeakOnBar = &bar(peak, "PeakOnBar", "Level", false);
  PEAK->onClick = [this] { PEAKClick(); };
  PeakOnBar->onChange = [this] { PeakOnBarChange(); };
}

void Exposure::declareEasy2(tk::Control& page) {
  // The level groups exist in the design but no level ever shows them.
  ASPriority = &page.add<tk::RadioGroup>("ASPriority", "Priority", Items{"AGC", "SENS"}, 2);
  AGCLv = &page.add<tk::RadioGroup>("AGCLv", "AGC Level", kAgcItems);
  SENSLv = &page.add<tk::RadioGroup>("SENSLv", "SENS Level", kSensItems);
  // Hidden groups are still declared because AGCSet writes ASPriority, AGCLv and SENSLv on every
  // reply.
  for (tk::RadioGroup* g : {ASPriority, AGCLv, SENSLv}) g->hide();
  ASPriority->onClick = [this] { ASPriorityClick(); };
  AGCLv->onClick = [this] { AGCLvClick(); };
  SENSLv->onClick = [this] { SENSLvClick(); };

  // The empty caption gives the live readouts a frame without a title.
  auto& now = tk::groupOn(page, "GroupBox53", "");
  ALCNow = &readout(now, "ALCNow", "ALC");
  AGCNow = &readout(now, "AGCNow", "AGC");
  AESNow = &readout(now, "AESNow", "AES,SENSE UP");
  // readout() places every edit beside the previous one. Resetting only the first edit starts the
  // three readouts on a fresh row.
  ALCNow->layout.newRow = true;
}

void Exposure::declareAlc(tk::Control& page) {
  auto& alc = tk::groupOn(page, "ALCGroup", "ALC");
  ALC = &alc.add<tk::RadioGroup>("ALC", "", kModeItems, 2);
  ALCAutoLv = &alc.add<tk::RadioGroup>("ALCAutoLv", "AUTO Level", kLevelItems);
  ALCFixLv = &alc.add<tk::RadioGroup>("ALCFixLv", "FIX Level", kLevelItems);
  ALCFixLv->layout.newRow = false;
  ALC->onClick = [this] { ALCClick(); };
  ALCAutoLv->onClick = [this] { ALCAutoLvClick(); };
  ALCFixLv->onClick = [this] { ALCFixLvClick(); };

  auto& aes = tk::groupOn(page, "AESGroup", "AES");
  AES = &aes.add<tk::RadioGroup>("AES", "", kModeItems, 2);
  AESAutoLv = &aes.add<tk::RadioGroup>("AESAutoLv", "AUTO Level", kLevelItems);
  AESFixLv = &aes.add<tk::RadioGroup>("AESFixLv", "FIX Level", kShutterItems);
  AESFixLv->layout.newRow = false;
  AES->onClick = [this] { AESClick(); };
  AESAutoLv->onClick = [this] { AESAutoLvClick(); };
  AESFixLv->onClick = [this] { AESFixLvClick(); };
}

void Exposure::declareFac(tk::Control& page) {
  auto& panel = factoryPanel(form_, page);
  // FIX is index 0 here but 1 in kModeItems, so FAESClick and AESSet translate between the two
  // orders.
  FAES = &panel.add<tk::RadioGroup>("FAES", "AES", Items{"FIX", "AUTO"}, 2);
  FSENS = &panel.add<tk::RadioGroup>("FSENS", "SENS", kOffOn, 2);
  FAES->onClick = [this] { FAESClick(); };
  FSENS->onClick = [this] { FSENSClick(); };
}

// -- commands --

void Exposure::write(uint8_t sub, int value) {
  if (value < 0) return;  // no item chosen: nothing to tell the camera
  link_.send(kClass, sub, static_cast<uint8_t>(value), 0, 0, 2);
}

// A read carries no data byte, so its count is 1. The reply goes to whichever handler owns the
// active page.
void Exposure::read(uint8_t sub) { link_.send(kClass, sub, 0, 0, 0, 1); }

void Exposure::AGCRead() { read(0x00); }
void Exposure::AGCRead2() { read(0x01); }
void Exposure::ALCRead() { read(0x10); }
void Exposure::AESRead() { read(0x20); }
void Exposure::PeakRead() { read(0x40); }

// Sends mode 0, which is AUTO in kModeItems.
void Exposure::ALCAutoWrite() { write(0x90, 0x00); }

// Each sub-command below has two writers, a level group and a bar or combo on another page. Both
// send the same byte, for example 0x80 with AGC level 3.
void Exposure::AGCLvClick() { write(0x80, AGCLv->itemIndex()); }
void Exposure::AGCBarChange() { write(0x80, AGCBar->position()); }
void Exposure::SENSLvClick() { write(0x81, SENSLv->itemIndex()); }
void Exposure::SENSBarChange() { write(0x81, SENSBar->position()); }
void Exposure::ASPriorityClick() { write(0x82, ASPriority->itemIndex()); }
void Exposure::ALCClick() { write(0x90, ALC->itemIndex()); }
void Exposure::ALCEClick() { write(0x90, ALCE->itemIndex()); }
void Exposure::ALCAutoLvClick() { write(0x91, ALCAutoLv->itemIndex()); }
void Exposure::ALCAutoBarChange() { write(0x91, ALCAutoBar->position()); }
void Exposure::ALCFixLvClick() { write(0x92, ALCFixLv->itemIndex()); }
void Exposure::ALCFixBarChange() { write(0x92, ALCFixBar->position()); }
void Exposure::AESClick() { write(0xA0, AES->itemIndex()); }
void Exposure::AESEClick() { write(0xA0, AESE->itemIndex()); }
void Exposure::AESAutoLvClick() { write(0xA1, AESAutoLv->itemIndex()); }
void Exposure::AESAutoBarChange() { write(0xA1, AESAutoBar->position()); }
void Exposure::AESFixLvClick() { write(0xA2, AESFixLv->itemIndex()); }
void Exposure::AESFixBoxChange() { write(0xA2, AESFixBox->itemIndex()); }
void Exposure::PEAKClick() { write(0xD0, PEAK->itemIndex()); }
void Exposure::PeakOnBarChange() { write(0xD1, PeakOnBar->position()); }

// The factory panel's two switches: their replies must reach the page's own handler, so they
// leave upload mode before sending.
void Exposure::FSENSClick() {
  // While a transfer is pending the click sends nothing, and the switch keeps its new look until
  // the next AGCSet.
  if (!link_.Trans_chk()) return;
  session_.facUpload = 0;
  // ON writes SENS level 0x04 and OFF writes 0.
  write(0x81, FSENS->itemIndex() == 1 ? kFacSensOn : 0x00);
}

void Exposure::FAESClick() {
  if (!link_.Trans_chk()) return;
  session_.facUpload = 0;
  write(0xA0, FAES->itemIndex() == 1 ? 0x00 : kAesFix);  // "FIX" is listed first
}

// -- decoders --

void Exposure::AGCSet() {
  // R2 is the priority, R3 the AGC level and R4 the SENS level.
  ASPriority->setItemIndex(link_.R(2));
  AGCLv->setItemIndex(link_.R(3));
  AGCBar->setPosition(link_.R(3));
  SENSLv->setItemIndex(link_.R(4));
  SENSBar->setPosition(link_.R(4));
  // Any non-zero SENS level shows as ON. For example, R4 = 2 ("x4") shows ON, even though clicking
  // ON would write x8.
  FSENS->setItemIndex(link_.R(4) == 0 ? 0 : 1);
}

void Exposure::AGCSet2() {
  // The three live values are shown as raw two-digit hex bytes.
  ALCNow->setText(text::hex2(link_.R(2)));
  AGCNow->setText(text::hex2(link_.R(3)));
  AESNow->setText(text::hex2(link_.R(4)));
}

void Exposure::ALCSet() {
  // One mode byte drives both ALC and ALCE, which keeps the two pages in step.
  uint8_t mode = link_.R(2);
  ALC->setItemIndex(mode);
  ALCE->setItemIndex(mode);
  ALCAutoLv->setItemIndex(link_.R(3));
  ALCAutoBar->setPosition(link_.R(3));
  ALCFixLv->setItemIndex(link_.R(4));
  ALCFixBar->setPosition(link_.R(4));
  // Only mode 0 counts as automatic. Any other byte enables the fix controls and disables the auto
  // ones.
  bool automatic = mode == 0;
  ALCAutoLv->setEnabled(automatic);
  ALCAutoBar->setEnabled(automatic);
  ALCFixLv->setEnabled(!automatic);
  ALCFixBar->setEnabled(!automatic);
}

void Exposure::AESSet() {
  uint8_t mode = link_.R(2);
  AES->setItemIndex(mode);
  AESE->setItemIndex(mode);
  // FAES shows FIX only when the mode equals kAesFix. Mode 0, or any other value, shows AUTO.
  FAES->setItemIndex(mode == kAesFix ? 0 : 1);
  AESAutoLv->setItemIndex(link_.R(3));
  AESAutoBar->setPosition(link_.R(3));
  AESFixLv->setItemIndex(link_.R(4));
  AESFixBox->setItemIndex(link_.R(4));
  bool automatic = mode == 0;
  AESAutoLv->setEnabled(automatic);
  AESAutoBar->setEnabled(automatic);
  AESFixLv->setEnabled(!automatic);
  AESFixBox->setEnabled(!automatic);
}

void Exposure::PeakSet() {
  PEAK->setItemIndex(link_.R(2));
  // R3 is the peak level. Only the home page has a peak bar, so this is its only copy.
  PeakOnBar->setPosition(link_.R(3));
  // The camera reports backlight compensation on/off in the PEAK reply too.
  for (const char* name : {"BLCE", "BLC"}) {
    // A group that has not been declared on the form is skipped. Both pages' backlight groups take
    // R4 as their item index.
    if (auto* g = form_.findAs<tk::RadioGroup>(name)) g->setItemIndex(link_.R(4));
  }
}

}  // namespace velnor
