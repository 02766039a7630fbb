/*
 * Runs the Qt event loop while a script waits, checking the condition every pollMs_ milliseconds
 * until it holds or ms elapse.
 */
#include "qt/qt_pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "toolkit/scheduler.h"

namespace velnor::qt {

int64_t QtPump::nowMs() { return scheduler_.nowMs(); }

void QtPump::processPending() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtPump::waitFor(int64_t ms, const std::function<bool()>& until) {
  processPending();
  if (until && until()) return true;
  // With no time to wait, the condition is checked once more after the pending events.
  if (ms <= 0) return until ? until() : false;
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer poll;
  bool done = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // Ticks already queued after quit do nothing.
    if (done) return;
    if ((until && until()) || elapsed.elapsed() >= ms) {
      done = true;
      loop.quit();
    }
  });
  poll.start(pollMs_);
  loop.exec();
  poll.stop();
  // The condition is read again, so one that turned true at the timeout still counts.
  return until ? until() : false;
}

}  // namespace velnor::qt
