// Lets scripts wait on the Qt event loop: replies from real ports and Qt timers run while a
// script command waits.
#pragma once

#include "automation/pump.h"

namespace tk {
class Scheduler;
}

namespace velnor::qt {

class QtPump : public automation::Pump {
 public:
  explicit QtPump(tk::Scheduler& scheduler, int pollMs = 2) : scheduler_(scheduler), pollMs_(pollMs) {}
  int64_t nowMs() override;
  void processPending() override;
  bool waitFor(int64_t ms, const std::function<bool()>& until) override;

 private:
  tk::Scheduler& scheduler_;
  int pollMs_;
};

}  // namespace velnor::qt
