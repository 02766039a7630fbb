#include "automation/virtual_pump.h"

#include "shell/toolkit/virtual_clock.h"

namespace velnor::automation {

int64_t VirtualPump::nowMs() { return clock_.nowMs(); }

void VirtualPump::processPending() { clock_.runDue(); }

bool VirtualPump::waitFor(int64_t ms, const std::function<bool()>& until) {
  const int64_t limit = clock_.nowMs() + (ms > 0 ? ms : 0);
  processPending();
  if (until()) return true;
  while (clock_.nowMs() < limit) {
    int64_t next = clock_.nextDue();
    int64_t to = next < 0 || next > limit ? limit : next;
    // advance() runs everything due up to `to`, including what that work posts for then.
    clock_.advance(to > clock_.nowMs() ? to - clock_.nowMs() : 0);
    if (until()) return true;
  }
  return until();
}

}  // namespace velnor::automation
