// The simulated camera's motion detection class (0x85) as a table of sub-command rows. This
// file brings the detection parameters; the other motion settings add their state to
// MotionSim and their rows with another add...Rows function called from installMotionSim
// (the detection settings, the area grid, the picture's motion and sampling: sim_motion.h).
//
// Detection parameter layouts (R2..R5; a write is answered with the layout of its read):
//   0x14 / 0x9F   R2:R3 = interval time (high byte first)
//   0x23 / 0x9B   R2:R3 = interval time fix
//   0x15 / 0xA0   R2 = pair p (0..4), R3 = byte of level 2p, R4 = byte of level 2p + 1
// A level's byte is 256 - its threshold, kept as the tool sent it. A pair above 4 or a level
// above 9 is answered with an error reply and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/camera.h"

namespace camsim {

class MotionSim {
 public:
  // Detection parameters.
  uint16_t interval = 30;
  uint16_t intervalFix = 10;
  uint8_t intervalFixFrom = 0;  // C4 of the last interval fix write
  std::array<uint8_t, 10> levelByte{};

  // Detection settings (sim_motion.h).
  uint8_t detect = 1, level = 4, contact = 0, alarmTime = 0, osd = 1;
  std::array<uint8_t, 6> area{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // one byte per row, column c in bit c
  int8_t area1H = 0, area1V = 0;
  uint8_t area1Width = 80, area1Height = 60, area1Stored = 0;
  // Areas 2 and 3: H position, V position, width, height.
  std::array<int16_t, 4> area2{-40, -30, 80, 60}, area3{40, 30, 80, 60};
  // The picture's step: it moves on at the start of each look at the motion values.
  uint32_t step = 0;

  MotionSim();

  // One sub-command: fills R2..R5 (or marks an error reply) from the state, after applying a
  // write. Returns false when the command is not what the row knows.
  using Answer = bool (*)(MotionSim&, const Frame& cmd, Frame& reply);
  struct Row {
    uint8_t c1;
    Answer answer;
  };
  std::vector<Row> rows;
  void add(const std::vector<Row>& more) { rows.insert(rows.end(), more.begin(), more.end()); }

  bool answer(const Frame& cmd, Frame& reply);
};

void addDetectionParameterRows(MotionSim& sim);

// Registers a fresh motion class with every row known so far and returns it.
std::shared_ptr<MotionSim> installMotionSim(Camera& cam);

}  // namespace camsim
