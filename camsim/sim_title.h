// The simulated camera's title (command class 0x80): twenty character codes the camera shows
// on screen, with the title's display switch and its position.
//
// Reply layouts (R2..R4):
//   0x00 (C2 = position 1..20)  R2 = position, R3:R4 = the code stored there
//   0x80 (C2 = position, C3:C4 = code)  stores the code; answered like 0x00
//   0x01 / 0x81 / 0x82          R2 = display on/off, R3 = position (0 up, 1 down); 0x81 and
//                               0x82 write C2 into the display and the position
// A title position outside 1..20 is answered with an error reply and changes nothing. Codes
// are stored as they come, so a code that belongs to no character reads back as written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "camsim/camera.h"

namespace camsim {

class TitleSim {
 public:
  static constexpr int kLength = 20;
  TitleSim();

  std::array<uint16_t, kLength> codes{};  // position n is codes[n - 1]
  uint8_t display = 1;
  uint8_t position = 0;

  // Stores a title of digits, upper-case letters and blanks, padded with blanks.
  void setText(const std::string& text);

  bool answer(const Frame& cmd, Frame& reply);
};

// Registers a fresh title as the camera's class 0x80 and returns it.
std::shared_ptr<TitleSim> installTitleSim(Camera& cam);

}  // namespace camsim
