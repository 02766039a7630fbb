// The digital window on "Len" and its magnification controls on "EEP".
#include "lens_motion/dptz.h"

#include "toolkit/value_text.h"

namespace velnor {

Dptz::Dptz(ModuleContext& ctx)
    : link_(ctx.link), session_(ctx.session), form_(ctx.form), pages_(ctx.pages) {
  // declareEepGroup fills registers before buildRegisterChain runs.
  declareLenGroup();
  declareEepGroup();
  buildRegisterChain();
  ctx.router.setReplyHandler("Trans_end_Tool9", [this] { Trans_end_Tool9(); });
}

void Dptz::declareLenGroup() {
  auto& g = tk::groupOn(*pages_.LensSheet, "GroupBox44", "Digital P/T/Z");
  struct Axis {
    const char *label, *caption, *edit, *text, *updown;
    int min, max;
  };
  // The edit texts double as the up-downs' starting positions, through stoi: X 0 in -72..72, Y 0
  // in -54..54, W 8 in 8..256.
  const Axis axes[] = {{"Label38", "X", "dpt_xe", "0", "dpt_xud", -72, 72},
                       {"Label39", "Y", "dpt_ye", "0", "dpt_yud", -54, 54},
                       {"Label90", "W", "dpt_w", "8", "dpt_wud", 8, 256}};
  tk::Label* labels[3];
  tk::Edit* edits[3];
  tk::UpDown* updowns[3];
  for (int i = 0; i < 3; ++i) {
    const Axis& a = axes[i];
    labels[i] = &g.add<tk::Label>(a.label, a.caption);
    edits[i] = &tk::beside(g.add<tk::Edit>(a.edit, a.text));
    edits[i]->layout.width = 48;
    updowns[i] = &tk::beside(g.add<tk::UpDown>(a.updown, a.min, a.max, std::stoi(a.text), edits[i]));
  }
  Label38 = labels[0], Label39 = labels[1], Label90 = labels[2];
  dpt_xe = edits[0], dpt_ye = edits[1], dpt_w = edits[2];
  dpt_xud = updowns[0], dpt_yud = updowns[1], dpt_wud = updowns[2];
  // The direction is ignored: any click sends the whole window.
  dpt_xud->onClick = [this](bool) { dpt_xudClick(); };
  dpt_yud->onClick = [this](bool) { dpt_yudClick(); };
  dpt_wud->onClick = [this](bool) { dpt_wudClick(); };

  dpt_cancel = &g.add<tk::Button>("dpt_cancel", "Cancel");
  dpt_cancel->onClick = [this] { dpt_cancelClick(); };
  DZoomOnOff = &g.add<tk::RadioGroup>("DZoomOnOff", "Digital Zoom", std::vector<std::string>{"OFF", "ON"}, 2);
  DZoomOnOff->onClick = [this] { DZoomOnOffClick(); };

  // The box sits in the page's "Zoom" group, which the lens topic declares.
  ODren = form_.findAs<tk::CheckBox>("ODren");
  // The box is reused when it already exists and created in the "Zoom" group otherwise, so the
  // handler below always has a box.
  if (!ODren) ODren = &tk::groupOn(*pages_.LensSheet, "GroupBox5", "Zoom").add<tk::CheckBox>("ODren", "Optical->Digital");
  ODren->onClick = [this] { ODrenClick(); };
}

void Dptz::declareEepGroup() {
  auto& g = tk::groupOn(*pages_.EEPSheet, "GroupBox79", "Digital P/T/Z");
  Label218 = &g.add<tk::Label>("Label218", "mag");
  dze = &tk::beside(g.add<tk::Edit>("dze", "", 4));
  dze->layout.width = 56;
  dzespn = &tk::beside(g.add<tk::SpinButton>("dzespn"));
  DZStop = &tk::beside(g.add<tk::CheckBox>("DZStop", "Stop"));
  DZR = &tk::beside(g.add<tk::Button>("DZR", "Read"));
  dze->onChange = [this] { dzeChange(); };
  dzespn->onUpClick = [this] { dzespnUpClick(); };
  dzespn->onDownClick = [this] { dzespnDownClick(); };
  DZStop->onClick = [this] { DZStopClick(); };
  DZR->onClick = [this] { DZRClick(); };

  // Each register edit is named after its address, which the code holds as the byte beside it.
  const std::pair<const char*, uint8_t> regs[] = {{"MG67", 0x67}, {"HS06", 0x06}, {"XH6C", 0x6C}, {"YC65", 0x65},
                                                  {"VN73", 0x73}, {"VN74", 0x74}, {"XA6D", 0x6D}, {"DH6F", 0x6F},
                                                  {"DH70", 0x70}, {"VR75", 0x75}, {"VR76", 0x76}};
  for (size_t i = 0; i < std::size(regs); ++i) {
    auto [name, reg] = regs[i];
    tk::Edit& e = g.add<tk::Edit>(name, name, 4);
    e.layout.label = name;
    e.layout.width = 56;
    // A new row starts every fourth edit, so the 11 registers lie in rows of 4, 4 and 3.
    e.layout.newRow = i % 4 == 0;
    registers.push_back({name, reg, &e});
  }
  // The handler captures the index rather than a reference to the element, so it reaches the right
  // entry even if registers has been reallocated.
  for (size_t i = 0; i < registers.size(); ++i) registers[i].edit->onChange = [this, i] { registerChange(registers[i]); };
}

void Dptz::sendWindow() {
  // X and Y go as the low byte of their two's complement (-1 becomes 0xFF); the width goes through
  // widthByte.
  link_.send(0x83, 0xC0, static_cast<uint8_t>(dpt_xud->position() & 0xFF),
             static_cast<uint8_t>(dpt_yud->position() & 0xFF), widthByte(dpt_wud->position()), 4);
}

void Dptz::dpt_xudClick() { sendWindow(); }
void Dptz::dpt_yudClick() { sendWindow(); }
void Dptz::dpt_wudClick() { sendWindow(); }
void Dptz::dpt_cancelClick() { link_.send(0x83, 0xC1, 0, 0, 0, 1); }
void Dptz::ODrenClick() { link_.send(0x83, 0xC2, ODren->checked() ? 1 : 0, 0, 0, 2); }
void Dptz::DZoomOnOffClick() {
  // The radio index goes as its low byte: OFF is 0, ON is 1.
  link_.send(0x83, 0xC3, static_cast<uint8_t>(DZoomOnOff->itemIndex() & 0xFF), 0x01, 0, 3);
}

namespace {
// The magnification as the window command carries it: the low byte of the edit's hex value
// (a text with a non-hex character gives 0xFF).
uint8_t magnification(const tk::Edit& e) { return static_cast<uint8_t>(text::hexValue(e.text()) & 0xFF); }
}  // namespace

void Dptz::dzeChange() {
  // Nothing is sent unless Trans_chk passes and the text is exactly four characters, so a
  // half-typed value is never sent.
  if (!link_.Trans_chk() || dze->text().size() != 4) return;
  session_.eepSubMode = 9;
  // X and Y go as zero; only the magnification byte carries the value.
  link_.send(0x83, 0xC0, 0x00, 0x00, magnification(*dze), 4);
}

void Dptz::dzespnUpClick() {
  // It wraps at 0xFF; for example, "00FF" becomes 256, then 0, shown as "0000".
  long v = text::hexValue(dze->text()) + 1;
  if (v >= 256) v = 0;
  dze->setText(text::hex4(static_cast<uint16_t>(v)));
}

void Dptz::dzespnDownClick() {
  long v = text::hexValue(dze->text()) - 1;
  // The reverse wrap: "0000" becomes -1, then 255, shown as "00FF".
  if (v < 0) v = 255;
  dze->setText(text::hex4(static_cast<uint16_t>(v)));
}

void Dptz::DZStopClick() {
  if (!link_.Trans_chk() || dze->text().size() != 4) return;
  session_.eepSubMode = 9;
  // Like dzeChange, but the first byte carries the Stop box (1 checked, 0 not).
  link_.send(0x83, 0xC0, DZStop->checked() ? 1 : 0, 0x00, magnification(*dze), 4);
}

void Dptz::DZRClick() {
  if (!link_.Trans_chk()) return;
  session_.eepSubMode = 9;
  // An explicit read shows the camera's magnification even if an earlier confirm chain was cut
  // short before it could clear the zoom-write flag.
  session_.zoomWrite = 0;
  // The read starts at 0x67, the address of the MG67 edit.
  DZDSPRead(0x67);
}

void Dptz::DPTRead1() { link_.send(0x83, 0x20, 0, 0, 0, 1); }
void Dptz::DPTRead2() { link_.send(0x83, 0x22, 0, 0, 0, 1); }

void Dptz::DPTSet1() {
  // X and Y come back as signed bytes, so 0xFF reads as -1, mirroring how sendWindow encodes them.
  dpt_xud->setPosition(static_cast<int8_t>(link_.R(2)));
  dpt_yud->setPosition(static_cast<int8_t>(link_.R(3)));
  dpt_wud->setPosition(widthOf(link_.R(4)));
}

void Dptz::DPTSet2() {
  ODren->setChecked(link_.R(2) != 0);
  // R3 is used as the radio index as it stands.
  DZoomOnOff->setItemIndex(link_.R(3));
}

}  // namespace velnor
