// The four privacy masks A..D (numbered 0..3 on the line): the "Privacy MASK" group of the page
// "EASY2", the mask switch of the page "Fac", their writes, and the reads and decoders that the
// page chains of "EASY2" and "Fac" call.
#pragma once

#include <array>
#include <cstdint>

#include "link/module.h"

namespace tk {
class RadioGroup;
class CheckBox;
class UpDown;
class Edit;
class GroupBox;
}  // namespace tk

namespace velnor {

class Masks : public Module {
 public:
  explicit Masks(ModuleContext& ctx);

  static constexpr int kCount = 4;

  // The controls of one mask, one row of the group.
  struct Row {
    tk::RadioGroup* onOff;  // MASKnOnOffE
    tk::CheckBox* conn;     // MASKnConn
    tk::Edit *hsEdit, *heEdit, *vsEdit, *veEdit;
    tk::UpDown *hs, *he, *vs, *ve;  // MASKn_HSUD, MASKn_HEUD, MASKn_VSUD, MASKn_VEUD
  };
  std::array<Row, kCount> mask{};
  tk::GroupBox* GroupBox72;  // "Privacy MASK"
  tk::CheckBox* pm_saveE;    // "EEPROM SAVE"
  tk::RadioGroup* FMASK;     // page "Fac", mask A

  // Reads; each sends nothing while a command is outstanding.
  void MASKERead();
  void MASKE_HRead(int m);
  void MASKE_VRead(int m);
  // Decoders of their replies.
  void MASKESet();
  void MASKE_HSet();
  void MASKE_VSet();

  // Handlers of the controls of mask m (MASK1..MASK4).
  void MASKOnOffEClick(int m);
  void MASKConnClick(int m);
  void MASK_HUDClick(int m);  // either arrow of the H start or H end up-down
  void MASK_VUDClick(int m);  // either arrow of the V start or V end up-down
  void FMASKClick();

  // The sub-command of a write from the group: the even one stores in the camera's EEPROM.
  uint8_t saveChoice(uint8_t evenSub) const;
  // Sends the coordinate pair of mask m as its up-downs hold it.
  void sendH(int m);
  void sendV(int m);
  bool connected(int m) const;

 private:
  void declareGroup(ModuleContext& ctx);
  void declareFac(ModuleContext& ctx);
  void declareMaskPage(ModuleContext& ctx);

  Link& link_;
  Session& s_;
};

}  // namespace velnor
