// Position presets: the camera keeps 64 lens positions (zoom and focus each), goes to one on
// command, on an alarm or at power-on, and can show the position number on screen. This module
// owns command class 0x84, the "Pos" page with its read chain and reply handler, and the
// position controls of "EASY" and "EASY2". The home page and EASY2 chains call the reads and
// decoders below by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"
#include "toolkit/control.h"

namespace velnor {

// The zoom or focus value a position edit holds, as it is sent: exactly four characters in the
// signed four-character form, or the five digits 10000..32767 that the display writes for
// values four characters cannot hold. Anything else is not sent.
std::optional<uint16_t> positionValue(const std::string& text);

class Positions : public Module {
 public:
  explicit Positions(ModuleContext& ctx);

  // Commands.
  void PosSaveClick();
  void PosFocusSave();
  void PosLoadClick();
  void load_posClick();
  void OSDMClick();
  void PoOSDClick();
  void AlSaveClick();
  void AlSaveEClick();
  void DefPosSaveClick();
  void P_ON_P_UpDownClick();
  void P_ON_POSClick();
  void save_posClick();
  void PosReadxClick();
  void PosNowReadClick();

  // Reads.
  void PosRead();
  void PosRead2();
  void PosRead3();
  void PosRead4();
  void PONPOSRead();
  void PosZoomRead();
  void PosFocusRead();
  void PosData1Read();
  void PosData2Read();
  void PosData3Read();
  void PosNowFocusRead();
  void PosNowData1Read();
  void PosNowData2Read();
  void PosNowData3Read();

  // Decoders: called while the link is busy, so the events they raise send nothing.
  void PosSet();
  void PosSet2();
  void PosSet3();
  void PosSet4();
  void PONPOSSet();
  void PosZoomSet();
  void PosFocusSet();

  // The "Pos" page's reply handler.
  void Trans_end_Pos();

  // "Pos" page.
  tk::RadioGroup* PosLoad;
  tk::GroupBox* PosSaveArea;
  tk::Button* PosSave;
  tk::Edit* PosSaveEdit;
  tk::UpDown* PosSaveUD;
  tk::Edit* PosZoom;
  tk::Edit* PosFocus;
  tk::Button* PosReadx;
  tk::Button* PosNowRead;
  tk::CheckBox* OSDM;
  tk::Edit* AlmPosEdit;
  tk::UpDown* AlSaveUD;
  tk::Button* AlSave;
  tk::Edit* DefPosEdit;
  tk::UpDown* DefPosUD;
  tk::Button* DefPosSave;
  // "EASY" page.
  tk::Edit* PositionNo;
  tk::UpDown* PosUpDown1;
  tk::Button* load_pos;
  tk::Button* save_pos;
  tk::Edit* AlarmNo;
  tk::UpDown* AlarmUpDown1;
  tk::Button* AlSaveE;
  tk::RadioGroup* PoOSD;
  // "EASY2" page.
  tk::RadioGroup* P_ON_POS;
  tk::Edit* P_ON_POS_E;
  tk::UpDown* P_ON_P_UpDown;

 private:
  void declarePosPage(tk::TabPage& page);
  void declareEasy(tk::TabPage& page);
  void declareEasy2(tk::TabPage& page);
  void bindEvents();
  // A command carrying one position number (or item index) in C2.
  void sendNumber(uint8_t c1, int number);
  uint16_t replyValue() const;  // R3:R4, high byte first

  Link& link_;
  std::vector<ReplyRow> posRows_;
  uint8_t savePosition_ = 1;  // the position the zoom half of a save went to
};

}  // namespace velnor
