#include "qt/qt_scheduler.h"

#include <QTimer>

#include "toolkit/control.h"

namespace velnor::qt {

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) { clock_.start(); }

QtScheduler::~QtScheduler() {
  timers_.clear();
  context_.reset();  // deletes the Qt timers and drops posted work
}

void QtScheduler::startTimer(tk::Timer& t) {
  stopTimer(t);
  auto* q = new QTimer(context_.get());
  q->setTimerType(Qt::PreciseTimer);
  q->setInterval(t.interval() > 0 ? t.interval() : 1);
  timers_[&t] = q;
  QObject::connect(q, &QTimer::timeout, q, [this, &t, q] {
    // Only the Qt timer the model timer currently owns may fire it.
    auto it = timers_.find(&t);
    if (it != timers_.end() && it->second == q) t.fire();
  });
  q->start();
}

void QtScheduler::stopTimer(tk::Timer& t) {
  auto it = timers_.find(&t);
  if (it == timers_.end()) return;
  QTimer* q = it->second;
  timers_.erase(it);
  q->stop();
  q->disconnect();
  // The timer may be stopping itself from its own tick: delete it once the tick is over.
  q->deleteLater();
}

void QtScheduler::post(int delayMs, std::function<void()> fn) {
  QTimer::singleShot(delayMs < 0 ? 0 : delayMs, Qt::PreciseTimer, context_.get(), std::move(fn));
}

}  // namespace velnor::qt
