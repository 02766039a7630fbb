// Typed words go out once, when their last character is typed: the six IR thresholds and the
// phase offset.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

struct TypedWord {
  const char* page;
  const char* edit;
  std::function<Frame(uint16_t)> sends;
};

const std::vector<TypedWord>& typedWords() {
  static const std::vector<TypedWord> rows = {
      {"Col", "IR_MIN_RPBY", [](uint16_t v) { return frame(0x93, 0x00, 0xE0, v >> 8, v & 0xFF); }},
      {"Col", "IR_MAX_B_PER_Y", [](uint16_t v) { return frame(0x93, 0x00, 0xE5, v >> 8, v & 0xFF); }},
      {"Oth", "PhOFFSET", [](uint16_t v) { return frame(0x86, 0x87, v >> 8, v & 0xFF); }},
  };
  return rows;
}

// The word's page shown and its edit emptied, ready for typing.
tk::Edit& emptied(OptionsRig& r, const TypedWord& w) {
  r.showPage(w.page);
  auto& e = r.get<tk::Edit>(w.edit);
  e.userClear();
  return e;
}

std::vector<Frame> typeText(OptionsRig& r, tk::Edit& e, const std::string& text) {
  for (char c : text) e.userType(c);
  r.rig.settle();
  return r.rig.take();
}

TEST(TypedWords, SentOnceWhenTheFourthCharacterIsTyped) {
  for (const TypedWord& w : typedWords()) {
    SCOPED_TRACE(w.edit);
    OptionsRig r;
    tk::Edit& e = emptied(r, w);
    EXPECT_TRUE(typeText(r, e, "C0f").empty());
    EXPECT_EQ(typeText(r, e, "e"), std::vector<Frame>{w.sends(0xC0FE)});
    EXPECT_FALSE(e.userType('1')) << "the edit is full";
    // Deleting and retyping sends again; the edit keeps what was typed.
    e.userClear();
    EXPECT_EQ(typeText(r, e, "0042"), std::vector<Frame>{w.sends(0x0042)});
    EXPECT_EQ(e.text(), "0042");
  }
}

// A typing slip never reaches the camera: a word with a character that is not a hex digit is
// not sent (it would otherwise go out as 0xFFFF).
TEST(TypedWords, ANonHexCharacterSendsNothing) {
  for (const TypedWord& w : typedWords()) {
    SCOPED_TRACE(w.edit);
    OptionsRig r;
    tk::Edit& e = emptied(r, w);
    EXPECT_TRUE(typeText(r, e, "00G").empty());
    EXPECT_TRUE(e.invalid()) << "marked from the slip on, before the word is complete";
    EXPECT_TRUE(typeText(r, e, "0").empty());
    EXPECT_TRUE(e.invalid());
  }
}

// Enter completes a shorter word with leading zeros and sends it; a word with a slip stays as
// typed, marked, and sends nothing.
TEST(TypedWords, EnterSendsAShorterWordPaddedAndNothingForASlip) {
  for (const TypedWord& w : typedWords()) {
    SCOPED_TRACE(w.edit);
    OptionsRig r;
    tk::Edit& e = emptied(r, w);
    EXPECT_TRUE(typeText(r, e, "C0").empty());
    EXPECT_TRUE(e.userEnter());
    r.rig.settle();
    EXPECT_EQ(r.rig.take(), std::vector<Frame>{w.sends(0x00C0)});
    EXPECT_EQ(e.text(), "00C0");

    e.userClear();
    typeText(r, e, "1x");
    EXPECT_TRUE(e.invalid());
    e.userEnter();
    r.rig.settle();
    EXPECT_TRUE(r.rig.take().empty());
    EXPECT_EQ(e.text(), "1x");
  }
}

TEST(TypedWords, ALastCharacterTypedWhileBusyIsLost) {
  for (const TypedWord& w : typedWords()) {
    SCOPED_TRACE(w.edit);
    OptionsRig r;
    tk::Edit& e = emptied(r, w);
    typeText(r, e, "123");
    r.link().setBusyFlag(1);
    e.userType('4');
    r.link().setBusyFlag(0);
    r.rig.settle();
    EXPECT_TRUE(r.rig.take().empty());
  }
}

}  // namespace
