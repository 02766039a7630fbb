// Backlight compensation: on/off, level and the 48-cell metering area, class 0x81
// sub-commands 0x30..0x32 (reads) and 0xB0..0xB3 (writes). The full controls sit on the "BLC"
// page, a compact copy with its own grid on the home page "EASY"; the decoders keep both equal.
// Owns the "BLC" page reply handler.
#pragma once

#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "picture/area_map.h"
#include "link/module.h"

namespace tk {
class TrackBar;
class RadioGroup;
class Panel;
}  // namespace tk

namespace velnor {

class Backlight : public Module {
 public:
  explicit Backlight(ModuleContext& ctx);

  void BLCRead();       // 0x81 0x30 -> BLCSet
  void BLCAreaRead1();  // 0x81 0x31 -> BLCAreaSet1
  void BLCAreaRead2();  // 0x81 0x32 -> BLCAreaSet2

  void BLCSet();  // also the reply to the on/off write 0xB0
  void BLCAreaSet1();
  void BLCAreaSet2();

  void BLCClick();
  void BLCEClick();
  void BLCLvClick();
  void BLCSensBarChange();
  // The cell handlers send the whole half of their own grid.
  void BLCAreaSend();    // "BLC" page, cells 1..24
  void BLCAreaSend2();   // "BLC" page, cells 25..48
  void BLCAreaSendE();   // home page, cells 1..24
  void BLCAreaSend2E();  // home page, cells 25..48

  void Trans_end_BLC();

  // "BLC"
  tk::RadioGroup *BLC, *BLCLv;
  tk::Panel* BLCArea;
  area_map::Grid BLCCheck;
  // "EASY"
  tk::RadioGroup* BLCE;
  tk::Panel* BLCPanel;
  area_map::Grid BLCCheckE;
  tk::TrackBar* BLCSensBar;

 private:
  void sendHalf(const area_map::Grid& grid, int half);
  void setHalf(int half);

  Link& link_;
  tk::Form& form_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
