#include <gtest/gtest.h>

#include "lens_support.h"

using namespace lens_testing;

namespace {
std::vector<Frame> directs(const std::vector<Frame>& sent) { return only(sent, 0x83, {0x8B, 0x8C}); }
}  // namespace

TEST(LensEntry, TypedPositionGoesOutOnceWhenItsFourthCharacterCompletesIt) {
  LensRig r;
  r.show("Len");
  // The last sent zoom starts at 0, so 0000 sends nothing at all.
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomStep", "0000"); })), std::vector<Frame>{});

  r.show("EASY");
  auto& dir = r.get<tk::Edit>("ZoomDir");
  dir.userClear();
  for (char c : std::string("010")) dir.userType(c);
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});
  EXPECT_EQ(directs(r.act([&] { dir.userType('0'); })), std::vector<Frame>{lensFrame(0x8B, 0x00, 0x64)});
  // The same value again sends nothing, on this page or through the Len page's twin.
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomDir", "0100"); })), std::vector<Frame>{});
  r.show("Len");
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomStep", "0100"); })), std::vector<Frame>{});
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomStep", "0101"); })), std::vector<Frame>{lensFrame(0x8B, 0x00, 0x65)});
  // Focus keeps its own last value; a negative text and "-000" (position 0) work alike.
  EXPECT_EQ(directs(r.act([&] { r.retype("FocusStep", "-012"); })), std::vector<Frame>{lensFrame(0x8C, 0xFF, 0xF4)});
  EXPECT_EQ(directs(r.act([&] { r.retype("FocusStep", "-000"); })), std::vector<Frame>{lensFrame(0x8C, 0x00, 0x00)});
  EXPECT_EQ(directs(r.act([&] { r.retype("FocusStep", "0000"); })), std::vector<Frame>{});
  // A text with other characters is marked and not sent: read as 0 it would drive the lens to
  // the wide end.
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomStep", "12a4"); })), std::vector<Frame>{});
  EXPECT_TRUE(r.get<tk::Edit>("ZoomStep").invalid());
}

// Enter completes a shorter position with leading zeros, as the tool writes positions, and the
// padded text goes out by the same rule as a fourth typed character. A text the camera cannot
// take is marked from the keystroke that made it so, and Enter sends nothing for it.
TEST(LensEntry, EnterPadsAShorterPositionAndWhatCannotBeSentIsMarked) {
  struct Case {
    const char* edit;
    const char* typed;
    bool markedAtOnce;
    const char* shownAfterEnter;
    std::vector<Frame> sentOnEnter;
  };
  const Case cases[] = {
      {"ZoomDir", "150", false, "0150", {lensFrame(0x8B, 0x00, 0x96)}},
      {"ZoomStep", "7", false, "0007", {lensFrame(0x8B, 0x00, 0x07)}},
      {"FocusDir", "-12", false, "-012", {lensFrame(0x8C, 0xFF, 0xF4)}},
      {"FocusStep", "42", false, "0042", {lensFrame(0x8C, 0x00, 0x2A)}},
      // A zoom position below the wide end, a slip, a lone sign, nothing typed.
      {"ZoomDir", "-12", true, "-12", {}},
      {"ZoomDir", "1x", true, "1x", {}},
      {"FocusDir", "1-2", true, "1-2", {}},
      {"FocusDir", "-", false, "-", {}},
      {"ZoomDir", "", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " \"" + c.typed + "\"");
    LensRig r;
    r.show(std::string(c.edit).find("Step") != std::string::npos ? "Len" : "EASY");
    auto& e = r.get<tk::Edit>(c.edit);
    EXPECT_EQ(directs(r.act([&] { r.retype(c.edit, c.typed); })), std::vector<Frame>{});
    EXPECT_EQ(e.invalid(), c.markedAtOnce);
    EXPECT_EQ(directs(r.act([&] { e.userEnter(); })), c.sentOnEnter);
    EXPECT_EQ(e.text(), c.shownAfterEnter);
  }
}

TEST(LensEntry, EnterSendsTheZoomFrameForThreeDigitsAndNothingMoreAfterFour) {
  LensRig r;
  r.show("EASY");
  auto& dir = r.get<tk::Edit>("ZoomDir");
  r.retype("ZoomDir", "150");
  // 0x83 0x8B, position 150 = 0x0096, camera ID 0, and the checksum that makes the sum 0.
  EXPECT_EQ(directs(r.act([&] { dir.userEnter(); })), (std::vector<Frame>{{0x83, 0x8B, 0x00, 0x96, 0x00, 0x00, 0x5C}}));
  EXPECT_EQ(r.get<tk::Edit>("CurrentZoom").text(), "0150") << "the camera's answer shows the position";

  // Four typed characters go out with the fourth; Enter afterwards sends nothing more.
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomDir", "0200"); })), std::vector<Frame>{lensFrame(0x8B, 0x00, 0xC8)});
  EXPECT_EQ(directs(r.act([&] { dir.userEnter(); })), std::vector<Frame>{});
  EXPECT_EQ(dir.text(), "0200");
}

TEST(LensEntry, EntryDroppedWhileBusyCanBeSentLater) {
  LensRig r;
  r.show("EASY");
  r.nextReplyLate(1000);
  r.get<tk::Button>("OnePushAF").userClick();
  r.retype("ZoomDir", "0200");
  EXPECT_EQ(directs(r.rig.take()), std::vector<Frame>{});
  r.rig.clock.advance(1500);
  r.rig.settle();
  EXPECT_EQ(directs(r.act([&] { r.retype("ZoomDir", "0200"); })), std::vector<Frame>{lensFrame(0x8B, 0x00, 0xC8)});
}

// The spin buttons rewrite the direct edit, whose change event sends; they stop at their limits.
TEST(LensEntry, SpinButtonsStepWithinTheirLimits) {
  struct Step {
    const char* edit;
    const char* start;
    bool up;
    const char* shown;
    std::vector<Frame> sent;
  };
  const Step steps[] = {
      {"ZoomDir", "0100", true, "0101", {lensFrame(0x8B, 0x00, 0x65)}},
      {"ZoomDir", "0100", false, "0099", {lensFrame(0x8B, 0x00, 0x63)}},
      {"ZoomDir", "9999", true, "9999", {}},
      {"ZoomDir", "0000", false, "0000", {}},
      {"FocusDir", "-009", false, "-010", {lensFrame(0x8C, 0xFF, 0xF6)}},
      {"FocusDir", "-010", false, "-010", {}},
      {"FocusDir", "0019", true, "0020", {lensFrame(0x8C, 0x00, 0x14)}},
      {"FocusDir", "0020", true, "0020", {}},
  };
  for (const Step& s : steps) {
    LensRig r(false);
    r.cam->zoomMax = 20000;
    r.cam->focusMin = -10;
    r.cam->focusMax = 20;
    r.rig.connect();
    r.show("EASY");
    // The limits as the focus limit decoders show them.
    r.get<tk::Edit>("FocusStepMin").setText("-010");
    r.get<tk::Edit>("FocusStepMax").setText("0020");
    r.retype(s.edit, s.start);
    r.rig.settle();
    auto& spin = r.get<tk::SpinButton>(std::string(s.edit) == "ZoomDir" ? "ZoomSpinButton" : "FocusSpinButton");
    auto sent = directs(r.act([&] { s.up ? spin.userUp() : spin.userDown(); }));
    EXPECT_EQ(r.get<tk::Edit>(s.edit).text(), s.shown) << s.edit << " " << s.start << (s.up ? " up" : " down");
    EXPECT_EQ(sent, s.sent) << s.edit << " " << s.start << (s.up ? " up" : " down");
  }
}

// Positions of 10000 and more are shown in five digits; a five-digit text is never sent as it
// stands, and the spin buttons bring it back to what four characters can send.
TEST(LensEntry, FiveDigitPositionsShowInFullAndSpinBackIntoRange) {
  LensRig r(false);
  r.cam->zoomMax = 20000;
  r.cam->zoom = 12345;
  r.cam->focusMax = 30000;
  r.cam->focus = 9999;
  r.rig.connect();
  r.show("Len");
  for (const char* e : {"ZoomStep", "CurrentZoom", "ZoomDir"}) EXPECT_EQ(r.get<tk::Edit>(e).text(), "12345") << e;

  r.show("EASY");
  r.get<tk::Edit>("FocusStepMax").setText(velnor::lens_text::positionText(30000));
  auto& zoomSpin = r.get<tk::SpinButton>("ZoomSpinButton");
  EXPECT_EQ(directs(r.act([&] { zoomSpin.userUp(); })), std::vector<Frame>{});
  EXPECT_EQ(r.get<tk::Edit>("ZoomDir").text(), "12345");
  EXPECT_EQ(directs(r.act([&] { zoomSpin.userDown(); })), std::vector<Frame>{lensFrame(0x8B, 0x27, 0x0F)});
  EXPECT_EQ(r.get<tk::Edit>("ZoomDir").text(), "9999");

  auto& focusSpin = r.get<tk::SpinButton>("FocusSpinButton");
  EXPECT_EQ(directs(r.act([&] { focusSpin.userUp(); })), std::vector<Frame>{});
  EXPECT_EQ(r.get<tk::Edit>("FocusDir").text(), "9999");
}

TEST(LensEntry, PositionTextsAndTheirValues) {
  using velnor::lens_text::positionOf;
  using velnor::lens_text::positionText;
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0000"}, {123, "0123"}, {9999, "9999"}, {10000, "10000"}, {32767, "32767"}, {0xFFF6, "-010"}, {0x8000, "-32768"}};
  for (auto [v, t] : cases) EXPECT_EQ(positionText(v), t) << v;
  EXPECT_EQ(positionOf("12345"), 12345);
  EXPECT_EQ(positionOf("-010"), -10);
  EXPECT_EQ(positionOf("0123"), 123);
  EXPECT_EQ(positionOf("12"), 0);
}

TEST(LensEntry, FocusLimitDecodersShowTheCamerasRange) {
  LensRig r;
  auto& lens = r.lens();
  auto& link = *r.rig.mw->link;
  const uint8_t minReply[] = {0x83, 0x09, 0xFF, 0xF6, 0, 0, 0};
  const uint8_t maxReply[] = {0x83, 0x0A, 0x30, 0x39, 0, 0, 0};
  std::copy(std::begin(minReply), std::end(minReply), link.buf + 7);
  lens.FocusMinSet();
  std::copy(std::begin(maxReply), std::end(maxReply), link.buf + 7);
  lens.FocusMaxSet();
  EXPECT_EQ(r.get<tk::Edit>("FocusStepMin").text(), "-010");
  EXPECT_EQ(r.get<tk::Edit>("FocusStepMax").text(), "12345");
}
