// Typed hex words: a value goes out once, when the edit's last character is typed, and only
// when every character is a hex digit. A typing slip ("00G0") would otherwise reach the camera
// as 0xFFFF and land in a register or threshold of a running camera.
#pragma once

#include <optional>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {

// The word in the edit once its text is complete (exactly its maximum length) and all hex.
inline std::optional<uint16_t> completedHexWord(const tk::Edit& e) {
  if (e.maxLength() <= 0 || static_cast<int>(e.text().size()) != e.maxLength()) return std::nullopt;
  long v = text::hexValue(e.text());
  if (v < 0) return std::nullopt;
  return static_cast<uint16_t>(v & 0xFFFF);
}

}  // namespace velnor
