#include <gtest/gtest.h>

#include <vector>

#include "camsim/sim_positions.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using testing_rig::Rig;

namespace {

// The test commands among everything sent (the lens test's answers start re-reads of "Len").
std::vector<Frame> testCommands(const std::vector<Frame>& sent) {
  std::vector<Frame> out;
  for (const Frame& f : sent) {
    bool zoom = f[0] == 0x83 && (f[1] == 0x80 || f[1] == 0x81);
    bool go = f[0] == 0x84 && f[1] == 0x82;
    if (zoom || go) out.push_back(f);
  }
  return out;
}

struct CycleRig {
  Rig rig;
  std::shared_ptr<camsim::PositionSim> cam = camsim::installPositionSim(rig.cam);
  CycleRig() { rig.connect(); }

  // On the page, with the interval item chosen, ticks the "Repeat" box.
  void start(const char* page, const char* repeat, const char* time, int item) {
    rig.page(page);
    rig.get<tk::RadioGroup>(time).userSelect(item);
    rig.get<tk::CheckBox>(repeat).userClick();
    rig.forget();
  }
  std::vector<Frame> run(int ms) {
    rig.clock.advance(ms);
    rig.settle();
    return testCommands(rig.take());
  }
};

const Frame kTele = frame(0x83, 0x81), kWide = frame(0x83, 0x80);
const Frame kPos1 = frame(0x84, 0x82, 1), kPos2 = frame(0x84, 0x82, 2);

}  // namespace

TEST(TestCycles, RepeatTestsAlternateAtTheChosenInterval) {
  struct Case {
    const char *page, *repeat, *time;
    Frame first, second;
  };
  for (const Case& c : {Case{"Len", "Lens_Repeat", "Lens_Repeat_Time", kTele, kWide},
                        Case{"Pos", "Pos_Repeat", "Pos_Repeat_time", kPos1, kPos2}}) {
    CycleRig r;
    r.start(c.page, c.repeat, c.time, 1);  // "2s"
    EXPECT_EQ(r.run(1500), std::vector<Frame>{}) << c.page;
    EXPECT_EQ(r.run(500), std::vector<Frame>{c.first}) << c.page;
    EXPECT_EQ(r.run(4000), (std::vector<Frame>{c.second, c.first})) << c.page;
    r.rig.get<tk::CheckBox>(c.repeat).userClick();  // cleared: the test stops
    EXPECT_EQ(r.run(10000), std::vector<Frame>{}) << c.page;
  }
}

TEST(TestCycles, PositionTestMovesTheCameraBetweenPositionsOneAndTwo) {
  CycleRig r;
  r.start("Pos", "Pos_Repeat", "Pos_Repeat_time", 0);
  r.run(1000);
  EXPECT_EQ(r.cam->loaded, 1);
  r.run(1000);
  EXPECT_EQ(r.cam->loaded, 2);
  EXPECT_EQ(r.rig.mw->link->busy(), 0);
}

TEST(TestCycles, IntervalItemsAndChangesLeaveTheRunningStateAlone) {
  CycleRig r;
  auto& timer = r.rig.get<tk::Timer>("Pos_TestTimer1");
  auto& time = r.rig.get<tk::RadioGroup>("Pos_Repeat_time");
  EXPECT_EQ(timer.interval(), 5000);
  EXPECT_EQ(time.itemIndex(), 4);
  for (auto [item, ms] : {std::pair{0, 1000}, {8, 9000}, {9, 10000}, {2, 3000}}) {
    time.userSelect(item);
    EXPECT_EQ(timer.interval(), ms) << item;
    EXPECT_FALSE(timer.running()) << item;
  }
  r.start("Pos", "Pos_Repeat", "Pos_Repeat_time", 2);
  time.userSelect(0);
  EXPECT_TRUE(timer.running());
  EXPECT_EQ(r.run(1000), std::vector<Frame>{kPos1});
}

// One phase flag serves both tests, and it turns on every tick, sent or not.
TEST(TestCycles, PhaseIsSharedAndTurnsEvenWhenATickFindsTheLinkBusy) {
  CycleRig r;
  r.start("Len", "Lens_Repeat", "Lens_Repeat_Time", 0);
  EXPECT_EQ(r.run(1000), std::vector<Frame>{kTele});
  r.rig.get<tk::CheckBox>("Lens_Repeat").userClick();

  // The position test goes on from where the lens test left the phase.
  r.start("Pos", "Pos_Repeat", "Pos_Repeat_time", 0);
  EXPECT_EQ(r.run(1000), std::vector<Frame>{kPos2});

  // An answer 1.5 s late keeps the link busy over the next tick (run waits for it): that tick
  // sends nothing, and the one after repeats the position before it.
  r.rig.cam.lateMs = 1500;
  r.rig.cam.inject(camsim::Fault::LateReply);
  EXPECT_EQ(r.run(1000), std::vector<Frame>{kPos1});
  EXPECT_EQ(r.run(1000), std::vector<Frame>{kPos1});
  EXPECT_EQ(r.run(1000), std::vector<Frame>{kPos2});
}

TEST(TestCycles, LeavingThePageEndsTheTestAtItsNextTick) {
  struct Case {
    const char *page, *repeat, *time, *timer;
  };
  for (const Case& c : {Case{"Len", "Lens_Repeat", "Lens_Repeat_Time", "Lens_TestTimer1"},
                        Case{"Pos", "Pos_Repeat", "Pos_Repeat_time", "Pos_TestTimer1"}}) {
    CycleRig r;
    r.start(c.page, c.repeat, c.time, 0);
    r.rig.page("EASY");
    EXPECT_TRUE(r.rig.get<tk::CheckBox>(c.repeat).checked()) << c.page;
    EXPECT_EQ(r.run(1000), std::vector<Frame>{}) << c.page;
    EXPECT_FALSE(r.rig.get<tk::CheckBox>(c.repeat).checked()) << c.page;
    EXPECT_FALSE(r.rig.get<tk::Timer>(c.timer).running()) << c.page;
    r.rig.page(c.page);  // coming back does not restart it
    EXPECT_EQ(r.run(5000), std::vector<Frame>{}) << c.page;
  }
}
