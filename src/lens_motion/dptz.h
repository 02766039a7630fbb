// Digital pan, tilt and zoom: an enlarged window of the picture given by a horizontal offset X,
// a vertical offset Y and a width W, switched on and off, with an option that zooms optically
// first and digitally beyond. This module owns the "Digital P/T/Z" group of "Len" (with the
// "Optical->Digital" box of its "Zoom" group), and the "Digital P/T/Z" group of "EEP": the
// magnification edit, "Stop", "Read", the eleven DSP register edits of the window and their
// read chain, the reply handler of the EEP page's sub-mode 9.
#pragma once

#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"
#include "toolkit/control.h"

namespace velnor {

class Dptz : public Module {
 public:
  explicit Dptz(ModuleContext& ctx);

  // "Len" commands.
  void dpt_xudClick();
  void dpt_yudClick();
  void dpt_wudClick();
  void dpt_cancelClick();
  void ODrenClick();
  void DZoomOnOffClick();
  // "EEP" commands; each sets the EEP page sub-mode to 9 before sending.
  void dzeChange();
  void dzespnUpClick();
  void dzespnDownClick();
  void DZStopClick();
  void DZRClick();

  // Reads and decoders.
  void DPTRead1();
  void DPTRead2();
  void DZDSPRead(uint8_t reg);
  void DPTSet1();
  void DPTSet2();
  void DZDSPSet();

  // The EEP page's reply handler in sub-mode 9: the digital P/T/Z register chain.
  void Trans_end_Tool9();

  // W travels as the low eight bits of 8..256, so 256 goes out as 0; a reply byte is read
  // unsigned and 0 means 256, which makes the whole range round-trip.
  static uint8_t widthByte(int w) { return static_cast<uint8_t>(w & 0xFF); }
  static int widthOf(uint8_t b) { return b == 0 ? 256 : b; }

  // "Len", group "Digital P/T/Z".
  tk::Label *Label38, *Label39, *Label90;
  tk::Edit *dpt_xe, *dpt_ye, *dpt_w;
  tk::UpDown *dpt_xud, *dpt_yud, *dpt_wud;
  tk::Button* dpt_cancel;
  tk::RadioGroup* DZoomOnOff;
  tk::CheckBox* ODren;
  // "EEP", group "Digital P/T/Z".
  tk::Edit* dze;
  tk::Label* Label218;
  tk::SpinButton* dzespn;
  tk::CheckBox* DZStop;
  tk::Button* DZR;

  // The eleven register edits in the order the read chain visits them.
  struct Register {
    const char* name;
    uint8_t reg;
    tk::Edit* edit;
  };
  std::vector<Register> registers;

 private:
  void declareLenGroup();
  void declareEepGroup();
  void buildRegisterChain();
  void sendWindow();
  void registerChange(const Register& r);
  const Register* registerOf(uint8_t reg) const;

  Link& link_;
  Session& session_;
  tk::Form& form_;
  Pages& pages_;
  std::vector<ReplyRow> chain_;
};

}  // namespace velnor
