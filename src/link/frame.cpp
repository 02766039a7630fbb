/*
 * Helpers for seven-byte frames: a checksum byte, a check that all seven bytes sum to zero modulo
 * 256, and a hex text.
 */
#include "link/frame.h"

#include "toolkit/value_text.h"

namespace velnor {

uint8_t frameChecksum(const uint8_t* bytes, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes[i];
  // A sum of 0x1F4 has low byte 0xF4, which gives 0x0C; a low byte of zero gives 0.
  return static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
}

bool frameSumIsZero(const uint8_t* f) {
  unsigned sum = 0;
  for (int i = 0; i < 7; ++i) sum += f[i];
  return (sum & 0xFF) == 0;
}

std::string frameHex(const uint8_t* f) {
  std::string s;
  s.reserve(17);
  for (int i = 0; i < 7; ++i) {
    s += text::hex2(f[i]);
    if (i == 1 || i == 3 || i == 5) s += ' ';
  }
  return s;
}

}  // namespace velnor
