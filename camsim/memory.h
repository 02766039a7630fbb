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

// A word whose answer to a read of `readClass` at `address` holds bytes of the read's own echo in
// its data (the class, the address), or repeats its neighbour, so that a rotation of the answer
// can echo the command and different reads get the same data: what a reply parser that looked
// for frames inside noise would be fooled by.
uint16_t collidingWord(uint8_t readClass, uint16_t address);
// EEPROM 1 and 2 and the DSP EEPROM filled with such words.
void fillColliding(Memories& mem);

// Answers the word commands 0x90..0x97 and 0x9B..0x9E from mem.
bool answerMemory(Memories& mem, const Frame& cmd, Frame& reply);

}  // namespace camsim
