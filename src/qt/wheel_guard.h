// Keeps the mouse wheel from changing a setting the pointer merely passes over while the person
// scrolls a page: a track bar or combo box takes the wheel only once it has the focus from a
// click or the keyboard; otherwise the wheel goes on to the page, which scrolls.
#pragma once

#include <QObject>

class QWidget;

namespace velnor::qt {

class WheelGuard : public QObject {
 public:
  // Guards `w` (the guard is shared; it lives as long as the application).
  static void install(QWidget* w);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velnor::qt
