/*
 * Turns camera values into the fixed-width text the pages show, and parses typed text back into
 * numbers. Formatters index small digit tables with arithmetic per position. The signed forms read
 * the top half of the range as two's-complement negatives and hand values too wide for four
 * characters to std::to_string. Parsers signal bad input with -1, or with 0 for sdec4Value, and
 * never throw.
 */
#include "toolkit/value_text.h"

#include <cstring>

namespace velnor::text {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kDec[] = "0123456789-";
constexpr char kExt[] = "0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Callers keep v below 10000, so each position indexes a decimal digit: 123 gives "0123".
std::string fourDigits(uint32_t v) {
  std::string s(4, '0');
  s[0] = kDec[v / 1000];
  s[1] = kDec[(v / 100) % 10];
  s[2] = kDec[(v / 10) % 10];
  s[3] = kDec[v % 10];
  return s;
}

std::string negative(uint32_t magnitude) {
  // Three digits cannot hold -1000 and below; those are written in full ("-1001") rather than
  // as the misleading "-001".
  if (magnitude >= 1000) return "-" + std::to_string(magnitude);
  // Here magnitude is 1 to 999: 123 gives "-123" and 7 gives "-007".
  uint32_t m = magnitude;
  std::string s = "-";
  s += kDec[m / 100];
  s += kDec[(m / 10) % 10];
  s += kDec[m % 10];
  return s;
}
}  // namespace

std::string hex2(uint8_t v) {
  char b[2];
  hex2Into(v, b);
  return std::string(b, 2);
}

void hex2Into(uint8_t v, char* out) {
  out[0] = kHex[v >> 4];
  out[1] = kHex[v & 0x0F];
}

std::string hex4(uint16_t v) { return hex2(static_cast<uint8_t>(v >> 8)) + hex2(static_cast<uint8_t>(v & 0xFF)); }

// A comma goes before each digit whose distance from the end is a multiple of three: "1234567" has
// 7 digits, so commas go before i=1 and i=4, giving "1,234,567".
std::string grouped(uint64_t v) {
  std::string digits = std::to_string(v);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string dec3(uint8_t v) {
  std::string s(3, '0');
  s[0] = kDec[v / 100];
  s[1] = kDec[(v / 10) % 10];
  s[2] = kDec[v % 10];
  return s;
}

std::string sdec4(uint16_t v) { return sdec4From32(v); }

std::string sdec4From32(uint32_t v) {
  v &= 0xFFFF;
  // A set top bit means negative: 0xFF85 gives magnitude 0x10000-0xFF85 = 123, so "-123"; 0x8000
  // gives "-32768".
  if (v >= 0x8000) return negative(0x10000 - v);
  if (v >= 10000) return std::to_string(v);
  return fourDigits(v);
}

std::string sdec4Long(uint32_t v) {
  // 0x80000000 itself is not above the bound, so it prints as 2147483648; 0xFFFFFF85 gives
  // magnitude 123 and so "-123".
  if (v > 0x80000000u) return negative(static_cast<uint32_t>(0x100000000ull - v));
  if (v >= 10000) return std::to_string(v);
  return fourDigits(v);
}

std::string dec8(uint32_t v) {
  uint32_t lead = v / 10000000u;
  // kExt holds 37 symbols, so lead 0 to 36 can be shown; 123456789 has lead 12 ('B') and rest
  // 3456789, giving "B3456789".
  if (lead >= sizeof(kExt) - 1) return "########";
  std::string s(8, '0');
  s[0] = kExt[lead];
  uint32_t rest = v % 10000000u;
  uint32_t div = 1000000u;
  for (int i = 1; i < 8; ++i, div /= 10) s[static_cast<size_t>(i)] = kExt[(rest / div) % 10];
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

long hexValue(const std::string& t) {
  unsigned long v = 0;
  for (char c : t) {
    int d = hexDigit(c);
    if (d < 0) return -1;
    v = (v << 4) | static_cast<unsigned long>(d);
    // Only the last eight hex digits survive: "123456789" yields 0x23456789.
    v &= 0xFFFFFFFFul;  // a long paste must not overflow
  }
  return static_cast<long>(v);
}

int hexByteValue(const std::string& t) {
  long v = hexValue(t);
  return v < 0 ? -1 : static_cast<int>(v & 0xFF);
}

int hex2Value(const std::string& t) {
  // Characters past the second are ignored: "0A9" gives 10.
  if (t.size() < 2) return -1;
  int hi = hexDigit(t[0]), lo = hexDigit(t[1]);
  if (hi < 0 || lo < 0) return -1;
  return hi * 16 + lo;
}

int32_t sdec4Value(const std::string& t) {
  if (t.size() < 4) return 0;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
  if (t[0] == '-') {
    int a = digit(t[1]), b = digit(t[2]), c = digit(t[3]);
    if (a < 0 || b < 0 || c < 0) return 0;
    // A leading '-' takes exactly three digits and maps back to the 16-bit form sdec4 prints, so
    // "-123" gives 0xFF85; both paths ignore anything past the fourth character.
    return 0x10000 - (a * 100 + b * 10 + c);
  }
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    int d = digit(t[static_cast<size_t>(i)]);
    if (d < 0) return 0;
    v = v * 10 + d;
  }
  return v;
}

char digitFilter(const std::string& t, size_t pos) {
  if (pos >= t.size()) return ' ';
  char c = t[pos];
  return (c >= '0' && c <= '9') || c == '-' ? c : ' ';
}

uint16_t lowestSetBit(uint16_t mask) { return static_cast<uint16_t>(mask & (~mask + 1u)); }

// A non-zero n passes through untouched; only zero writes the buffer, which must hold 4096 bytes.
int dumpBufferFill(int n, uint8_t* buffer4096) {
  if (n != 0) return n;
  std::memset(buffer4096, 0xFF, 4096);
  return 1024;
}

}  // namespace velnor::text
