#include "camsim/memory.h"

#include <cstddef>

namespace camsim {

Memories::Memories() {
  eeprom1[0x3FF] = 0x0100;  // firmware version word
}

namespace {
uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }

// EEPROM style: C1 address high, C2 address low, C3 C4 data; the reply carries the address in
// R1 R2 and the word in R3 R4.
template <std::size_t N>
void eepromWord(std::array<uint16_t, N>& m, const Frame& cmd, Frame& reply, bool write, bool wrap) {
  constexpr uint16_t top = static_cast<uint16_t>(N - 1);
  uint16_t addr = static_cast<uint16_t>((cmd[1] << 8) | cmd[2]);
  if (wrap) addr &= top;
  reply[1] = static_cast<uint8_t>(wrap ? addr >> 8 : cmd[1]);
  reply[2] = static_cast<uint8_t>(wrap ? addr & 0xFF : cmd[2]);
  if (addr > top) {
    reply[3] = reply[4] = 0xFF;
    return;
  }
  if (write) m[addr] = static_cast<uint16_t>((cmd[3] << 8) | cmd[4]);
  reply[3] = hi(m[addr]);
  reply[4] = lo(m[addr]);
}
}  // namespace

uint16_t collidingWord(uint8_t readClass, uint16_t address) {
  switch (address % 4) {
    case 0: return static_cast<uint16_t>(readClass << 8 | hi(address));              // the echo starts in R3
    case 1: return static_cast<uint16_t>((address & 0xFF) << 8 | readClass);         // the class in R4
    case 2: return static_cast<uint16_t>(readClass << 8 | readClass);                // the class twice
    default: return collidingWord(readClass, static_cast<uint16_t>(address - 1));   // its neighbour's data
  }
}

void fillColliding(Memories& mem) {
  for (uint16_t a = 0; a < mem.eeprom1.size(); ++a) mem.eeprom1[a] = collidingWord(0x90, a);
  for (uint16_t a = 0; a < mem.eeprom2.size(); ++a) mem.eeprom2[a] = collidingWord(0x9B, a);
  for (uint16_t a = 0; a < mem.dspEeprom.size(); ++a) mem.dspEeprom[a] = collidingWord(0x9D, a);
}

bool answerMemory(Memories& mem, const Frame& cmd, Frame& reply) {
  switch (cmd[0]) {
    case 0x90:
    case 0x91:
    case 0x92:
    case 0x93:
      eepromWord(mem.eeprom1, cmd, reply, cmd[0] >= 0x92, mem.wrapAddresses);
      return true;
    case 0x9B:
    case 0x9C:
      eepromWord(mem.eeprom2, cmd, reply, cmd[0] == 0x9C, mem.wrapAddresses);
      return true;
    case 0x9D:
    case 0x9E:
      eepromWord(mem.dspEeprom, cmd, reply, cmd[0] == 0x9E, mem.wrapAddresses);
      return true;
    case 0x94:
    case 0x95:
    case 0x96:
    case 0x97: {
      // DSP registers: C1 register, C2 C3 value; "EEPROM Write" (0x97) also keeps the copy.
      uint8_t reg = cmd[1];
      if (cmd[0] >= 0x96) {
        mem.dsp[reg] = static_cast<uint16_t>((cmd[2] << 8) | cmd[3]);
        if (cmd[0] == 0x97) mem.dspEeprom[reg] = mem.dsp[reg];
      }
      reply[1] = reg;
      reply[2] = hi(mem.dsp[reg]);
      reply[3] = lo(mem.dsp[reg]);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace camsim
