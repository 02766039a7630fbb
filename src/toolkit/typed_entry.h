// Typed values: a value goes out once, when the edit's last character is typed (or Enter
// completes a shorter one), and only when every character belongs to the value. A typing slip
// ("00G0") would otherwise reach the camera as 0xFFFF and land in a register or threshold of a
// running camera; the edit is marked from the slip on, so the person sees why nothing went out.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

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

// Enter completes a shorter typed value the way the tool writes values: leading zeros up to
// the edit's length, after the minus of a negative number ("150" -> "0150", "-12" -> "-012").
inline std::string zeroPadded(const std::string& t, size_t width) {
  if (t.size() >= width) return t;
  const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
  return t.substr(0, sign) + std::string(width - t.size(), '0') + t.substr(sign);
}

namespace typed_entry_detail {
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isHexDigit(char c) { return text::hexDigit(c) >= 0; }

// Enter pads a shorter text that holds at least one digit and is not marked; the padded text
// is a person's change of the edit, so the edit's own change event sends it by the same rule
// as a last typed character would. A full, empty or marked text is left as it is.
inline void padOnEnter(tk::Edit& e) {
  e.onEnter = [&e] {
    const std::string& t = e.text();
    const bool hasDigit = std::any_of(t.begin(), t.end(), [](char c) { return c != '-'; });
    if (e.maxLength() <= 0 || !hasDigit || e.invalid()) return;
    if (static_cast<int>(t.size()) < e.maxLength()) e.userEditText(zeroPadded(t, static_cast<size_t>(e.maxLength())));
  };
}
}  // namespace typed_entry_detail

// A typed hex value: marked while any character is not a hex digit, padded by Enter.
inline void hexEntry(tk::Edit& e) {
  e.setAccepts([](const std::string& t) { return std::all_of(t.begin(), t.end(), typed_entry_detail::isHexDigit); });
  typed_entry_detail::padOnEnter(e);
}

// A typed decimal value: digits, after one leading minus where the value can be negative;
// marked at once when another character is typed. A value the camera shows in more digits
// than the edit takes is still a value it holds, so length is not checked here.
inline void decimalEntry(tk::Edit& e, bool negative) {
  e.setAccepts([negative](const std::string& t) {
    const size_t from = negative && !t.empty() && t[0] == '-' ? 1 : 0;
    return std::all_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(), typed_entry_detail::isDigit);
  });
  typed_entry_detail::padOnEnter(e);
}

}  // namespace velnor
