// What the register pages share: a 16-bit word picked by name from a register selector, shown
// and typed as four hex digits, and stepped inside a bit mask.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/link.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor::regs {

// The register of the selector's chosen item: the first two characters of its text in hex.
// Nothing is chosen (or the item does not start with an address): no register.
inline std::optional<uint8_t> selectedRegister(const tk::ComboBox& c) {
  int i = c.itemIndex();
  if (i < 0 || i >= static_cast<int>(c.items().size())) return std::nullopt;
  int v = text::hex2Value(c.items()[static_cast<size_t>(i)]);
  if (v < 0) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// A word as the step buttons read it: a text that is not hex counts as FFFF.
inline uint16_t wordOf(const std::string& t) { return static_cast<uint16_t>(text::hexValue(t) & 0xFFFF); }

// One step of the bits under the mask, counted from the mask's lowest bit; the other bits stay.
// A contiguous mask field counts by one and wraps inside the field; a mask of 0 changes nothing.
inline uint16_t maskedStep(uint16_t v, uint16_t mask, bool up) {
  uint16_t unit = text::lowestSetBit(mask);
  uint16_t moved = static_cast<uint16_t>(up ? v + unit : v - unit);
  return static_cast<uint16_t>((v & ~mask) | (moved & mask));
}

// The data text after one masked step, or nothing when no register is chosen.
inline std::optional<std::string> maskedStepText(const tk::ComboBox& selector, const tk::Edit& data,
                                                 const tk::Edit& mask, bool up) {
  if (!selectedRegister(selector)) return std::nullopt;
  return text::hex4(maskedStep(wordOf(data.text()), wordOf(mask.text()), up));
}

// A register reply (R1 register, R2 R3 value) into the data edit of a selector, only when the
// selector shows that register and the text really changes, so that an answer to another
// register or a repeat of the same value leaves what the person sees alone.
inline void showRegisterReply(const Link& link, const tk::ComboBox& selector, tk::Edit& data) {
  if (selector.itemIndex() != link.R(1)) return;
  std::string t = text::hex4(static_cast<uint16_t>(link.R(2) << 8 | link.R(3)));
  if (t != data.text()) data.setText(t);
}

}  // namespace velnor::regs
