// A scheduler on virtual milliseconds: nothing runs until the clock is advanced, so the probe
// timeline and every timer can be tested without sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "toolkit/scheduler.h"

namespace tk {

class VirtualClock : public Scheduler {
 public:
  int64_t nowMs() const override { return now_; }
  void startTimer(Timer& t) override;
  void stopTimer(Timer& t) override;
  void post(int delayMs, std::function<void()> fn) override;

  // Runs everything due up to now (including work that due work posts for now).
  void runDue();
  // Moves time forward by ms, running everything that falls due on the way, in order.
  void advance(int64_t ms);
  // Time of the next pending entry, or -1 when nothing is pending.
  int64_t nextDue() const;
  // Time of the next piece of posted work (not a timer tick), or -1.
  int64_t nextPostedDue() const;
  bool hasWorkDueNow() const;

 private:
  struct Entry {
    Timer* timer = nullptr;
    uint64_t generation = 0;
    std::function<void()> fn;
  };
  bool runOne(int64_t limit);
  int64_t now_ = 0;
  uint64_t seq_ = 0;
  std::multimap<std::pair<int64_t, uint64_t>, Entry> queue_;
};

}  // namespace tk
