#include "qt/wheel_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace velnor::qt {

void WheelGuard::install(QWidget* w) {
  static WheelGuard* guard = new WheelGuard;  // one for every guarded widget, never freed
  // The wheel alone never gives the focus, so it never arms the control either.
  w->setFocusPolicy(Qt::StrongFocus);
  w->installEventFilter(guard);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->hasFocus()) return false;
  // Filtered and not accepted: the application hands the wheel on to the parent widgets, and
  // the page's scroll area scrolls.
  event->ignore();
  return true;
}

}  // namespace velnor::qt
