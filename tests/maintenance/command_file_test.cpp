// The command file format: the bytes a dump writes, and the line reader an upload uses (line
// endings, a last line without a line feed, a huge line that must not be held whole).
#include "maintenance/command_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace velnor::cmdfile;

namespace {

std::vector<std::string> readLines(const std::string& bytes, std::vector<uint64_t>* positions = nullptr) {
  std::FILE* f = bytes.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  LineReader reader(f);
  std::vector<std::string> out;
  std::string line;
  while (reader.next(line) == LineReader::Got::Line) {
    out.push_back(line + (reader.truncated() ? "~" : ""));
    if (positions) positions->push_back(reader.position());
  }
  std::fclose(f);
  return out;
}

}  // namespace

TEST(CommandFile, ADumpFileHasOneTwelveByteLinePerWordAndTheResetLine) {
  std::vector<int32_t> words(3, -1);
  words[1] = 0x5A0F;
  EXPECT_EQ(dumpFile(0x92, words.data(), 3), "920000FFFF\r\n9200015A0F\r\n920002FFFF\r\n8F00000000\r\n");
}

TEST(CommandFile, LinesEndAtLineFeedsWithOrWithoutCarriageReturns) {
  std::vector<uint64_t> positions;
  EXPECT_EQ(readLines("ab\r\ncd\n\r\n\nx\ry\nlast", &positions), (std::vector<std::string>{"ab", "cd", "", "", "x\ry", "last"}));
  EXPECT_EQ(positions, (std::vector<uint64_t>{4, 7, 9, 10, 14, 18}));
  EXPECT_TRUE(readLines("").empty());
  std::string huge(1 << 20, '7');
  EXPECT_EQ(readLines(huge + "\nnext\n"), (std::vector<std::string>{std::string(LineReader::kKeptChars, '7') + "~", "next"}));
}

TEST(CommandFile, AFrameNeedsTenLeadingHexDigits) {
  EXPECT_EQ(frameOf("92003f1A2b"), (Frame5{0x92, 0x00, 0x3F, 0x1A, 0x2B}));
  EXPECT_EQ(frameOf("8F00000000FFFF"), (Frame5{0x8F, 0, 0, 0, 0}));
  for (const char* bad : {"", "920010005", "92001000G5", " 9200100055", "92-0100055"}) EXPECT_FALSE(frameOf(bad)) << bad;
}
