// One control of the model drawn as Qt widgets.
//
// The event rule of the view: a widget's user signal calls only the control's user entry point;
// the control reports every change through onViewChange, and refresh() redraws the widget with
// its signals blocked, so Qt never raises a second event for a change the model made.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QWidget>
#include <memory>
#include <vector>

#include "toolkit/control.h"

namespace velnor::qt {

class Binding {
 public:
  // cell: the widget that is shown, hidden, enabled and disabled with the control (it holds the
  // control's widget and its caption, if any); widget: the control's own widget.
  Binding(tk::Control& control, QWidget* cell, QWidget* widget);
  virtual ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  tk::Control& control() const { return control_; }
  QWidget* cell() const { return cell_; }
  QWidget* widget() const { return widget_; }
  void setCell(QWidget* cell) { cell_ = cell; }

  // Draws the control's state: visibility, enabled state and value, signals blocked.
  void refresh();
  // Cuts the widgets' user signals off the model, before the widgets go.
  void disconnectUser();

 protected:
  virtual void refreshValue() {}
  // Tab pages are shown by their tab control, forms by their window: they manage visibility.
  virtual bool drawsVisibility() const { return true; }

  // Connects a user signal of a widget to an action on the model; afterwards the widget is
  // redrawn from the model, in case the model kept a value Qt already changed (re-clicking a
  // checked radio button, text refused by a read-only edit).
  template <class Sender, class Signal, class Fn>
  void onUser(Sender* sender, Signal signal, Fn fn) {
    QPointer<QWidget> guard(cell_);
    connections_.push_back(QObject::connect(sender, signal, sender, [this, guard, fn](auto&&... args) {
      fn(args...);
      if (guard) refresh();
    }));
  }
  void keep(QMetaObject::Connection c) { connections_.push_back(std::move(c)); }

  tk::Control& control_;
  QWidget* cell_;
  QWidget* widget_;

 public:
  // How a setting not read from the camera since connecting is drawn.
  static constexpr double kUnreadOpacity = 0.35;
  static constexpr const char* kUnreadTip = "Not read from the camera since connecting";

 private:
  void drawUnread(bool unread);
  bool drawnUnread_ = false;
  QString tipBeforeUnread_;
  std::vector<QMetaObject::Connection> connections_;
};

// Blocks the signals of every given object while it lives.
class SignalsBlocked {
 public:
  explicit SignalsBlocked(std::initializer_list<QObject*> objects);
  explicit SignalsBlocked(const std::vector<QObject*>& objects);
  ~SignalsBlocked();

 private:
  std::vector<std::unique_ptr<QSignalBlocker>> blockers_;
};

}  // namespace velnor::qt
