/*
 * Checks velnor::text helpers that turn numbers into fixed-width hex, decimal and grouped text,
 * and that parse such text back. The parsers are checked on bad input as well as good.
 */
#include <gtest/gtest.h>

#include <utility>

#include "toolkit/value_text.h"

using namespace velnor::text;

TEST(ValueText, Outputs) {
  EXPECT_EQ(hex2(0x0A), "0A");
  EXPECT_EQ(hex2(0xFF), "FF");
  EXPECT_EQ(hex4(0x00AB), "00AB");
  EXPECT_EQ(dec3(7), "007");
  EXPECT_EQ(dec3(255), "255");
  for (auto [v, s] : {std::pair<uint64_t, const char*>{0, "0"}, {999, "999"}, {1000, "1,000"}, {12288, "12,288"},
                      {1234567, "1,234,567"}}) {
    EXPECT_EQ(grouped(v), s) << v;
  }
  // These are raw 16-bit words read as two's complement, so 0xFF85 is 65413 − 65536 = −123.
  struct {
    uint16_t v;
    const char* s;
  } sdec[] = {{123, "0123"}, {0xFF85, "-123"}, {0xFC17, "-1001"}, {0, "0000"}, {9999, "9999"},
              // Four characters cannot hold these: written in full rather than with a wrong digit.
              {10000, "10000"}, {32767, "32767"}, {0x8000, "-32768"}};
  for (auto& c : sdec) EXPECT_EQ(sdec4(c.v), c.s) << c.v;
  EXPECT_EQ(sdec4Long(0x80000000u), "2147483648");  // the sign threshold itself counts as positive
}

TEST(ValueText, LongAndEightCharacterForms) {
  EXPECT_EQ(sdec4Long(1234), "1234");
  EXPECT_EQ(sdec4Long(0xFFFFFF85u), "-123");
  EXPECT_EQ(dec8(1234), "00001234");
  // The leading character carries the count of ten-millions from 10 upward: 10 gives '-', 11 gives
  // 'A' and 36 gives 'Z'. A count of 37 or more fills all eight places with '#'.
  EXPECT_EQ(dec8(100000000u), "-0000000");
  EXPECT_EQ(dec8(110000000u), "A0000000");
  EXPECT_EQ(dec8(369999999u), "Z9999999");
  EXPECT_EQ(dec8(370000000u), "########");
  EXPECT_EQ(dec8(0xFFFFFFFFu), "########");
}

TEST(ValueText, Inputs) {
  EXPECT_EQ(hexValue("1a"), 26);
  EXPECT_EQ(hexValue(""), 0);
  EXPECT_EQ(hexValue("1G"), -1);
  EXPECT_EQ(hexByteValue("1FF"), 0xFF);
  EXPECT_EQ(hexByteValue("x"), -1);
  EXPECT_EQ(hex2Value("7F"), 127);
  EXPECT_EQ(hex2Value("7Z"), -1);
  EXPECT_EQ(hex2Value("7"), -1);
  EXPECT_EQ(sdec4Value("0123"), 123);
  EXPECT_EQ(sdec4Value("-123"), 0xFF85);
  // "-000" gives 65536 − 0 = 0x10000, which is outside 16 bits, while "-123" gives 65536 − 123 =
  // 0xFF85.
  EXPECT_EQ(sdec4Value("-000"), 0x10000);
  EXPECT_EQ(sdec4Value("12a4"), 0);
  EXPECT_EQ(sdec4Value("12"), 0);
  EXPECT_EQ(digitFilter("7", 0), '7');
  EXPECT_EQ(digitFilter("-", 0), '-');
  EXPECT_EQ(digitFilter("A", 0), ' ');
  EXPECT_EQ(digitFilter("A", 5), ' ');
  EXPECT_EQ(lowestSetBit(0x0030), 0x0010);
  EXPECT_EQ(lowestSetBit(0), 0);
  uint8_t buf[4096] = {};
  // A nonzero count comes back unchanged. Zero yields 1024 and writes 0xFF as far as buf[4095], so
  // the buffer needs 4096 bytes.
  EXPECT_EQ(dumpBufferFill(7, buf), 7);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(dumpBufferFill(0, buf), 1024);
  EXPECT_EQ(buf[4095], 0xFF);
}
