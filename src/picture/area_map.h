// The 48-cell area map: a 6 x 8 grid laid over the picture (cell 1 top left, cell 8 top
// right, cell 48 bottom right), packed one row per byte with column c in bit c, and carried in
// two half frames of three row bytes (rows 0..2, then rows 3..5). The backlight metering area
// and the motion area share it, so the codec knows nothing of controls; the grid helpers below
// bind it to 48 check boxes.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace tk {
class Control;
class CheckBox;
}  // namespace tk

namespace velnor::area_map {

inline constexpr int kRows = 6;
inline constexpr int kColumns = 8;
inline constexpr int kCells = kRows * kColumns;
inline constexpr int kRowsPerHalf = 3;

// Bit n - 1 is cell n (1..48).
using Cells = std::bitset<kCells>;
// The three data bytes of one half frame (C2..C4 of a write, R2..R4 of a read reply).
using HalfBytes = std::array<uint8_t, kRowsPerHalf>;

inline constexpr int rowOf(int cell) { return (cell - 1) / kColumns; }
inline constexpr int columnOf(int cell) { return (cell - 1) % kColumns; }
// The half (0 or 1) whose frame carries this cell.
inline constexpr int halfOf(int cell) { return rowOf(cell) / kRowsPerHalf; }

uint8_t rowByte(const Cells& cells, int row);
void setRow(Cells& cells, int row, uint8_t bits);
HalfBytes packHalf(const Cells& cells, int half);
void unpackHalf(Cells& cells, int half, const HalfBytes& bytes);

// 48 check boxes in cell order.
using Grid = std::array<tk::CheckBox*, kCells>;

// Declares the boxes prefix01suffix .. prefix48suffix on `panel`, six rows of eight; each box
// gets `caption` + its two digits as caption when `numberedCaptions`, else none.
Grid declareGrid(tk::Control& panel, const std::string& prefix, const std::string& suffix,
                 const std::string& caption = {}, bool numberedCaptions = false, int boxWidth = 15);
Cells read(const Grid& grid);
// Ticks each box of that half exactly when its bit is set; the boxes raise their clicks.
void applyHalf(const Grid& grid, int half, const HalfBytes& bytes);

}  // namespace velnor::area_map
