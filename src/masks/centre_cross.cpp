/*
 * Drives the centre cross in the IR page's "Revision" group through class 0x88 commands, and
 * Trans_end_IR routes each reply through rows_ to decode it and send the next command. A page read
 * fetches the centre, then the H offset, then the V offset, one per reply. ON starts a chain kept
 * in s_.maskChainStep that switches on mask A and sets its connection, H and V (step 1), then does
 * the same for mask B (step 2), then ends at 0. The arrow keys step an offset and send it, and
 * WRITE sends H with the store flag, then V from H's reply.
 */
#include "masks/centre_cross.h"

#include <algorithm>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kMaskClass = 0x88;
constexpr uint8_t kCentreRead = 0x03, kHOffsetRead = 0x20, kVOffsetRead = 0x21;
// The cross is drawn without storing anything in the camera's EEPROM: the odd sub-commands.
constexpr uint8_t kOnOff = 0x81, kConn = 0x83, kH = 0x85, kV = 0x87;
constexpr uint8_t kHOffset = 0xA0, kVOffset = 0xA1;

// Offsets go out high byte first in two's complement: -1 is sent as FF FF, +300 as 01 2C.
uint8_t hi(int16_t v) { return static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8); }
uint8_t lo(int16_t v) { return static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF); }

// Bar coordinates around the centre stay on the picture: a centre near either edge gives a bar
// that ends at the edge rather than one whose coordinates wrap round to the other side.
uint8_t edge(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Clamped to the int16_t range, so a step at a limit stays there instead of wrapping: 32767 + 1
// stays 32767.
int16_t offsetStep(int16_t v, int delta) {
  return static_cast<int16_t>(std::clamp(v + delta, -32768, 32767));
}

std::string offsetText(int16_t v) { return text::sdec4(static_cast<uint16_t>(v)); }

}  // namespace

CentreCross::CentreCross(ModuleContext& ctx) : link_(ctx.link), s_(ctx.session) {
  GroupBox56 = &tk::groupOn(*ctx.pages.IRSheet, "GroupBox56", "Revision");
  auto button = [this](const char* name, const char* caption, bool newRow, void (CentreCross::*h)()) {
    auto& b = GroupBox56->add<tk::Button>(name, caption);
    b.layout.newRow = newRow;
    b.onClick = [this, h] { (this->*h)(); };
    return &b;
  };
  opt_on = button("opt_on", "ON", true, &CentreCross::opt_onClick);
  opt_off = button("opt_off", "H OFF", false, &CentreCross::opt_offClick);
  opt_off2 = button("opt_off2", "V OFF", false, &CentreCross::opt_off2Click);
  opt_up = button("opt_up", "UP", true, &CentreCross::opt_upClick);
  opt_down = button("opt_down", "DOWN", false, &CentreCross::opt_downClick);
  opt_left = button("opt_left", "LEFT", false, &CentreCross::opt_leftClick);
  opt_right = button("opt_right", "RIGHT", false, &CentreCross::opt_rightClick);
  // The offsets change only through the keys, so the edits only show them.
  opt_h = &GroupBox56->add<tk::Edit>("opt_h", offsetText(0), 5);
  opt_h->layout.label = "H-Revision";
  opt_h->setReadOnly(true);
  opt_v = &GroupBox56->add<tk::Edit>("opt_v", offsetText(0), 5);
  opt_v->layout.label = "V-Revision";
  opt_v->layout.newRow = false;
  opt_v->setReadOnly(true);
  opt_write = button("opt_write", "WRITE", false, &CentreCross::opt_writeClick);

  // Each row names class 0x88 and a sub-command; its first callback decodes the reply and its
  // second sends what follows. The first three rows chain the page read, the four cross rows chain
  // ON, and the last chains WRITE.
  rows_ = {
      {0x88, kCentreRead, [this] { MASKCenterSet(); }, [this] { MASK_Hosei_H_Read(); }},
      {0x88, kHOffsetRead, [this] { MASK_Hosei_H_Set(); }, [this] { MASK_Hosei_V_Read(); }},
      {0x88, kVOffsetRead, [this] { MASK_Hosei_V_Set(); }, {}},
      {0x88, kOnOff, {}, [this] { crossNext(&CentreCross::MASK_Zure_Co_w); }},
      {0x88, kConn, {}, [this] { crossNext(&CentreCross::MASK_Zure_H_w); }},
      {0x88, kH, {}, [this] { crossNext(&CentreCross::MASK_Zure_V_w); }},
      {0x88, kV, {},
       [this] {
         // After mask A's V (step 1), mask B is switched on, and that reply restarts the chain for
         // mask B at step 2; after mask B's V, step 0 ends it.
         if (s_.maskChainStep == 1) {
           s_.maskChainStep = 2;
           MASK_On_w();
         } else if (s_.maskChainStep == 2) {
           s_.maskChainStep = 0;
         }
       }},
      {0x88, kHOffset, {},
       [this] {
         // Cleared before sending, so only the H reply that a WRITE caused goes on to send V.
         if (revisionWrite) {
           revisionWrite = 0;
           MASK_rev_v_w();
         }
       }},
  };
  ctx.router.setReplyHandler("Trans_end_IR", [this] { Trans_end_IR(); });
  ctx.router.setPageRead("MASKCenterRead", [this] { MASKCenterRead(); });
}

void CentreCross::Trans_end_IR() { runReplyTable(link_, rows_, MatchBy::Reply); }

void CentreCross::crossNext(void (CentreCross::*write)(int m)) {
  // Step 1 writes mask A (0) and step 2 mask B (1); step 0, which the OFF keys set, sends nothing,
  // so their replies end there.
  if (s_.maskChainStep == 1) (this->*write)(0);
  if (s_.maskChainStep == 2) (this->*write)(1);
}

void CentreCross::MASKCenterRead() { link_.send(kMaskClass, kCentreRead, 0, 0, 0, 1); }
void CentreCross::MASK_Hosei_H_Read() { link_.send(kMaskClass, kHOffsetRead, 0, 0, 0, 1); }
void CentreCross::MASK_Hosei_V_Read() { link_.send(kMaskClass, kVOffsetRead, 0, 0, 0, 1); }

void CentreCross::MASKCenterSet() {
  centreH = link_.R(2);
  centreV = link_.R(3);
}

void CentreCross::MASK_Hosei_H_Set() {
  // Bytes 2 and 3 of the reply form a signed 16-bit value: FF FE reads as -2.
  hOffset = static_cast<int16_t>(link_.R(2) << 8 | link_.R(3));
  opt_h->setText(offsetText(hOffset));
}

void CentreCross::MASK_Hosei_V_Set() {
  vOffset = static_cast<int16_t>(link_.R(2) << 8 | link_.R(3));
  opt_v->setText(offsetText(vOffset));
}

void CentreCross::barSwitch(uint8_t m, uint8_t on, uint8_t step) {
  if (!link_.Trans_chk()) return;
  s_.maskChainStep = step;
  link_.send(kMaskClass, kOnOff, m, on, 0, 4);
}

void CentreCross::opt_onClick() { barSwitch(0, 1, 1); }
void CentreCross::opt_offClick() { barSwitch(0, 0, 0); }
void CentreCross::opt_off2Click() { barSwitch(1, 0, 0); }

void CentreCross::MASK_On_w() { link_.send(kMaskClass, kOnOff, 1, 1, 0, 4); }
void CentreCross::MASK_Zure_Co_w(int m) { link_.send(kMaskClass, kConn, static_cast<uint8_t>(m), 1, 0, 4); }

// Mask A is the horizontal bar: full width, one line either side of the centre; mask B the
// vertical bar.
void CentreCross::MASK_Zure_H_w(int m) {
  if (m == 0) {
    // With centreH 100, mask A spans 0..200 and mask B 99..101; with centreH 200, edge() turns 400
    // into 255.
    link_.send(kMaskClass, kH, 0, 0, edge(2 * centreH), 4);
  } else {
    link_.send(kMaskClass, kH, static_cast<uint8_t>(m), edge(centreH - 1), edge(centreH + 1), 4);
  }
}

void CentreCross::MASK_Zure_V_w(int m) {
  if (m == 0) {
    // With centreV 0, edge() turns -1..1 into 0..1.
    link_.send(kMaskClass, kV, 0, edge(centreV - 1), edge(centreV + 1), 4);
  } else {
    link_.send(kMaskClass, kV, static_cast<uint8_t>(m), 0, edge(2 * centreV), 4);
  }
}

void CentreCross::changeV(int delta) {
  if (!link_.Trans_chk()) return;
  vOffset = offsetStep(vOffset, delta);
  opt_v->setText(offsetText(vOffset));
  link_.send(kMaskClass, kVOffset, hi(vOffset), lo(vOffset), 0, 4);
}

void CentreCross::changeH(int delta) {
  if (!link_.Trans_chk()) return;
  // An offset change on its own stores nothing, whatever an earlier "WRITE" left behind.
  revisionWrite = 0;
  hOffset = offsetStep(hOffset, delta);
  opt_h->setText(offsetText(hOffset));
  link_.send(kMaskClass, kHOffset, hi(hOffset), lo(hOffset), 0, 4);
}

void CentreCross::opt_upClick() { changeV(-1); }
void CentreCross::opt_downClick() { changeV(+1); }
void CentreCross::opt_leftClick() { changeH(-1); }
void CentreCross::opt_rightClick() { changeH(+1); }

void CentreCross::opt_writeClick() {
  if (!link_.Trans_chk()) return;
  revisionWrite = 1;
  // Differs from an arrow key's send only in the 1 after the offset bytes, the store flag;
  // revisionWrite makes this H reply send V with it too.
  link_.send(kMaskClass, kHOffset, hi(hOffset), lo(hOffset), 1, 4);
}

void CentreCross::MASK_rev_v_w() { link_.send(kMaskClass, kVOffset, hi(vOffset), lo(vOffset), 1, 4); }

}  // namespace velnor
