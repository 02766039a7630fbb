#include "automation/virtual_pump.h"

#include "toolkit/virtual_clock.h"

namespace velnor::automation {

int64_t VirtualPump::nowMs() { return clock_.nowMs(); }

void VirtualPump::processPending() {
  clock_.runDue();
  // Bytes already on the line arrive within milliseconds: let that line time pass (timers due
  // meanwhile fire in order), but only for a short stretch, so an endless monitor loop cannot
  // hold the script and a late reply stays on its way.
  const int64_t horizon = clock_.nowMs() + kLineHorizonMs;
  for (;;) {
    int64_t next = clock_.nextPostedDue();
    if (next < 0 || next > horizon) break;
    clock_.advance(next - clock_.nowMs());
  }
}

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
