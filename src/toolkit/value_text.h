// Value text conversions: how every page shows camera values and reads typed ones back, so
// that a value looks the same everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace velnor::text {

std::string hex2(uint8_t v);                  // 0x0A -> "0A"
void hex2Into(uint8_t v, char* out);          // the same two characters, no terminator
std::string hex4(uint16_t v);                 // 0x00AB -> "00AB"
std::string dec3(uint8_t v);                  // 7 -> "007"
std::string grouped(uint64_t v);              // 1024 -> "1,024", as counts are shown to people
// Signed four-character decimal of a 16-bit value: 123 -> "0123", 0xFF85 -> "-123".
// Values four characters cannot hold (10000 and more, -1000 and less) are written in full
// ("12345", "-1001") rather than with a misleading digit.
std::string sdec4(uint16_t v);
std::string sdec4From32(uint32_t v);          // the same for a 32-bit value below 0x10000
// Signed four characters of a 32-bit value; values above 0x80000000 are negative.
std::string sdec4Long(uint32_t v);
// Eight decimal places; the first position takes the whole quotient by 10^7 from the extended
// alphabet (10 -> "-", 11 -> "A" ...). Values past "Z" (370,000,000 and more) show "########".
std::string dec8(uint32_t v);

int hexDigit(char c);                         // 0..15, -1 for a non-hex character
long hexValue(const std::string& t);          // any length; -1 on a bad character; 0 for ""
int hexByteValue(const std::string& t);       // low 8 bits of hexValue; -1 on a bad character
int hex2Value(const std::string& t);          // first two characters; -1 if either is bad
// "0123" -> 123, "-123" -> 0xFF85, "-000" -> 0x10000; 0 on a non-digit or a text shorter than 4.
int32_t sdec4Value(const std::string& t);
char digitFilter(const std::string& t, size_t pos);  // '0'..'9' or '-' stay, anything else ' '

uint16_t lowestSetBit(uint16_t mask);         // 0x0030 -> 0x0010, 0 -> 0
int dumpBufferFill(int n, uint8_t* buffer4096);  // 0 fills with 0xFF and gives 1024

}  // namespace velnor::text
