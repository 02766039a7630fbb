// Motion detection settings, class 0x85: detection on/off, level, alarm time, on-screen
// indication, contact polarity, the detection interval and the position and size of the motion
// areas. The controls sit on "Mot", in the "MOTION" group of "EASY2" and on the factory panel;
// the decoders write every copy at once. Owns the "Mot" page's reply handler, whose chain also
// runs the area grid and motion data reads of motion_grid.h.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class CheckBox;
class Edit;
class GroupBox;
class RadioGroup;
class UpDown;
}  // namespace tk

namespace velnor {

class MotionGrid;

class MotionSettings : public Module {
 public:
  explicit MotionSettings(ModuleContext& ctx);

  // Areas 2 and 3: H position, V position, width, height each (reads 0x18..0x1F in this order).
  static constexpr int kAreaFields = 8;

  // Reads; each sends nothing while a command is outstanding.
  void MotionRead();          // 0x85 0x10 -> MotionSet
  void MotionRead2();         // 0x85 0x11 -> MotionSet2
  void MotionAreaPosRead();   // 0x85 0x16 -> MotionAreaPosSet
  void MotionAreaSizeRead();  // 0x85 0x17 -> MotionAreaSizeSet
  void MotInt2Read();         // 0x85 0x23 -> MotionInt2Set
  // MotionArea2HPRead .. MotionArea3VSRead: field 0..7.
  void MotionAreaFieldRead(int field);

  // Decoders of the reply in the transfer buffer.
  void MotionSet();  // also the answer to the on/off write 0x90
  void MotionSet2();
  void MotionAreaPosSet();
  void MotionAreaSizeSet();
  void MotionInt2Set();
  // MotionArea2HPSet .. MotionArea3VSSet: field 0..7.
  void MotionAreaFieldSet(int field);

  // Handlers.
  void MoDetectClick();
  void MoDetectEClick();
  void FMotionClick();
  void MoLvClick();
  void MoLvEClick();
  void MoTimeClick();
  void MoTimeEClick();
  void MoOSDClick();
  void MoOSDEClick();
  void mot_hpUDClick();
  void mot_wUDClick();
  void MoConClick();
  void mot_itUDClick();

  void Trans_end_Motion();

  // "Mot"
  tk::RadioGroup *MoDetect, *MoLv, *MoTime, *MoCon;
  tk::CheckBox* MoOSD;
  tk::GroupBox* MoArea;
  tk::Edit *mot_hp, *mot_vp, *mot_w, *mot_h;
  tk::UpDown *mot_hpUD, *mot_vpUD, *mot_wUD, *mot_hUD;
  tk::CheckBox* mot_eep;
  std::array<tk::Edit*, kAreaFields> areaEdit{};   // mot_whp .. mot_wh, mot_rhp .. mot_rh
  std::array<tk::UpDown*, kAreaFields> areaUD{};   // their up-downs
  tk::Edit* mot_it;
  tk::UpDown* mot_itUD;
  // "EASY2"
  tk::GroupBox* GroupBox69;
  tk::RadioGroup *MoDetectE, *MoLvE, *MoTimeE, *MoOSDUD;
  tk::CheckBox* MoOSDE;
  // "Fac"
  tk::RadioGroup* FMotion;

 private:
  void declareMot(ModuleContext& ctx);
  void declareArea1(ModuleContext& ctx);
  void declareAreas23(ModuleContext& ctx);
  void declareEasy2(ModuleContext& ctx);
  void declareFac(ModuleContext& ctx);
  void buildRows();
  MotionGrid& grid();
  void write(uint8_t sub, int value);
  void read(uint8_t sub);

  Link& link_;
  Session& session_;
  Modules& modules_;
  MotionGrid* grid_ = nullptr;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
