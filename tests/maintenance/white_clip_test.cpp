// "White Clip" and "Burst Level": one write a second after a slider drag ends, one write a
// second after the first of a run of clicks, the clip steps, and the spin buttons' ends.
#include <gtest/gtest.h>

#include "tool_support.h"

using namespace tool_testing;

namespace {

void slide(ToolRig& r, int position) { r.get<tk::TrackBar>("WCLIPBar").userSlide(position); }

}  // namespace

TEST(WhiteClip, ADragIsWrittenOnceASecondAfterItsLastMove) {
  ToolRig r;  // the camera's high byte of the register is 02
  EXPECT_TRUE(r.act([&] { slide(r, 3); }).empty());
  EXPECT_EQ(r.value("WCLIP"), "CC");
  EXPECT_TRUE(r.wait(400).empty());
  slide(r, 5);
  EXPECT_TRUE(r.wait(400).empty());
  slide(r, 15);
  EXPECT_TRUE(r.wait(990).empty());
  EXPECT_EQ(r.wait(10), Frames{frame(0x97, 0x34, 0x02, 0xFC)});
  EXPECT_EQ(r.session().toolSubMode, 0);
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0x34], 0x02FC);
  EXPECT_TRUE(r.wait(3000).empty());
}

TEST(WhiteClip, SliderPositionsGiveSeventeenClipLevels) {
  const std::pair<int, uint8_t> steps[] = {{0, 0xC0}, {1, 0xC4}, {8, 0xE0}, {15, 0xFC}, {16, 0xFF}};
  for (auto [position, level] : steps) {
    ToolRig r;
    slide(r, position);
    EXPECT_EQ(r.wait(1000), Frames{frame(0x97, 0x34, 0x02, level)}) << position;
    EXPECT_EQ(r.value("WCLIPBar"), std::to_string(position));
  }
}

// Moved while the link is busy, the slider writes nothing, not even later: the page is read
// again once the link is free.
TEST(WhiteClip, AMoveWhileBusyIsNotWritten) {
  ToolRig r;
  r.link().setBusyFlag(1);
  slide(r, 2);
  EXPECT_FALSE(r.get<tk::Timer>("WCLIPTimer").running());
  r.link().setBusyFlag(0);
  for (const auto& f : r.wait(2000)) EXPECT_NE(f, frame(0x97, 0x34, 0x02, 0xC8));
}

TEST(WhiteClip, BurstIsWrittenASecondAfterTheFirstClickWithTheLevelsShownThen) {
  ToolRig r;  // B-Y 8A, R-Y 76
  auto& hi = r.get<tk::SpinButton>("burst_level_h_spin");
  auto& lo = r.get<tk::SpinButton>("burst_level_l_spin");
  EXPECT_TRUE(r.act([&] { hi.userUp(); }).empty());
  EXPECT_TRUE(r.wait(600).empty());
  lo.userDown();
  EXPECT_TRUE(r.wait(390).empty());
  EXPECT_EQ(r.wait(10), Frames{frame(0x97, 0x38, 0x8B, 0x75)});
  // A click after the write starts a new pause.
  EXPECT_TRUE(r.act([&] { lo.userDown(); }).empty());
  EXPECT_TRUE(r.wait(990).empty());
  EXPECT_EQ(r.wait(10), Frames{frame(0x97, 0x38, 0x8B, 0x74)});
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0x38], 0x8B74);
}

TEST(WhiteClip, BurstSpinButtonsStopAtTheEndsOfAByte) {
  struct Case {
    const char* edit;
    const char* spin;
    int dir;
    const char* from;
    const char* to;
  } cases[] = {
      {"burst_level_hi", "burst_level_h_spin", +1, "FF", "FF"}, {"burst_level_lo", "burst_level_l_spin", -1, "00", "00"},
      {"burst_level_hi", "burst_level_h_spin", -1, "FF", "FE"}, {"burst_level_lo", "burst_level_l_spin", +1, "0F", "10"},
      {"burst_level_lo", "burst_level_l_spin", +1, "", "01"},
  };
  for (const Case& c : cases) {
    ToolRig r;
    r.get<tk::Edit>(c.edit).setText(c.from);
    auto& spin = r.get<tk::SpinButton>(c.spin);
    c.dir > 0 ? spin.userUp() : spin.userDown();
    EXPECT_EQ(r.value(c.edit), c.to) << c.edit << " " << c.from;
  }
}

// The page's reads cut short before register 0x34 (an error reply to the first read): the high
// byte was never seen, so the slider reads the register first, then writes the level the user
// chose with the camera's high byte; the rest of the page's reads do not follow.
TEST(WhiteClip, ASliderMoveBeforeTheRegisterWasReadReadsItThenWritesTheMove) {
  ToolRig r(false);
  r.rig.cam.mem.dsp[0x34] = 0x07E0;
  r.rig.cam.mem.dspEeprom[0x34] = 0x07E0;
  r.rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  r.act([&] { r.rig.page("Tool"); });
  EXPECT_FALSE(r.module<velnor::WhiteClip>().whiteClipHighKnown);
  slide(r, 16);
  EXPECT_EQ(r.wait(1000), (Frames{frame(0x94, 0x34), frame(0x97, 0x34, 0x07, 0xFF)}));
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0x34], 0x07FF);
  EXPECT_EQ(r.value("WCLIP") + r.value("WCLIPBar"), "FF16");
  // Once known, the high byte goes with every later move at once.
  slide(r, 0);
  EXPECT_EQ(r.wait(1000), Frames{frame(0x97, 0x34, 0x07, 0xC0)});
}
