// The position controls as the window's design lays them out: the "Pos" page, the "Position"
// and "Alarm" groups and "Position OSD" of "EASY", and "POWER ON" / "POSITION" of "EASY2".
#include <string>
#include <vector>

#include "lens_motion/positions.h"

namespace velnor {
namespace {

// "OFF" takes index 0, so an item index equals its position number 1..64, as PosLoadClick sends
// and PosSet3 sets.
std::vector<std::string> loadItems() {
  std::vector<std::string> items{"OFF"};
  for (int i = 1; i <= 64; ++i) items.push_back(std::to_string(i));
  return items;
}

// A position number: a two-character edit with its up-down beside it. The up-downs wrap.
tk::UpDown& numberPair(tk::Control& parent, const char* edit, const char* upDown, int min, bool readOnly,
                       tk::Edit*& editOut) {
  auto& e = parent.add<tk::Edit>(edit, "1", 2);
  e.setReadOnly(readOnly);
  e.layout.width = 32;
  // The up-down is tied to its edit, so its position shows there. Callers pass a minimum of 0 for
  // the alarm and default positions and 1 for the rest.
  auto& ud = parent.add<tk::UpDown>(upDown, min, 64, 1, &e);
  ud.wrap = true;
  ud.layout.newRow = false;
  editOut = &e;
  return ud;
}

tk::Button& besideButton(tk::Control& parent, const char* name, const char* caption) {
  auto& b = parent.add<tk::Button>(name, caption);
  b.layout.newRow = false;
  return b;
}

}  // namespace

void Positions::declarePosPage(tk::TabPage& page) {
  PosLoad = &page.add<tk::RadioGroup>("PosLoad", "Position Load", loadItems(), 5);
  PosLoad->layout.span = 2;

  PosSaveArea = &tk::groupOn(page, "PosSaveArea", "Position Save");
  // This number picks the position that Save and Read address, and each read in the stored chain
  // sends it again.
  PosSaveUD = &numberPair(*PosSaveArea, "PosSaveEdit", "PosSaveUD", 1, true, PosSaveEdit);
  PosSave = &besideButton(*PosSaveArea, "PosSave", "Save");
  auto& zoomBox = tk::groupOn(*PosSaveArea, "PosZoomBox", "Zoom");
  // PosZoomSet and PosFocusSet fill these edits from replies, and the two save steps send them
  // only if positionValue accepts the text.
  PosZoom = &zoomBox.add<tk::Edit>("PosZoom", "", 4);
  PosZoom->layout.width = 56;
  auto& focusBox = tk::groupOn(*PosSaveArea, "PosFocusBox", "Focus");
  focusBox.layout.newRow = false;
  PosFocus = &focusBox.add<tk::Edit>("PosFocus", "", 4);
  PosFocus->layout.width = 56;
  // Read starts a new row, and Current Read sits beside it.
  PosReadx = &PosSaveArea->add<tk::Button>("PosReadx", "Read");
  PosNowRead = &besideButton(*PosSaveArea, "PosNowRead", "Current Read");

  OSDM = &page.add<tk::CheckBox>("OSDM", "Position No.  Display");

  auto& alarm = tk::groupOn(page, "GroupBox10", "Alarm Position");
  AlSaveUD = &numberPair(alarm, "AlmPosEdit", "AlSaveUD", 0, true, AlmPosEdit);
  AlSave = &besideButton(alarm, "AlSave", "Send");

  auto& def = tk::groupOn(page, "GroupBox47", "Default Position");
  DefPosUD = &numberPair(def, "DefPosEdit", "DefPosUD", 0, true, DefPosEdit);
  DefPosSave = &besideButton(def, "DefPosSave", "Send");
}

void Positions::declareEasy(tk::TabPage& page) {
  auto& lens = tk::groupOn(page, "GroupBox2", "Lens Control");
  auto& position = tk::groupOn(lens, "Position", "Position");
  PosUpDown1 = &numberPair(position, "PositionNo", "PosUpDown1", 1, false, PositionNo);
  load_pos = &besideButton(position, "load_pos", "Load");
  save_pos = &besideButton(position, "save_pos", "Save");

  auto& alarm = tk::groupOn(lens, "Alarm", "Alarm");
  alarm.layout.newRow = false;
  AlarmUpDown1 = &numberPair(alarm, "AlarmNo", "AlarmUpDown1", 1, false, AlarmNo);
  AlSaveE = &besideButton(alarm, "AlSaveE", "Send");

  // PoOSDClick sends the item index as it is: 0 for OFF, 1 for ON.
  PoOSD = &page.add<tk::RadioGroup>("PoOSD", "Position OSD", std::vector<std::string>{"OFF", "ON"}, 2);
}

void Positions::declareEasy2(tk::TabPage& page) {
  auto& powerOn = tk::groupOn(page, "GroupBox75", "POWER ON");
  auto& position = tk::groupOn(powerOn, "GroupBox76", "POSITION");
  // PONPOSSet sets this group from R2 and the up-down below it from R3.
  P_ON_POS = &position.add<tk::RadioGroup>("P_ON_POS", "", std::vector<std::string>{"OFF", "ON"}, 2);
  P_ON_P_UpDown = &numberPair(position, "P_ON_POS_E", "P_ON_P_UpDown", 1, false, P_ON_POS_E);
}

}  // namespace velnor
