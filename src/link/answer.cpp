#include "link/answer.h"

#include "link/frame.h"

namespace velnor {
namespace {

// Class and sub-command of the reads and writes that step through an index in C2, which the
// answer carries in R2; the chain goes on from R2. A camera that numbers further than the tool
// asked is dealt with by the chains; an index below the one asked is an earlier step's answer.
struct Stepping {
  uint8_t c0, c1;
};
constexpr Stepping kStepping[] = {
    {0x80, 0x00}, {0x80, 0x80},  // title character by position
    {0x81, 0x72},                // light quantities by index
    {0x85, 0x15},                // motion parameter pairs
    {0x85, 0x20}, {0x85, 0x21},  // motion data cells
    {0x88, 0x01}, {0x88, 0x02},  // mask positions by mask
};

// EEPROM 1, EEPROM 2 and the DSP EEPROM: the word address in C1..C2, echoed in R1..R2.
bool isEepromClass(uint8_t c0) { return (c0 >= 0x90 && c0 <= 0x93) || (c0 >= 0x9B && c0 <= 0x9E); }

bool isStepping(uint8_t c0, uint8_t c1) {
  for (const Stepping& e : kStepping) {
    if (e.c0 == c0 && e.c1 == c1) return true;
  }
  return false;
}

}  // namespace

bool answersCommand(const uint8_t* c, const uint8_t* r) {
  if ((r[0] & 0x9F) != c[0]) return false;
  if (isErrorReply(r[0]) || c[0] == kRamRead) return true;
  if (r[1] != c[1]) return false;
  if (isEepromClass(c[0])) return r[2] == c[2];
  return !isStepping(c[0], c[1]) || r[2] >= c[2];
}

}  // namespace velnor
