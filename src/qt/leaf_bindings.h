// Widgets of the value controls: buttons, labels, check boxes, radio buttons, track bars,
// edits, up-downs, spin buttons, combo boxes, memos and progress bars.
#pragma once

#include <memory>

#include "qt/binding.h"

namespace velnor::qt {

// The widget and binding of a control that holds no other controls, with its layout caption
// (layout.label) drawn before it. Null for kinds that are not drawn (timers).
std::unique_ptr<Binding> makeLeafBinding(tk::Control& control, QWidget* parent);

}  // namespace velnor::qt
