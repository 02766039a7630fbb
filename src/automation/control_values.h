// What scripts read from controls and why a person could not reach one, in the automation
// contract's terms: a value per control kind, a few named properties, and reachability.
#pragma once

#include <optional>
#include <string>

namespace tk {
class Control;
}

namespace velnor::automation {

// The control's value (item index, position, 1/0, text, caption); empty for kinds that have
// none (status bar, timer, spin button).
std::optional<std::string> controlValue(const tk::Control& c);

// enabled, visible, caption, tabs, max, min, or a status bar panel number; empty when the
// control has no such property.
std::optional<std::string> controlProperty(const tk::Control& c, const std::string& property);

// Why a person could not reach the control (hidden, disabled, on a page not active, its window
// not shown); empty when it can be reached.
std::string unreachableReason(const tk::Control& c);

}  // namespace velnor::automation
