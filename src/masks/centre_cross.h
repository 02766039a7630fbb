// The "Revision" group of the page "RM": a centre cross drawn with masks A and B through the
// camera's picture centre, and the camera's horizontal and vertical revision offsets. Also the
// page's reply handler `Trans_end_IR`, whose page read is the picture centre.
#pragma once

#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Button;
class Edit;
class GroupBox;
}  // namespace tk

namespace velnor {

class CentreCross : public Module {
 public:
  explicit CentreCross(ModuleContext& ctx);

  tk::GroupBox* GroupBox56;  // "Revision"
  tk::Button *opt_on, *opt_off, *opt_off2, *opt_up, *opt_down, *opt_left, *opt_right, *opt_write;
  tk::Edit *opt_h, *opt_v;

  // Camera state as last read or set.
  uint8_t centreH = 0, centreV = 0;
  int16_t hOffset = 0, vOffset = 0;
  // Set by "WRITE": the reply to the stored H offset then stores the V offset.
  uint8_t revisionWrite = 0;
  // The cross step lives with the link state so the start-up clears it: 0 idle, 1 drawing
  // mask A, 2 drawing mask B.
  uint8_t crossStep() const { return s_.maskChainStep; }

  void MASKCenterRead();
  void MASK_Hosei_H_Read();
  void MASK_Hosei_V_Read();
  void MASKCenterSet();
  void MASK_Hosei_H_Set();
  void MASK_Hosei_V_Set();

  void opt_onClick();
  void opt_offClick();
  void opt_off2Click();
  void opt_upClick();
  void opt_downClick();
  void opt_leftClick();
  void opt_rightClick();
  void opt_writeClick();

  // The steps of the cross sequence and of the revision store.
  void MASK_On_w();
  void MASK_Zure_Co_w(int m);
  void MASK_Zure_H_w(int m);
  void MASK_Zure_V_w(int m);
  void MASK_rev_v_w();

  void Trans_end_IR();

 private:
  void barSwitch(uint8_t m, uint8_t on, uint8_t step);
  void changeV(int delta);
  void changeH(int delta);
  void crossNext(void (CentreCross::*write)(int m));

  Link& link_;
  Session& s_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
