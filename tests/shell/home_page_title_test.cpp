// The camera title: the character code table both ways, the write of all twenty positions and
// the read that fills the title edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/home_page_support.h"

using home_rig::Frame;
using home_rig::HomeRig;
using home_rig::titleReads;
using testing_rig::frame;
namespace code = velnor::title_code;

namespace {

TEST(TitleCode, EveryCharacterHasItsCodeAndEveryCodeReadsBack) {
  struct Run {
    char first, last;
    uint16_t code;
  };
  const std::vector<Run> coded = {
      {'0', '9', 0x0000}, {'A', 'Z', 0x000A}, {'a', 'z', 0x010A}, {' ', ' ', 0x00FD}, {'!', '!', 0x004F},
      {'"', '"', 0x0073}, {'#', '#', 0x0081}, {'$', '$', 0x007D}, {'%', '%', 0x0080}, {'&', '&', 0x0082},
      {'\'', '\'', 0x0072}, {'(', '(', 0x0060}, {')', ')', 0x0061}, {'*', '*', 0x0065}, {'+', '+', 0x0068},
      {',', ',', 0x0074}, {'-', '-', 0x0069}, {'.', '.', 0x0075}, {'/', '/', 0x0029}, {':', ':', 0x007B},
      {';', ';', 0x007A}, {'<', '<', 0x0059}, {'=', '=', 0x006A}, {'>', '>', 0x0058}, {'?', '?', 0x0050},
      {'@', '@', 0x0049}, {'[', '[', 0x0062}, {']', ']', 0x0063}, {'^', '^', 0x0192}, {'`', '`', 0x0191},
      {'{', '{', 0x006C}, {'|', '|', 0x0190}, {'}', '}', 0x0053}, {'~', '~', 0x0077},
  };
  std::vector<int> expected(256, 0x00FD);  // no code: sent as a blank
  for (const Run& r : coded) {
    for (int c = r.first; c <= r.last; ++c) expected[static_cast<size_t>(c)] = r.code + (c - r.first);
  }
  for (int c = 0; c < 256; ++c) {
    const uint16_t sent = code::codeOf(static_cast<uint8_t>(c));
    EXPECT_EQ(sent, expected[static_cast<size_t>(c)]) << "character " << c;
    // Read back: the character itself, or a blank for one the camera cannot show.
    const char back = expected[static_cast<size_t>(c)] == 0x00FD ? ' ' : static_cast<char>(c);
    EXPECT_EQ(code::charOf(sent), back) << "character " << c;
  }
  // Codes that belong to no character read as blanks.
  for (uint16_t unknown : {0x0024, 0x00FE, 0x0124, 0x0193, 0xFFFF}) EXPECT_EQ(code::charOf(unknown), ' ') << unknown;
}

TEST(Title, SetWritesAllTwentyPositionsWithBlanksForWhatTheCameraCannotShow) {
  HomeRig r;
  r.connected();
  r.get<tk::Edit>("CName").userEditText("A_\\b");
  EXPECT_TRUE(r.get<tk::Edit>("CName").invalid()) << "marked before anything is written";
  r.get<tk::Button>("SetTitle").userClick();
  EXPECT_EQ(r.value("SetTitle.enabled"), "0") << "disabled while the write runs";
  r.rig.settle();

  std::vector<Frame> expected = {frame(0x80, 0x80, 1, 0x00, 0x0A), frame(0x80, 0x80, 2, 0x00, 0xFD),
                                 frame(0x80, 0x80, 3, 0x00, 0xFD), frame(0x80, 0x80, 4, 0x01, 0x0B)};
  for (uint8_t i = 5; i <= 20; ++i) expected.push_back(frame(0x80, 0x80, i, 0x00, 0xFD));
  EXPECT_EQ(r.rig.take(), expected);
  EXPECT_EQ(r.value("SetTitle.enabled"), "1");
  EXPECT_EQ(r.link().busy(), 0);
  // The edit shows at once what the camera now holds, without a read.
  EXPECT_EQ(r.value("CName"), "A  b" + std::string(16, ' '));
  EXPECT_FALSE(r.get<tk::Edit>("CName").invalid());

  // Read back with the page: the unmapped characters came back as blanks.
  r.rig.page("Col");
  r.rig.page("EASY");
  EXPECT_EQ(r.value("CName"), "A  b" + std::string(16, ' '));
}

// Enter writes the title as "Set" does. What goes out is the text as it was at Enter, even when
// a person types on while the twenty positions are written, and that is what the edit shows.
TEST(Title, EnterWritesTheTextAsItWasAndTheEditShowsWhatTheCameraHolds) {
  HomeRig r;
  r.connected();
  auto& name = r.get<tk::Edit>("CName");
  name.userClear();
  for (char c : std::string("Gate")) name.userType(c);
  EXPECT_FALSE(name.invalid());
  name.userType('_');
  EXPECT_TRUE(name.invalid()) << "marked from the keystroke on";
  name.userType('2');

  const auto sent = r.act([&] {
    name.userEnter();
    name.userType('X');  // while position 1 is on its way
    name.userEnter();    // "Set" is disabled: nothing starts
  });
  std::vector<Frame> expected = {frame(0x80, 0x80, 1, 0x00, 0x10), frame(0x80, 0x80, 2, 0x01, 0x0A),
                                 frame(0x80, 0x80, 3, 0x01, 0x1D), frame(0x80, 0x80, 4, 0x01, 0x0E),
                                 frame(0x80, 0x80, 5, 0x00, 0xFD), frame(0x80, 0x80, 6, 0x00, 0x02)};
  for (uint8_t i = 7; i <= 20; ++i) expected.push_back(frame(0x80, 0x80, i, 0x00, 0xFD));
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(name.text(), "Gate 2" + std::string(14, ' '));
  EXPECT_FALSE(name.invalid());

  // A read of the page finds the same title.
  r.rig.page("Col");
  r.rig.page("EASY");
  EXPECT_EQ(name.text(), "Gate 2" + std::string(14, ' '));
}

TEST(Title, ReadDecodesEachPositionAndAlwaysGivesTwentyCharacters) {
  HomeRig r;
  r.title->setText("");
  r.title->codes[0] = 0x010A;  // "a"
  r.title->codes[1] = 0xFFFF;  // belongs to no character
  r.title->codes[2] = 0x0191;  // "`"
  r.title->codes[19] = 0x0029;  // "/"
  r.rig.connect();
  const std::string title = r.value("CName");
  EXPECT_EQ(title.size(), 20u);
  EXPECT_EQ(title, "a `" + std::string(16, ' ') + "/");
}

TEST(Title, AnErrorReplyStopsTheWriteAndTheNextTitleReadFreesSet) {
  HomeRig r;
  r.connected();
  r.get<tk::Edit>("CName").userEditText("XY");
  r.rig.cam.inject(camsim::Fault::ErrorReply);  // the answer to position 1
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("SetTitle").userClick(); }), std::vector<Frame>{frame(0x80, 0x80, 1, 0, 0x21)});
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_EQ(r.value("SetTitle.enabled"), "0");

  r.rig.page("Col");
  EXPECT_EQ(r.act([&] { r.rig.page("EASY"); }).size(), 57u);
  EXPECT_EQ(r.value("SetTitle.enabled"), "1");
}

}  // namespace
