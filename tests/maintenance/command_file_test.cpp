// The command file format: the bytes a dump writes, the line reader an upload uses (line
// endings, a last line without a line feed, a huge line that must not be held whole), and the
// check that refuses a file an upload would send only in part.
#include "maintenance/command_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace velnor::cmdfile;

namespace {

std::FILE* openBytes(const std::string& bytes) {
  return bytes.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

std::vector<std::string> readLines(const std::string& bytes, std::vector<uint64_t>* positions = nullptr) {
  std::FILE* f = openBytes(bytes);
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

// An upload ends at the first empty line and right after sending a reset line (class 8F, whatever
// its other bytes): a later line that is not empty would never go out, so the check names it and
// where the upload ends. Empty lines may follow either end.
TEST(CommandFile, ACheckedFileEndsAtItsFirstEmptyLineOrRightAfterItsResetLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string refusal;  // badLineText and the line shown; empty when the file passes
  };
  const std::string word = "9200101111\r\n", reset = "8F00000000\r\n";
  const Case cases[] = {
      {"a dump", word + reset, ""},
      {"empty lines after the reset line", word + reset + "\r\n\n\r\n", ""},
      {"no reset line", word + word, ""},
      {"a line after the reset line", word + reset + "9200112222\r\n",
       "Line 3 comes after the reset line 2, where an upload ends\n9200112222"},
      {"the reset class with other bytes, in lower case", "8f12345678\n" + word,
       "Line 2 comes after the reset line 1, where an upload ends\n9200101111"},
      {"two dumps joined", word + reset + word + reset,
       "Line 3 comes after the reset line 2, where an upload ends\n9200101111"},
      {"a line that is no frame after the reset line", reset + "rubbish",
       "Line 2 comes after the reset line 1, where an upload ends\nrubbish"},
      // The upload has ended at the reset line before it reaches the empty ones.
      {"empty lines between the reset line and the next line", word + reset + "\r\n\r\n" + word,
       "Line 5 comes after the reset line 2, where an upload ends\n9200101111"},
      {"a reset line after an empty line", word + "\r\n" + reset + word,
       "Line 3 comes after the empty line 2, where an upload stops\n8F00000000"},
  };
  for (const Case& c : cases) {
    std::FILE* f = openBytes(c.bytes);
    Check check = checkFile(f);
    std::fclose(f);
    ASSERT_NE(check.result, Check::Result::ReadError) << c.what;
    EXPECT_EQ(check.result == Check::Result::Ok ? "" : badLineText(check) + "\n" + check.shown, c.refusal) << c.what;
  }
}
