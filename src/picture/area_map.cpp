/*
 * Converts between the 48-bit cell set, the per-row bytes of the two half frames, and a grid of
 * check boxes. Packing reads cells row by row into bytes; unpacking writes bytes back into cells.
 * The grid helpers copy those cells to and from the boxes.
 */
#include "picture/area_map.h"

#include <cstdio>

#include "toolkit/control.h"

namespace velnor::area_map {

// Row 1 with cells 9 and 16 set gives bits 0 and 7, which is 0x81.
uint8_t rowByte(const Cells& cells, int row) {
  uint8_t bits = 0;
  for (int c = 0; c < kColumns; ++c) {
    if (cells.test(static_cast<size_t>(row * kColumns + c))) bits = static_cast<uint8_t>(bits | (1u << c));
  }
  return bits;
}

void setRow(Cells& cells, int row, uint8_t bits) {
  // Every cell of the row is overwritten, cleared ones included.
  for (int c = 0; c < kColumns; ++c) cells.set(static_cast<size_t>(row * kColumns + c), (bits >> c) & 1u);
}

HalfBytes packHalf(const Cells& cells, int half) {
  HalfBytes out{};
  // Half 0 packs rows 0..2 and half 1 packs rows 3..5.
  for (int i = 0; i < kRowsPerHalf; ++i) out[static_cast<size_t>(i)] = rowByte(cells, half * kRowsPerHalf + i);
  return out;
}

void unpackHalf(Cells& cells, int half, const HalfBytes& bytes) {
  for (int i = 0; i < kRowsPerHalf; ++i) setRow(cells, half * kRowsPerHalf + i, bytes[static_cast<size_t>(i)]);
}

Grid declareGrid(tk::Control& panel, const std::string& prefix, const std::string& suffix, const std::string& caption,
                 bool numberedCaptions, int boxWidth) {
  Grid grid{};
  for (int n = 1; n <= kCells; ++n) {
    char digits[4];
    // Zero-padded "01".."48". Four chars hold two digits and the terminator.
    std::snprintf(digits, sizeof digits, "%02d", n);
    auto& box = panel.add<tk::CheckBox>(prefix + digits + suffix, numberedCaptions ? caption + digits : std::string{});
    box.layout.newRow = columnOf(n) == 0;
    box.layout.width = boxWidth;
    grid[static_cast<size_t>(n - 1)] = &box;
  }
  return grid;
}

Cells read(const Grid& grid) {
  Cells cells;
  for (int i = 0; i < kCells; ++i) cells.set(static_cast<size_t>(i), grid[static_cast<size_t>(i)]->checked());
  return cells;
}

void applyHalf(const Grid& grid, int half, const HalfBytes& bytes) {
  // Only the given half's 24 boxes are touched; half 1 starts at box 24. The other half keeps its
  // state.
  Cells cells;
  unpackHalf(cells, half, bytes);
  int first = half * kRowsPerHalf * kColumns;
  for (int i = first; i < first + kRowsPerHalf * kColumns; ++i) {
    grid[static_cast<size_t>(i)]->setChecked(cells.test(static_cast<size_t>(i)));
  }
}

}  // namespace velnor::area_map
