/*
 * Keeps two views of backlight compensation, one on the page "BLC" and one on the home page, that
 * edit the same camera settings. Each view sends on/off as 0xB0 and its level or sensitivity as
 * 0xB1. A cell click sends only the half frame that holds its cell. The reply table decodes 0x30
 * and chains the area reads 0x31 and 0x32. Each decoder fills both views, so they stay alike after
 * a read.
 */
#include "picture/backlight.h"

#include <string>

#include "toolkit/control.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x81;
// The write sub-commands for half 0 and half 1.
constexpr uint8_t kAreaWrite[2] = {0xB2, 0xB3};
const std::vector<std::string> kOffOn = {"OFF", "ON"};

}  // namespace

Backlight::Backlight(ModuleContext& ctx) : link_(ctx.link), form_(ctx.form) {
  // "BLC" page.
  tk::Control& page = *ctx.pages.BLCSheet;
  BLC = &page.add<tk::RadioGroup>("BLC", "BLC", kOffOn, 2);
  BLCLv = &page.add<tk::RadioGroup>("BLCLv", "BLC Level",
                                    std::vector<std::string>{"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "MAX"});
  // The grid panels carry their labels as captions, drawn above the boxes.
  BLCArea = &page.add<tk::Panel>("BLCArea", "BLC Area");
  BLCCheck = area_map::declareGrid(*BLCArea, "BLCCheck", "");
  BLC->onClick = [this] { BLCClick(); };
  BLCLv->onClick = [this] { BLCLvClick(); };
  for (int i = 0; i < area_map::kCells; ++i) {
    // Cells 1..24 belong to half 0 and cells 25..48 to half 1.
    bool first = area_map::halfOf(i + 1) == 0;
    BLCCheck[static_cast<size_t>(i)]->onClick = [this, first] { first ? BLCAreaSend() : BLCAreaSend2(); };
  }

  // Home page.
  auto& group = tk::groupOn(*ctx.pages.TitleSheet, "BLCGroupE", "BLC");
  BLCE = &group.add<tk::RadioGroup>("BLCE", "Select", kOffOn, 2);
  // 0..7, the same range as the eight "BLC Level" items, since both send 0xB1.
  BLCSensBar = &group.add<tk::TrackBar>("BLCSensBar", 0, 7);
  BLCSensBar->layout.label = "Sens";
  BLCSensBar->layout.newRow = false;
  BLCPanel = &group.add<tk::Panel>("BLCPanel", "Area");
  // Their captions are the box names, too small to be seen at this size.
  BLCCheckE = area_map::declareGrid(*BLCPanel, "BLCCheck", "E", "BLCCheck", true, 12);
  BLCE->onClick = [this] { BLCEClick(); };
  BLCSensBar->onChange = [this] { BLCSensBarChange(); };
  for (int i = 0; i < area_map::kCells; ++i) {
    bool first = area_map::halfOf(i + 1) == 0;
    BLCCheckE[static_cast<size_t>(i)]->onClick = [this, first] { first ? BLCAreaSendE() : BLCAreaSend2E(); };
  }

  // A reply to the 0xB0 write is decoded like the read and chains nothing.
  rows_ = {
      {kClass, 0x30, [this] { BLCSet(); }, [this] { BLCAreaRead1(); }},
      {kClass, 0x31, [this] { BLCAreaSet1(); }, [this] { BLCAreaRead2(); }},
      {kClass, 0x32, [this] { BLCAreaSet2(); }, nullptr},
      {kClass, 0xB0, [this] { BLCSet(); }, nullptr},
  };
  ctx.router.setReplyHandler("Trans_end_BLC", [this] { Trans_end_BLC(); });
  ctx.router.setPageRead("BLCRead", [this] { BLCRead(); });
}

void Backlight::Trans_end_BLC() { runReplyTable(link_, rows_); }

void Backlight::BLCRead() { link_.send(kClass, 0x30, 0, 0, 0, 1); }
void Backlight::BLCAreaRead1() { link_.send(kClass, 0x31, 0, 0, 0, 1); }
void Backlight::BLCAreaRead2() { link_.send(kClass, 0x32, 0, 0, 0, 1); }

void Backlight::BLCClick() { link_.send(kClass, 0xB0, static_cast<uint8_t>(BLC->itemIndex()), 0, 0, 2); }
void Backlight::BLCEClick() { link_.send(kClass, 0xB0, static_cast<uint8_t>(BLCE->itemIndex()), 0, 0, 2); }
void Backlight::BLCLvClick() { link_.send(kClass, 0xB1, static_cast<uint8_t>(BLCLv->itemIndex()), 0, 0, 2); }
void Backlight::BLCSensBarChange() {
  link_.send(kClass, 0xB1, static_cast<uint8_t>(BLCSensBar->position()), 0, 0, 2);
}

void Backlight::sendHalf(const area_map::Grid& grid, int half) {
  // The whole grid is read but only one half goes out. For example, cell 30 alone (row 3, column
  // 5) sends 0xB3 with bytes 0x20, 0, 0.
  if (!link_.Trans_chk()) return;
  area_map::HalfBytes b = area_map::packHalf(area_map::read(grid), half);
  link_.send(kClass, kAreaWrite[half], b[0], b[1], b[2], 4);
}

void Backlight::BLCAreaSend() { sendHalf(BLCCheck, 0); }
void Backlight::BLCAreaSend2() { sendHalf(BLCCheck, 1); }
void Backlight::BLCAreaSendE() { sendHalf(BLCCheckE, 0); }
void Backlight::BLCAreaSend2E() { sendHalf(BLCCheckE, 1); }

void Backlight::BLCSet() {
  // R(2) holds on/off, R(3) the level, also shown as sensitivity, and R(4) PEAK.
  BLC->setItemIndex(link_.R(2));
  BLCE->setItemIndex(link_.R(2));
  BLCLv->setItemIndex(link_.R(3));
  BLCSensBar->setPosition(link_.R(3));
  // The camera reports PEAK on/off in the backlight reply too.
  if (auto* peak = form_.findAs<tk::RadioGroup>("PEAK")) peak->setItemIndex(link_.R(4));
  // The level, area and sensitivity controls are usable only while backlight compensation is on.
  bool on = link_.R(2) != 0;
  BLCLv->setEnabled(on);
  BLCArea->setEnabled(on);
  BLCSensBar->setEnabled(on);
  BLCPanel->setEnabled(on);
}

void Backlight::setHalf(int half) {
  // Both grids receive the same bytes, so the page "BLC" and the home page show the same area.
  area_map::HalfBytes b{link_.R(2), link_.R(3), link_.R(4)};
  area_map::applyHalf(BLCCheck, half, b);
  area_map::applyHalf(BLCCheckE, half, b);
}

void Backlight::BLCAreaSet1() { setHalf(0); }
void Backlight::BLCAreaSet2() { setHalf(1); }

}  // namespace velnor
