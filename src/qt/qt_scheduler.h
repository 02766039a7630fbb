// The application's scheduler: model timers and posted work on Qt timers, on the GUI thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <unordered_map>

#include "toolkit/scheduler.h"

class QTimer;

namespace velnor::qt {

class QtScheduler : public tk::Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  int64_t nowMs() const override { return clock_.elapsed(); }
  void startTimer(tk::Timer& t) override;
  void stopTimer(tk::Timer& t) override;
  void post(int delayMs, std::function<void()> fn) override;

  size_t runningTimers() const { return timers_.size(); }

 private:
  QElapsedTimer clock_;
  // Owns the Qt timers and is the context of posted work: both die with the scheduler.
  std::unique_ptr<QObject> context_;
  std::unordered_map<tk::Timer*, QTimer*> timers_;
};

}  // namespace velnor::qt
