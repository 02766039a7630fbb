// The simulated camera's colour and white balance class 0x82, and the IR detection thresholds
// it keeps in EEPROM 1 at 0x00E0..0x00E5 (served by the memory model through 0x91 / 0x93).
//
// Reply layouts (R2..R4; a write is answered with the layout of the read of its group):
//   0x00 / 0x80, 0x88        R2 = white balance mode, R3 = ATW mode (range)
//   0x01 / 0x81, 0x86, 0x87  R2 = ATW level, R3 = In Door level, R4 = Out Door level
//   0x02 / 0x82, 0x85        R2 = AWB level (0x85, one push, measures again)
//   0x03 / 0x83, 0x84        R2 = R-Y gain, R3 = B-Y gain
//   0x10..0x16               R2:R3 = detection value 0..6; 0x10 also R4 = the 8-bit chroma value
// Values are stored as written; the tool clamps what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

class ColourSim {
 public:
  uint8_t mode = 0, atwMode = 0;
  uint8_t atwLevel = 4, awbLevel = 4, inLevel = 4, outLevel = 4;
  uint8_t ryGain = 4, byGain = 4;
  // R_DET, G_DET, B_DET, Y_DET, IR_RPBY, IR_RMBY, B_PER_Y.
  std::array<uint16_t, 7> detection = {0x0312, 0x0420, 0x0288, 0x03A0, 0x0140, 0x00C8, 0x0052};
  uint8_t chroma = 0x3C;
  // What a one-push measurement settles on.
  uint8_t onePushLevel = 4;

  bool answer(const Frame& cmd, Frame& reply);
};

// The thresholds a fresh camera holds, from 0x00E0 on.
inline constexpr std::array<uint16_t, 6> kIrThresholdDefaults = {0x0100, 0x0200, 0x0080, 0x0160, 0x0030, 0x0090};
inline constexpr uint16_t kIrThresholdBase = 0x00E0;

// Registers a fresh colour state as the camera's class 0x82, puts the default thresholds into
// EEPROM 1 and returns the state (tests set and inspect the camera's settings there).
std::shared_ptr<ColourSim> installColourSim(Camera& cam);

}  // namespace camsim
