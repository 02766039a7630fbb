// The simulated camera's position presets (command class 0x84): 64 stored positions with a
// zoom and a focus value each, the position number display, the alarm position, the position
// last gone to, and the power-on position with its on/off switch.
//
// Reply layouts (R2..R5; a write is answered with the layout of the read of its group):
//   0x00 / 0x83 display     R3 = display on/off
//   0x01 / 0x85 alarm       R3 = alarm position (0 = none)
//   0x02 / 0x82 go to       R2 = position last gone to (0 = none yet)
//   0x10 / 0x8D / 0x8F      R2 = power-on position when switched on, else 0; R3 = its number
//                           (0x8D with 0 switches it off; with 1..64 sets the number and
//                           switches it on; 0x8F switches it off or on and keeps the number)
//   0x03 / 0x80 / 0x90      R2 = position, R3:R4 = its stored zoom
//   0x04 / 0x81             R2 = position, R3:R4 = its stored focus
//   0x05, 0x06              R2 = position last gone to, R3:R4 = the lens's zoom / focus now
//   0x11..0x16              R2 = position (0 for 0x14..0x16), nothing else
// A position number outside 1..64 where one is needed is answered with an error reply, and
// changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

struct LensNow {
  uint16_t zoom = 0, focus = 0;
};

class PositionSim {
 public:
  struct Preset {
    uint16_t zoom = 0, focus = 0;
  };
  std::array<Preset, 64> presets{};  // position n is presets[n - 1]
  uint8_t display = 0;
  uint8_t alarm = 1;
  uint8_t loaded = 0;
  bool powerOn = false;
  uint8_t powerOnNumber = 1;

  // Where the lens is. On its own the store keeps this itself (a "go to" moves it); joined to a
  // lens simulation, these ask it and move it instead.
  LensNow lens;
  std::function<LensNow()> readLens;
  std::function<void(LensNow)> moveLens;

  // Fills the reply to one class 0x84 command; false for a sub-command the camera lacks.
  bool answer(const Frame& cmd, Frame& reply);

 private:
  LensNow lensNow() const { return readLens ? readLens() : lens; }
};

// Registers a fresh store as the camera's class 0x84 and returns it (tests and the lens
// simulation reach it there).
std::shared_ptr<PositionSim> installPositionSim(Camera& cam);

}  // namespace camsim
