// A setting changed while the link waits for another answer: nothing is sent, the status bar says
// so, and once the link is free the page is read again, so the control shows the camera's value.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/busy_change.h"
#include "support/rig.h"

using testing_rig::Rig;

namespace {

std::string pageOf(tk::Control& c) {
  for (tk::Control* p = &c; p; p = p->parent()) {
    if (p->kind() == tk::Kind::TabPage) return p->caption();
  }
  return "";
}

// The colour bar's write: sub-command B1 of the options class.
bool sentColorBar(const std::vector<camsim::Frame>& frames) {
  return std::any_of(frames.begin(), frames.end(), [](const camsim::Frame& f) { return f[1] == 0xB1; });
}

}  // namespace

TEST(BusyChange, AChangeWhileTheLinkIsBusyIsNotSentAndThePageShowsTheCameraAgain) {
  Rig rig;
  rig.connect();
  auto& colorBar = rig.get<tk::RadioGroup>("ColorBar");
  rig.page(pageOf(colorBar));
  const int cameraValue = colorBar.itemIndex();
  // Another setting's write is answered late: the link is busy meanwhile.
  auto& blueBack = rig.get<tk::RadioGroup>("BlueBack");
  rig.cam.lateMs = 300;
  rig.cam.inject(camsim::Fault::LateReply);
  blueBack.userSelect(1 - blueBack.itemIndex());
  rig.clock.runDue();
  ASSERT_EQ(rig.mw->link->busy(), 1);
  rig.forget();
  colorBar.userSelect(1 - cameraValue);
  EXPECT_EQ(rig.mw->StatusBar1->note(), velnor::kNotSentBusy);
  rig.settle(3000);
  rig.clock.advance(100);
  rig.settle(3000);
  const auto sent = rig.take();
  EXPECT_FALSE(sentColorBar(sent)) << "the change went out after all";
  EXPECT_EQ(colorBar.itemIndex(), cameraValue) << "the control keeps a value the camera does not have";
  // A change while the link is free goes out, and the note goes.
  colorBar.userSelect(1 - cameraValue);
  rig.settle();
  EXPECT_TRUE(sentColorBar(rig.take()));
  EXPECT_EQ(rig.mw->StatusBar1->note(), "");
}

// The note of a change not sent goes with the next setting written, also one that a button sends
// (no control's change runs for it).
TEST(BusyChange, TheNoteGoesWithTheNextSettingWrittenWhateverSentIt) {
  Rig rig;
  rig.connect();
  rig.page("EASY");
  rig.mw->StatusBar1->setNote(velnor::kNotSentBusy);  // as a change refused a moment ago left it
  rig.page("EASY2");
  EXPECT_EQ(rig.mw->StatusBar1->note(), velnor::kNotSentBusy) << "a page's reads are no change";
  rig.page("EASY");
  rig.get<tk::Button>("IDset").userClick();
  rig.settle();
  EXPECT_EQ(rig.mw->StatusBar1->note(), "");
}
