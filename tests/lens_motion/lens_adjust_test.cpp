// "LENS ADJUST" and "IRIS ADJUST" on the "Tool" page: the adjust run as frames on virtual
// time, the iris adjustment switch and the bias with its reversed spin button.
#include <gtest/gtest.h>

#include "maintenance/tool_support.h"

using namespace tool_testing;

TEST(LensAdjust, GoRunsTheThreeStepsWithATwoSecondPauseAfterTheFirst) {
  ToolRig r;
  auto& pause = r.get<tk::Timer>("LensADJTimer");
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("LAGo2").userClick(); }), (Frames{frame(0x83, 0x86, 0x00), frame(0x83, 0xA1)}));
  EXPECT_EQ(r.session().toolSubMode, 1);
  EXPECT_TRUE(pause.running());
  EXPECT_TRUE(r.wait(1990).empty());
  EXPECT_EQ(r.wait(10), (Frames{frame(0x83, 0xA2), frame(0x83, 0xA3)}));
  EXPECT_FALSE(pause.running());
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_TRUE(r.wait(5000).empty());
}

TEST(LensAdjust, AnErrorReplyStopsTheRun) {
  ToolRig r;
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("LAGo2").userClick(); }), Frames{frame(0x83, 0x86, 0x00)});
  EXPECT_FALSE(r.get<tk::Timer>("LensADJTimer").running());
  EXPECT_EQ(r.link().busy(), 0);
}

// The pause ends while something else is outstanding: step 2 is not sent and the run ends.
TEST(LensAdjust, APauseEndingOnABusyLinkEndsTheRun) {
  ToolRig r;
  r.act([&] { r.get<tk::Button>("LAGo2").userClick(); });
  r.link().setBusyFlag(1);
  EXPECT_TRUE(r.wait(2000).empty());
  EXPECT_FALSE(r.get<tk::Timer>("LensADJTimer").running());
}

TEST(LensAdjust, IrisAdjustmentSetAndExit) {
  ToolRig r;
  r.session().toolSubMode = 5;
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("IAset").userClick(); }), Frames{frame(0x81, 0xC0, 0x00)});
  EXPECT_EQ(r.session().toolSubMode, 0);
  r.session().toolSubMode = 5;
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("IAexit").userClick(); }), Frames{frame(0x81, 0xC0, 0x01)});
  EXPECT_EQ(r.session().toolSubMode, 0);
}

TEST(LensAdjust, BiasIsSentWhenItsSecondHexDigitIsTyped) {
  ToolRig r;
  auto& bias = r.get<tk::Edit>("IAdata");
  r.act([&] { bias.userClear(); });
  r.session().toolSubMode = 3;
  EXPECT_TRUE(r.act([&] { bias.userType('4'); }).empty());
  EXPECT_EQ(r.session().toolSubMode, 3);
  EXPECT_EQ(r.act([&] { bias.userType('b'); }), Frames{frame(0x83, 0xA4, 0x4B)});
  EXPECT_EQ(r.session().toolSubMode, 0);
  // The camera keeps it: the next page entry shows it.
  r.rig.page("EASY");
  r.rig.page("Tool");
  EXPECT_EQ(r.value("IAdata"), "4B");
  // A typing slip is not sent.
  EXPECT_TRUE(r.retype("IAdata", "G1").empty());
}

// Down raises the bias and up lowers it; both stop at the ends of the byte.
TEST(LensAdjust, BiasSpinButtonIsReversedAndStopsAtTheEnds) {
  struct Case {
    const char* from;
    bool down;
    const char* to;
    Frames sent;
  } cases[] = {
      {"0F", true, "10", {frame(0x83, 0xA4, 0x10)}},
      {"10", false, "0F", {frame(0x83, 0xA4, 0x0F)}},
      {"FF", true, "FF", {}},
      {"00", false, "00", {}},
      {"0", true, "01", {frame(0x83, 0xA4, 0x01)}},
      {"G", false, "FE", {frame(0x83, 0xA4, 0xFE)}},
  };
  for (const Case& c : cases) {
    ToolRig r;
    r.get<tk::Edit>("IAdata").setText(c.from);
    r.rig.settle();
    auto& spin = r.get<tk::SpinButton>("IASpinButton");
    EXPECT_EQ(r.act([&] { c.down ? spin.userDown() : spin.userUp(); }), c.sent) << c.from;
    EXPECT_EQ(r.value("IAdata"), c.to) << c.from;
  }
}
