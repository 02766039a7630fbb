/*
 * Checks that the Qt scheduler runs toolkit timers and delayed posted work on the real event loop,
 * that a timer stopping itself fires once, and that destroying the owning form unregisters its
 * still running timer.
 */
#include <gtest/gtest.h>

#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "toolkit/control.h"

namespace {

TEST(QtScheduler, RunsTimersAndPostedWorkAndForgetsStoppedOrDestroyedTimers) {
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump(scheduler);
  auto form = std::make_unique<tk::Form>("F", "F", 10, 10, &scheduler);
  auto& repeating = form->add<tk::Timer>("Repeating", 5);
  auto& selfStopping = form->add<tk::Timer>("SelfStopping", 5);
  int ticks = 0, stopTicks = 0, posted = 0;
  repeating.onTimer = [&] { ++ticks; };
  selfStopping.onTimer = [&] {
    ++stopTicks;
    selfStopping.stop();
  };
  repeating.start();
  selfStopping.start();
  int64_t t0 = scheduler.nowMs();
  scheduler.post(30, [&] { ++posted; });
  EXPECT_TRUE(pump.waitFor(2000, [&] { return ticks >= 3 && posted == 1; }));
  // Three ticks of a 5 ms timer take at least 15 ms.
  EXPECT_GE(scheduler.nowMs() - t0, 15);
  EXPECT_EQ(stopTicks, 1);
  EXPECT_EQ(scheduler.runningTimers(), 1u);
  // A form destroyed with a running timer leaves nothing behind that could fire into it.
  form.reset();
  EXPECT_EQ(scheduler.runningTimers(), 0u);
  // Pumps 30 ms with a never-true condition, only so that a leftover timer or a second posted call
  // would have had time to run.
  pump.waitFor(30, [] { return false; });
  EXPECT_EQ(posted, 1);
}

}  // namespace
