#pragma once

#include <array>
#include <cstdint>

namespace camsim {
using Frame = std::array<uint8_t, 7>;
// Completes R6 so the seven bytes sum to 0.
void seal(Frame& f);
}  // namespace camsim
