// The "Camera Status" group of the page "EEP": alarm input, motion, day/night state, the
// board's position and mounting reversal, TV system and resolution, the camera's menu and
// push-switch mode, and the firmware version. A chain of six reads fills it ("GET", or after
// the page's EEPROM read through StatusRead); while it runs the EEP page sub-mode is 5, which
// routes its replies to Trans_end_cs. The home page and "Fac" chains use CSSet4 and CSSet3.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Button;
class Label;
}  // namespace tk

namespace velnor {

class CameraStatus : public Module {
 public:
  explicit CameraStatus(ModuleContext& ctx);

  // The EEP page sub-mode the chain runs under.
  static constexpr int8_t kStatusSubMode = 5;

  // Reads; all but OtherReadVer set the EEP page sub-mode to 5 when they send.
  void GetStatusClick();  // "GET": 0x86 0x05 -> CSSet
  void StatusRead();      // the same read, after the EEP page's EEPROM read
  void OtherRead7();      // 0x86 0x06 -> CSSet2
  void OtherRead8();      // 0x86 0x07 -> CSSet3
  void OtherRead12();     // 0x86 0x12 -> CSSet4
  void OtherRead13();     // 0x86 0x13 -> CSSet5
  void OtherReadVer();    // 0x90 0x03 0xFF (EEPROM 1 word 0x03FF) -> CSSet6

  // Decoders of the reply in the transfer buffer; they only write labels.
  void CSSet();   // alarm, motion, day/night
  void CSSet2();  // board position and reversal
  void CSSet3();  // TV system and resolution (also on "Fac")
  void CSSet4();  // menu and switch mode (also on "EASY", and the reply to a push-switch key)
  void CSSet5();  // version information switch
  void CSSet6();  // firmware version

  // The firmware version text of a version byte.
  static std::string versionText(uint8_t v);

  void Trans_end_cs();

  tk::Label *Label_ALARM, *Label_motion, *Label_IR, *Board_Position, *Board_h_rev, *Board_v_rev, *TV, *Resolution,
      *SW_Menu, *SW_Mode, *SW_Ver, *Label_Ver;
  tk::Button* GetStatus;
  // Copies: on the factory panel and in the hidden group of the home page.
  tk::Label *Label255, *Label256, *C_Menu, *C_SW;

 private:
  void statusRead(uint8_t sub);
  Link& link_;
  Session& session_;
  std::vector<ReplyRow> chain_;
};

}  // namespace velnor
