#include "automation/virtual_pump.h"

#include <gtest/gtest.h>

#include "toolkit/virtual_clock.h"

TEST(VirtualPump, WaitsFromOneDueEntryToTheNextAndNeverPastTheLimit) {
  tk::VirtualClock clock;
  velnor::automation::VirtualPump pump(clock);
  std::vector<int64_t> ran;
  clock.post(0, [&] { ran.push_back(clock.nowMs()); });
  clock.post(300, [&] { ran.push_back(clock.nowMs()); });
  clock.post(700, [&] { ran.push_back(clock.nowMs()); });
  clock.post(5000, [&] { ran.push_back(clock.nowMs()); });

  pump.processPending();
  EXPECT_EQ(ran, (std::vector<int64_t>{0}));
  // Stops at the first entry after which the condition holds.
  EXPECT_TRUE(pump.waitFor(1000, [&] { return ran.size() == 2; }));
  EXPECT_EQ(pump.nowMs(), 300);
  // Runs out its time without passing the limit or running what lies beyond it.
  EXPECT_FALSE(pump.waitFor(1000, [] { return false; }));
  EXPECT_EQ(pump.nowMs(), 1300);
  EXPECT_EQ(ran, (std::vector<int64_t>{0, 300, 700}));
  // A condition already true costs no time.
  EXPECT_TRUE(pump.waitFor(1000, [] { return true; }));
  EXPECT_EQ(pump.nowMs(), 1300);
}
