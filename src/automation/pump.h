// How the script runner lets the tool work between commands and lets time pass: on the
// virtual clock when every port is simulated, on the Qt event loop otherwise.
#pragma once

#include <cstdint>
#include <functional>

namespace velnor::automation {

class Pump {
 public:
  virtual ~Pump() = default;
  virtual int64_t nowMs() = 0;
  // Processes everything pending now: received bytes, due timers, posted work.
  virtual void processPending() = 0;
  // Lets up to ms milliseconds pass while the tool works; stops early once until() is true.
  // Returns until()'s last value.
  virtual bool waitFor(int64_t ms, const std::function<bool()>& until) = 0;
};

}  // namespace velnor::automation
