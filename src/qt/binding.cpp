#include "qt/binding.h"

#include <QGraphicsOpacityEffect>

namespace velnor::qt {

Binding::Binding(tk::Control& control, QWidget* cell, QWidget* widget)
    : control_(control), cell_(cell), widget_(widget) {}

Binding::~Binding() { disconnectUser(); }

void Binding::refresh() {
  if (cell_) {
    if (drawsVisibility() && cell_->isHidden() == control_.visible()) cell_->setVisible(control_.visible());
    if (cell_->testAttribute(Qt::WA_ForceDisabled) == control_.enabled()) cell_->setEnabled(control_.enabled());
  }
  refreshValue();
  if (widget_ && control_.unread() != drawnUnread_) drawUnread(control_.unread());
}

void Binding::drawUnread(bool unread) {
  // Faded, not disabled: the person may still set a value the camera has not told yet.
  drawnUnread_ = unread;
  if (unread) {
    auto* fade = new QGraphicsOpacityEffect(widget_);
    fade->setOpacity(kUnreadOpacity);
    widget_->setGraphicsEffect(fade);
  } else {
    widget_->setGraphicsEffect(nullptr);
  }
  // The note is a line of the tooltip of its own, added and taken away alone: the other lines
  // (the setting's name, why a field is framed red) come and go by themselves meanwhile.
  QStringList lines = widget_->toolTip().split('\n', Qt::SkipEmptyParts);
  lines.removeAll(QString::fromUtf8(kUnreadTip));
  if (unread) lines << QString::fromUtf8(kUnreadTip);
  widget_->setToolTip(lines.join('\n'));
}

void Binding::disconnectUser() {
  for (auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
}

SignalsBlocked::SignalsBlocked(std::initializer_list<QObject*> objects)
    : SignalsBlocked(std::vector<QObject*>(objects)) {}

SignalsBlocked::SignalsBlocked(const std::vector<QObject*>& objects) {
  for (QObject* o : objects) {
    if (o) blockers_.push_back(std::make_unique<QSignalBlocker>(o));
  }
}

SignalsBlocked::~SignalsBlocked() = default;

}  // namespace velnor::qt
