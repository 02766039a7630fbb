#include "qt/binding.h"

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
