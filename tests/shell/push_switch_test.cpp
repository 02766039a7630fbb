// The push-switch keys and the "Push SW" function: the key frames, and the camera's menu state
// shown from the key's answer on the home page only.
#include <gtest/gtest.h>

#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

TEST(PushSwitch, KeyAnswerShowsTheMenuStateOnTheHomePage) {
  OptionsRig r;
  r.rig.connect();
  r.rig.forget();
  r.rig.mw->SW_Push(0x01);  // "Enter" opens the camera's menu
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x89, 0x80, 0x01)});
  EXPECT_EQ(r.value("C_Menu"), "ON");
  EXPECT_EQ(r.value("SW_Menu"), "ON");
  EXPECT_EQ(r.value("C_SW"), "OSD Key");
  EXPECT_EQ(r.link().busy(), 0);

  r.rig.page("Col");
  r.rig.forget();
  r.rig.mw->SW_Push(0x00);  // "Pre" closes it; another page does not show the answer
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x89, 0x80, 0x00)});
  EXPECT_EQ(r.rig.cam.lastKey, 0x00);
  EXPECT_EQ(r.value("C_Menu"), "ON");
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(PushSwitch, KeysWhileBusySendNothing) {
  OptionsRig r;
  r.rig.connect();
  r.rig.forget();
  r.link().setBusyFlag(1);
  r.rig.mw->SW_Push(0x03);
  EXPECT_TRUE(r.rig.take().empty());
}

// The function is read back with the freeze block; the home page shows it without echoing.
TEST(PushSwitch, FunctionWrittenThenReadBack) {
  OptionsRig r;
  r.rig.connect();
  r.rig.forget();
  r.get<tk::RadioGroup>("PushSW").userSelect(1);
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x86, 0xC0, 0x01)});
  EXPECT_EQ(r.optionsCam->s.pushSw, 1);
  r.quietly([&] { r.get<tk::RadioGroup>("PushSW").setItemIndex(0); });
  r.rig.page("Oth");
  EXPECT_EQ(r.value("PushSW"), "1");
}

}  // namespace
