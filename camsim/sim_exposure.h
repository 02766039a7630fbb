// The simulated camera's exposure class 0x81: AGC, SENS and priority, ALC, AES, PEAK,
// backlight compensation with its 48-cell area, the iris monitor values and the CPC stop.
//
// Reply layouts (R2..R4; a write is answered with the layout of the read of its group):
//   0x00 / 0x80..0x82   R2 = priority, R3 = AGC level, R4 = SENS level
//   0x01                R2 = ALC level in force, R3 = AGC level, R4 = SENS level in the high
//                       nibble and the AES level in force in the low nibble
//   0x10 / 0x90..0x92   R2 = ALC mode, R3 = ALC auto level, R4 = ALC fix level
//   0x20 / 0xA0..0xA2   R2 = AES mode, R3 = AES auto level, R4 = AES fix level (shutter)
//   0x30 / 0xB0, 0xB1   R2 = BLC on/off, R3 = BLC level, R4 = PEAK on/off
//   0x31 / 0xB2         R2..R4 = area rows 0..2
//   0x32 / 0xB3         R2..R4 = area rows 3..5
//   0x40 / 0xD0, 0xD1   R2 = PEAK on/off, R3 = PEAK level, R4 = BLC on/off
//   0x70                R2 = ALC value, R3:R4 = AES value
//   0x71                R2 = status, R3:R4 = CPC maximum
//   0x72 (C2 = index)   R2 = index, R3:R4 = standard light quantity (0 past index 5)
//   0x73                R2:R3 = further light value, R4 = duty
//   0xF0                R2 = CPC stop
//   0xC0                R2 = iris adjustment state
// Values are stored as written; the tool clamps what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

class ExposureSim {
 public:
  uint8_t priority = 0, agc = 0, sens = 0;
  uint8_t alcMode = 0, alcAuto = 4, alcFix = 4;
  uint8_t aesMode = 0, aesAuto = 4, aesFix = 0;
  uint8_t peak = 0, peakLevel = 4;
  uint8_t blc = 0, blcLevel = 3;
  std::array<uint8_t, 6> blcArea{};  // one byte per row, column c in bit c

  // Iris monitor.
  uint8_t alcValue = 0x5A;
  uint16_t aesValue = 0x0123;
  uint8_t status = 0x10;
  uint16_t cpcMax = 0x0200;
  std::array<uint16_t, 6> lightQuantity = {0x0100, 0x0180, 0x0240, 0x0300, 0x0400, 0x0560};
  uint16_t lightValue = 0x0222;
  uint8_t duty = 0x33;
  uint8_t cpcStop = 0;
  uint8_t irisAdjust = 1;

  // Fills the reply to one class 0x81 command; false for a sub-command the camera lacks.
  bool answer(const Frame& cmd, Frame& reply);
};

// Registers a fresh exposure state as the camera's class 0x81 and returns it (tests set and
// inspect the camera's settings there).
std::shared_ptr<ExposureSim> installExposureSim(Camera& cam);

}  // namespace camsim
