// The "Operate" keys of the "Privacy MASK" group: move or resize the selected mask by a step.
// A connected mask moves the other way while "Reverse" is ticked.
#pragma once

#include <array>

#include "masks/masks.h"
#include "link/module.h"

namespace tk {
class RadioGroup;
class Edit;
class UpDown;
class Button;
class CheckBox;
}  // namespace tk

namespace velnor {

class MaskKeys : public Module {
 public:
  MaskKeys(ModuleContext& ctx, Masks& masks);

  tk::RadioGroup* mask_sel;
  tk::Edit* mask_q;
  tk::UpDown* mask_q_UpDown;
  tk::CheckBox* mask_reverse;

  void mask_upClick();
  void mask_downClick();
  void mask_leftClick();
  void mask_rightClick();
  void mask_highClick();
  void mask_lowClick();
  void mask_wideClick();
  void mask_narrowClick();

  enum class Axis { H, V };
  // How a key changes the start and the end of one axis, in steps.
  struct Key {
    const char* name;
    const char* caption;
    Axis axis;
    int start, end;
    bool reversible;  // a move, which "Reverse" turns round for a connected mask
  };
  static const std::array<Key, 8> kKeys;

 private:
  void press(const Key& k);

  Link& link_;
  Masks& masks_;
};

}  // namespace velnor
