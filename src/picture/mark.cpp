/*
 * Puts the mark cursor's on/off group, four arrows laid out as a cross, and a step size on the
 * home page, and sends each click as a class 0x8A command; MarkSet copies the camera's on/off byte
 * back into the group.
 */
#include "picture/mark.h"

#include <string>
#include <vector>

#include "toolkit/control.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x8A;
constexpr uint8_t kRight = 0x83, kLeft = 0x84, kDown = 0x85, kUp = 0x86;

}  // namespace

MarkCursor::MarkCursor(ModuleContext& ctx) : link_(ctx.link) {
  auto& panel = ctx.pages.TitleSheet->add<tk::Panel>("MarkPanelE");
  Mark = &panel.add<tk::RadioGroup>("Mark", "Mark", std::vector<std::string>{"OFF", "ON"});
  // The four arrows as a cross, the step size beside them.
  Mark_up = &panel.add<tk::Button>("Mark_up", "up");
  Mark_up->layout.newRow = false;
  Mark_left = &panel.add<tk::Button>("Mark_left", "left");
  Mark_right = &panel.add<tk::Button>("Mark_right", "right");
  Mark_right->layout.newRow = false;
  Mark_down = &panel.add<tk::Button>("Mark_down", "down");
  MarkI = &panel.add<tk::Edit>("MarkI", "1");
  MarkI->layout.newRow = false;
  MarkI->layout.width = 32;
  // The step runs from 1 to 10, starts at 1 and is shown in MarkI.
  MarkIUpDown1 = &panel.add<tk::UpDown>("MarkIUpDown1", 1, 10, 1, MarkI);
  MarkIUpDown1->layout.newRow = false;

  Mark->onClick = [this] { MarkClick(); };
  Mark_up->onClick = [this] { Mark_upClick(); };
  Mark_down->onClick = [this] { Mark_downClick(); };
  Mark_left->onClick = [this] { Mark_leftClick(); };
  Mark_right->onClick = [this] { Mark_rightClick(); };
}

void MarkCursor::MarkRead() { link_.send(kClass, 0x00, 0, 0, 0, 1); }

// Reply byte 2 is used directly as the index: 0 is OFF, 1 is ON.
void MarkCursor::MarkSet() { Mark->setItemIndex(link_.R(2)); }

// Sub 0x80 carries the chosen index, 0 for OFF and 1 for ON.
void MarkCursor::MarkClick() { link_.send(kClass, 0x80, static_cast<uint8_t>(Mark->itemIndex()), 0, 0, 2); }

// A move carries the step size and a fixed 0x01.
void MarkCursor::move(uint8_t sub) {
  // Example: a step of 3 on the right arrow sends 0x8A 0x83 with data 0x03 0x01.
  link_.send(kClass, sub, static_cast<uint8_t>(MarkIUpDown1->position()), 0x01, 0, 3);
}

void MarkCursor::Mark_rightClick() { move(kRight); }
void MarkCursor::Mark_leftClick() { move(kLeft); }
void MarkCursor::Mark_downClick() { move(kDown); }
void MarkCursor::Mark_upClick() { move(kUp); }

}  // namespace velnor
