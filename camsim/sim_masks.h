// The simulated camera's privacy masks (command class 0x88): four masks A..D, each with an
// on/off state, a connect flag and its horizontal and vertical extent, the picture centre,
// and the horizontal and vertical revision offsets.
//
// Reply layouts (R2..R5; a write is answered with the layout of the read of its group):
//   0x00 / 0x80..0x83   R3 = on bits (bit m = mask m), R4 = connect bits
//   0x01 / 0x84, 0x85   R2 = mask, R3 = H start, R4 = H end
//   0x02 / 0x86, 0x87   R2 = mask, R3 = V start, R4 = V end
//   0x03                R2 = centre H, R3 = centre V
//   0x20 / 0xA0         R2:R3 = H revision offset (signed, high byte first)
//   0x21 / 0xA1         R2:R3 = V revision offset
// Mask writes with an even sub-command are also kept in the camera's EEPROM, odd ones only
// until the next restart; an offset write keeps the offset when C4 is 1. A mask number above 3
// is answered with an error reply and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

class MaskSim {
 public:
  struct Mask {
    uint8_t on = 0, connect = 0;
    uint8_t hStart = 0, hEnd = 0, vStart = 0, vEnd = 0;
  };
  std::array<Mask, 4> live{};    // what the picture shows now
  std::array<Mask, 4> stored{};  // what the EEPROM holds
  uint8_t centreH = 0x50, centreV = 0x3C;
  int16_t hOffset = 0, vOffset = 0;
  int16_t storedHOffset = 0, storedVOffset = 0;

  MaskSim();
  // A restart: the masks and offsets come back from the EEPROM.
  void restart();
  // Fills the reply to one class 0x88 command; false for a sub-command the camera lacks.
  bool answer(const Frame& cmd, Frame& reply);
};

// Registers a fresh mask store as the camera's class 0x88 and returns it.
std::shared_ptr<MaskSim> installMaskSim(Camera& cam);

}  // namespace camsim
