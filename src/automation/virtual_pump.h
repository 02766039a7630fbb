// The pump on virtual time, for scripts whose every port is simulated and for tests: pending
// work runs at once, and waiting jumps from one due entry of the clock to the next.
#pragma once

#include "automation/pump.h"

namespace tk {
class VirtualClock;
}

namespace velnor::automation {

class VirtualPump : public Pump {
 public:
  explicit VirtualPump(tk::VirtualClock& clock) : clock_(clock) {}
  int64_t nowMs() override;
  void processPending() override;
  // Advances to each next due entry in turn (never past the limit), checking until() after each.
  bool waitFor(int64_t ms, const std::function<bool()>& until) override;
  static constexpr int64_t kLineHorizonMs = 100;

 private:
  tk::VirtualClock& clock_;
};

}  // namespace velnor::automation
