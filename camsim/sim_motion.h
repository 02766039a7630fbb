// The simulated camera's motion detection settings, its 48-cell motion area and the motion it
// sees in the picture (class 0x85 rows added to MotionSim).
//
// Reply layouts (R2..R5; a write is answered with the layout of the read of its group):
//   0x10 / 0x90, 0x91, 0x96   R2 = detection on, R3 = level (0..9), R4 = contact (0 high, 1 low)
//   0x11 / 0x92, 0x93         R2 = alarm time (0..2), R3 = OSD on
//   0x12 / 0x84               R2..R4 = area rows 0..2 (column c in bit c)
//   0x13 / 0x85               R2..R4 = area rows 3..5
//   0x16 / 0x94               R2 = area 1 H, R3 = area 1 V (signed)
//   0x17 / 0x95               R2 = area 1 width, R3 = height
//   0x18..0x1B, 0x1C..0x1F    R2:R3 = H position, V position, width, height of area 2, area 3
//   0x20 (C2 = cell)          R2 = cell, R3:R4 = the cell's motion value now (signed)
//   0x21 (C2 = cell)          R2 = cell, R3:R4 = its change since the previous step
//   0x22                      R2 = strongest watched cell when motion happened (0xFF when not),
//                             R3 = strongest cell of the whole picture, R4 = 1 when it happened
//   0x98..0x9A / 0x9C..0x9E   R2, R3 = the sampled cells of rows 0..1, 2..3, 4..5 whose value
//                             reaches the threshold C4 (column c in bit 7 - c)
//
// The picture has no clock: it moves on by one step at the start of each look at it, that is a
// data read of cell 0 (0x20, 0x21) and the first frame of a sampling (0x98, 0x9C). A bright
// object walks the grid one cell per step, left to right and top to bottom, with a weaker
// glow in the cells beside it and a little noise everywhere else. Motion has happened when
// detection is on and a watched cell reaches the threshold of the level (the MDP page's
// value). The quick sampling forms compare the value now, the others the mean of this step
// and the previous one. A level above 9, a time above 2 or a cell above 47 is answered with
// an error reply and changes nothing.
#pragma once

#include <cstdint>

#include "camsim/sim_motion_params.h"

namespace camsim {

inline constexpr int kMotionCells = 48;

// The motion value of cell k (0..47) at step s.
int16_t motionValue(int k, uint32_t s);
// The cell the object is in at step s.
int motionObjectCell(uint32_t s);

void addMotionRows(MotionSim& sim);

}  // namespace camsim
