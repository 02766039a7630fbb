// Typed text and camera words through the value text conversions: parsing any text must not
// crash or read past it, and every word the tool shows must read back as the same word.
//
// Input: the first two bytes are a camera word; the rest is text as a user might type it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolkit/value_text.h"

using namespace velnor::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint16_t word = static_cast<uint16_t>(data[0] << 8 | data[1]);
  std::string typed(reinterpret_cast<const char*>(data + 2), size - 2);

  // What is shown reads back unchanged.
  if (hexValue(hex4(word)) != word) abort();
  if (hexByteValue(hex2(static_cast<uint8_t>(word))) != (word & 0xFF)) abort();
  if (hex2Value(hex2(static_cast<uint8_t>(word >> 8))) != (word >> 8)) abort();
  std::string s = sdec4(word);
  int16_t signedWord = static_cast<int16_t>(word);
  if (s.size() == 4 && signedWord > -1000 && signedWord < 10000) {
    if (static_cast<uint16_t>(sdec4Value(s)) != word) abort();
  }
  (void)dec8(static_cast<uint32_t>(word) * 6151u);
  (void)sdec4Long(static_cast<uint32_t>(word) << 16 | word);

  // Anything typed parses to a value or to the refusal value, never more than its digits allow.
  long v = hexValue(typed);
  if (v < -1) abort();
  if (v >= 0 && typed.size() <= 4 && v > 0xFFFF) abort();
  int b = hexByteValue(typed);
  if (b < -1 || b > 0xFF) abort();
  int two = hex2Value(typed);
  if (two < -1 || two > 0xFF) abort();
  int32_t d = sdec4Value(typed);
  if (d < 0 || d > 0x10000) abort();
  for (size_t i = 0; i <= typed.size() + 1; ++i) {
    char c = digitFilter(typed, i);
    if (c != ' ' && c != '-' && (c < '0' || c > '9')) abort();
  }
  (void)lowestSetBit(word);
  return 0;
}
