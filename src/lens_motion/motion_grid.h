// The 48-cell motion grid of class 0x85: the motion area on "Mot" and its copy on "EASY2", the
// motion value of each cell with the previous run kept for differences, the "Happen!" read with
// the strongest cells, and the sampling tool ("Get") that sends a cell selection with a
// threshold and shows which cells answered. The replies come through the "Mot" page's reply
// handler (motion.h) and the "EASY2" chain, which call the reads and decoders below.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "picture/area_map.h"
#include "link/module.h"

namespace tk {
class Button;
class CheckBox;
class Edit;
class GroupBox;
class Label;
class Panel;
class UpDown;
}  // namespace tk

namespace velnor {

namespace motion_cells {
// "A1" .. "H6": column letter, then row digit; "  " for a number past the grid.
std::string cellName(int k);
// The sampling tool packs a row the other way round: the leftmost column in bit 7.
uint8_t samplingByte(const area_map::Cells& cells, int row);
void setSamplingRow(area_map::Cells& cells, int row, uint8_t bits);
}  // namespace motion_cells

class MotionGrid : public Module {
 public:
  explicit MotionGrid(ModuleContext& ctx);

  static constexpr int kCells = area_map::kCells;
  static constexpr int kLastCell = kCells - 1;

  // Reads; each sends nothing while a command is outstanding.
  void MotionAreaRead1();            // 0x85 0x12 -> MotionAreaSet1
  void MotionAreaRead2();            // 0x85 0x13 -> MotionAreaSet2
  void MotionDataRead(int cell);     // 0x85 0x20 -> MotionDataSet
  void MotionDataRead2(int cell);    // 0x85 0x21 -> MotionDataSet
  void MotionAreaHapRead();          // 0x85 0x22 -> MotionAreaHapSet
  // The sampling frames; each reads the "quick" box and the cells to sample afresh.
  void MotionGet1();
  void MotionGet2();
  void MotionGet3();

  // Decoders of the reply in the transfer buffer.
  void MotionAreaSet1();  // both grids, cells 1..24
  void MotionAreaSet2();  // both grids, cells 25..48
  void MotionDataSet();   // a 0x20 reply is kept in the current table, a 0x21 reply only shown
  void MotionAreaHapSet();
  void MotionGetSet1();
  void MotionGetSet2();
  void MotionGetSet3();

  // Handlers.
  void MoAreaSend();     // "Mot", cells 1..24
  void MoAreaSend2();    // "Mot", cells 25..48
  void MoAreaSendE();    // "EASY2", cells 1..24
  void MoAreaSend2E();   // "EASY2", cells 25..48
  void MotDRClick();
  void MotDDClick();
  void mot_diffClick();
  void mot_getClick();

  bool repeating() const;

  // "Mot"
  tk::Panel* MoArea2;
  area_map::Grid MoCheck;
  std::array<tk::Edit*, kCells> mot_cell{};  // mot_a1 .. mot_h6, in cell order
  tk::Label *mot_happen, *mot_max_h, *mot_max;
  tk::Button *MotDR, *MotDD;
  tk::CheckBox* mot_diff;
  tk::Panel *Panel3, *Panel4;
  area_map::Grid Mos, Mok;
  tk::Edit* mot_iv;
  tk::UpDown* mot_ivUD;
  tk::Button* mot_get;
  tk::CheckBox *mot_it_fix, *mot_rep;
  // "EASY2"
  tk::GroupBox* GroupBox70;
  tk::Panel* Panel5;
  area_map::Grid MoCheckE;

 private:
  void declareMotArea(ModuleContext& ctx);
  void declareEasy2Area(ModuleContext& ctx);
  void declareMotionData(ModuleContext& ctx);
  void declareSampling(ModuleContext& ctx);
  void sendHalf(const area_map::Grid& grid, int half);
  void setHalf(int half);
  void sendSample(int frame);
  void showSample(int frame);
  // What a cell's edit shows from the tables: the difference when "Diff" is ticked.
  int32_t shown(int k) const;

  Link& link_;
  // The current and the previous motion values, kept by the session so start-up clears them.
  int32_t (&current_)[kCells];
  int32_t (&previous_)[kCells];
};

}  // namespace velnor
