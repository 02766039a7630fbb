// The "Kiz" page: the camera's 15-slot defect table edited by hand. A slot is chosen, its
// position is taken from the defect detector ("Kizu Read") or moved with the arrow buttons,
// its flags are set, and every change writes the slot at once (H, then V with the flags). A
// cursor can mark the chosen slot on the video; "Kizu Setting" switches the correction.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "maintenance/defect_auto.h"
#include "link/module.h"

namespace tk {
class Button;
class CheckBox;
class Edit;
class RadioGroup;
class UpDown;
}  // namespace tk

namespace velnor {

class DefectTable : public Module {
 public:
  DefectTable(ModuleContext& ctx, DefectAuto& table);

  void KizuRead1();                       // 0x9A 0x00, the page read
  void KizuSetClick();                    // 0x9A 0x80, C2 = switch
  void KizuEEP_ReadClick();               // 0x9D 0x00 0xC0, then the rest of the table
  void KizuRead2Click();                  // 0x9A 0x01, then 0x02..0x06
  void AutoKizuRead(uint8_t measurement);  // 0x9A 0x01..0x06
  void Manu_Kizu_Write_H(uint16_t h);
  void Manu_Kizu_Write_V(uint16_t flagsAndV);
  void Cur_Write(uint8_t slot);           // 0x9A 0x83, slot 1..15 or 0 for off

  void KizuManu_xSet();
  void KizuManu_ySet();
  void KIZU_SELClick();
  void Kizu_curClick();
  // An arrow button: dx, dy of -1, 0 or +1 times the step.
  void arrowClick(int dx, int dy);

  void KizuSettingSet();
  void KizuEEPSet();
  void AutoKizuSet(int measurement);  // m1..m5
  void KizuDetectSet();               // m6 and the display

  void Trans_end_Kizu();

  struct Row {
    tk::Edit *H, *V;
    tk::CheckBox *ON, *F, *R;
  };
  std::array<Row, defect::kSlots> rows{};
  tk::RadioGroup *KizuSet, *KIZU_SEL;
  std::array<tk::Edit*, 6> kin{};  // kin_x1, kin_y1, kin_p1, kin_x2, kin_y2, kin_p2
  tk::Edit *Kizu_x, *Kizu_y, *KIZU_STEP;
  tk::UpDown* KIZU_STEP_UpDown;
  tk::Button *KizuEEP_Read, *KizuRead2, *KIZU_UP, *KIZU_DOWN, *KIZU_LEFT, *KIZU_RIGHT;
  tk::CheckBox *Kizu_cur, *Kizu_def, *Kizu_rev, *Kizu_ctr;

  std::array<uint16_t, 6> m{};  // m1..m6 of a "Kizu Read"

 private:
  void declareControls(tk::TabPage& page);
  void declareRows();
  Row* selected();
  // A flag box of the editing group was clicked: the slot's own box follows, then the slot is written.
  void flagClick(tk::CheckBox* Row::*box, tk::CheckBox& from);

  Link& link_;
  DefectAuto& table_;
  std::vector<ReplyRow> replyRows_;
};

}  // namespace velnor
