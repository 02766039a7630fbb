// The camera's memories as the register commands see them: EEPROM 1 and 2 (1,024 words each),
// the DSP registers and their EEPROM copy (256 words each) and RAM 0xD000..0xEFFF.
#pragma once

#include <array>
#include <cstdint>

#include "camsim/frame.h"

namespace camsim {

struct Memories {
  std::array<uint16_t, 1024> eeprom1{};
  std::array<uint16_t, 1024> eeprom2{};
  std::array<uint16_t, 256> dsp{};
  std::array<uint16_t, 256> dspEeprom{};
  std::array<uint8_t, 0x2000> ram{};  // 0xD000..0xEFFF
  // A word address past an EEPROM's top is answered for the address it wraps to (with the
  // wrapped address in R1..R2), as a camera that decodes only the address lines it has does;
  // otherwise it is echoed as asked and answered FFFF.
  bool wrapAddresses = false;
  Memories();
};

// Answers the word commands 0x90..0x97 and 0x9B..0x9E from mem.
bool answerMemory(Memories& mem, const Frame& cmd, Frame& reply);

}  // namespace camsim
