// The mark cursor the camera overlays on the picture: on/off and moves in steps of a chosen
// size, command class 0x8A, from the home page "EASY". The home page chain reads the on/off
// state with MarkRead and decodes it with MarkSet; the move replies are not decoded.
#pragma once

#include <cstdint>

#include "link/module.h"

namespace tk {
class Button;
class Edit;
class RadioGroup;
class UpDown;
}  // namespace tk

namespace velnor {

class MarkCursor : public Module {
 public:
  explicit MarkCursor(ModuleContext& ctx);

  void MarkRead();  // 0x8A 0x00 -> MarkSet
  void MarkSet();

  void MarkClick();
  void Mark_rightClick();
  void Mark_leftClick();
  void Mark_downClick();
  void Mark_upClick();

  tk::RadioGroup* Mark;
  tk::Button *Mark_up, *Mark_down, *Mark_left, *Mark_right;
  tk::Edit* MarkI;
  tk::UpDown* MarkIUpDown1;

 private:
  void move(uint8_t sub);
  Link& link_;
};

}  // namespace velnor
