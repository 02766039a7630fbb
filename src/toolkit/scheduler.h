// Time for the toolkit: timers and deferred work, all run on the GUI thread. The application
// runs on a Qt-backed scheduler; tests and simulated scripts run on the virtual clock.
#pragma once

#include <cstdint>
#include <functional>

namespace tk {

class Timer;

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual int64_t nowMs() const = 0;
  // (Re)starts a timer: first tick one interval from now, then every interval while running.
  virtual void startTimer(Timer& t) = 0;
  virtual void stopTimer(Timer& t) = 0;
  // Runs fn once, delayMs from now.
  virtual void post(int delayMs, std::function<void()> fn) = 0;
};

}  // namespace tk
