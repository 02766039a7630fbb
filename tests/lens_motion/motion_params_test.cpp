/*
 * Tests the "MDP" motion parameter page against the simulated camera's motion parameters. Showing
 * the page runs a read chain of two single reads, five level-pair reads numbered 0 to 4, and a
 * class 0x89 read that ends it. The pair answers fill ten threshold up-downs, each shown as 256
 * minus its reply byte. A send button writes one value back as a byte, while the up-downs
 * themselves send nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_motion_params.h"
#include "lens_motion/motion_params.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using testing_rig::Rig;

namespace {

// The simulator is installed before connect so it answers from the first frame on, and forget()
// drops the connect traffic so take() returns only what a test causes.
struct MdpRig : Rig {
  std::shared_ptr<camsim::MotionSim> sim;
  velnor::MotionParams* mdp;
  MdpRig() {
    sim = camsim::installMotionSim(cam);
    mdp = mw->modules.find<velnor::MotionParams>();
    connect();
    forget();
  }
};

}  // namespace

TEST(MotionParams, PageChainReadsEightValuesAndEndsWithTheLineSettings) {
  MdpRig rig;
  rig.sim->interval = 300;
  rig.sim->intervalFix = 7;
  // The level bytes 0x10 to 0x19 should show as 240 down to 231.
  for (size_t l = 0; l < 10; ++l) rig.sim->levelByte[l] = static_cast<uint8_t>(0x10 + l);
  rig.page("MDP");
  EXPECT_EQ(rig.take(), (std::vector<Frame>{frame(0x85, 0x14), frame(0x85, 0x23), frame(0x85, 0x15, 0),
                                            frame(0x85, 0x15, 1), frame(0x85, 0x15, 2), frame(0x85, 0x15, 3),
                                            frame(0x85, 0x15, 4), frame(0x89, 0x11)}));
  EXPECT_EQ(rig.mdp->mot_t_itUD->position(), 300);
  EXPECT_EQ(rig.mdp->mot_t_itf->text(), "7");
  for (int l = 0; l < 10; ++l) EXPECT_EQ(rig.mdp->mot_t_lUD[static_cast<size_t>(l)]->position(), 256 - (0x10 + l));
  EXPECT_EQ(rig.get<tk::RadioGroup>("C_baud_rate").itemIndex(), 2);
  // The 0x89 read ends the chain, and the link is left free.
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

TEST(MotionParams, APairNumberBeyondTheLastEndsWithTheLineSettingsAndShowsNothing) {
  MdpRig rig;
  // A camera that answers the first pair read as pair 7.
  rig.sim->rows.insert(rig.sim->rows.begin(), {0x15, [](camsim::MotionSim&, const Frame&, Frame& r) {
                                                 r[2] = 7;
                                                 r[3] = r[4] = 0x80;
                                                 return true;
                                               }});
  rig.page("MDP");
  EXPECT_EQ(rig.take(),
            (std::vector<Frame>{frame(0x85, 0x14), frame(0x85, 0x23), frame(0x85, 0x15, 0), frame(0x89, 0x11)}));
  // The 0x80 bytes would have shown as 128, so every up-down still at 255 shows that the reply was
  // ignored.
  for (auto* ud : rig.mdp->mot_t_lUD) EXPECT_EQ(ud->position(), 255);
}

TEST(MotionParams, SendButtons) {
  struct Case {
    const char* button;
    std::function<void(velnor::MotionParams&)> set;
    Frame sent;
  };
  // A level send is 0xA0, the level number, 256 minus the position, then 0x01: 255 gives 0x01, 1
  // gives 0xFF and 128 gives 0x80. The interval 300 goes out as 0x01 0x2C.
  const Case cases[] = {
      {"mot_t_l0_s", [](auto&) {}, frame(0x85, 0xA0, 0x00, 0x01, 0x01)},  // "MIN" at 255
      {"mot_t_l9_s", [](auto& p) { p.mot_t_lUD[9]->setPosition(1); }, frame(0x85, 0xA0, 0x09, 0xFF, 0x01)},
      {"mot_t_l4_s", [](auto& p) { p.mot_t_lUD[4]->setPosition(128); }, frame(0x85, 0xA0, 0x04, 0x80, 0x01)},
      {"mot_t_l7_s", [](auto& p) { p.mot_t_lUD[7]->userUp(); }, frame(0x85, 0xA0, 0x07, 0xFF, 0x01)},  // wraps to 1
      {"mot_t_it_s", [](auto& p) { p.mot_t_itUD->setPosition(300); }, frame(0x85, 0x9F, 0x01, 0x2C, 0x01)},
      {"mot_t_itf_s", [](auto& p) { p.mot_t_itfUD->userDown(); }, frame(0x85, 0x9B, 0x01, 0x2C, 0x01)},  // wraps to 300
  };
  // A single rig serves every case, and each case touches only the up-down whose button it clicks.
  MdpRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    c.set(*rig.mdp);
    EXPECT_TRUE(rig.take().empty());  // the up-downs send nothing themselves
    rig.get<tk::Button>(c.button).userClick();
    rig.settle();
    EXPECT_EQ(rig.take(), (std::vector<Frame>{c.sent}));
  }
}

// What a reply byte shows, and that "send" writes the same byte back.
TEST(MotionParams, ThresholdsShowAsTwoHundredFiftySixMinusTheByteAndRoundTrip) {
  struct Case {
    uint8_t byte;
    const char* shown;
  };
  // 0x00 shows as 256, above the up-down's range, and send still writes 256 - 256 = 0, so the byte
  // comes back unchanged.
  const Case cases[] = {{0x01, "255"}, {0xFF, "1"}, {0x80, "128"}, {0xC8, "56"}, {0x00, "256"}};
  MdpRig rig;
  for (size_t l = 0; l < std::size(cases); ++l) rig.sim->levelByte[l] = cases[l].byte;
  rig.page("MDP");
  rig.forget();
  for (size_t l = 0; l < std::size(cases); ++l) {
    SCOPED_TRACE(cases[l].shown);
    EXPECT_EQ(rig.mdp->mot_t_l[l]->text(), cases[l].shown);
    rig.mdp->mot_t_l_s[l]->userClick();
    rig.settle();
    EXPECT_EQ(rig.take(), (std::vector<Frame>{frame(0x85, 0xA0, static_cast<uint8_t>(l), cases[l].byte, 0x01)}));
  }
  // 256 sits above the up-down's top: the up arrow wraps round to 1.
  rig.mdp->mot_t_lUD[4]->userUp();
  EXPECT_EQ(rig.mdp->mot_t_l[4]->text(), "1");
  // A read of 256 and then of 255 shows each in turn.
  rig.page("EASY");
  rig.page("MDP");
  EXPECT_EQ(rig.mdp->mot_t_l[4]->text(), "256");
  rig.sim->levelByte[4] = 0x01;
  rig.page("EASY");
  rig.page("MDP");
  EXPECT_EQ(rig.mdp->mot_t_l[4]->text(), "255");
}
