// The simulated camera's RAM (class 0x98): C1 C2 the address, answered with the byte there in R3
// and the next one in R4 (R1 R2 echo the address). Outside 0xD000..0xEFFF both read 0xFF.
// The RAM is the camera's working memory, so it does not stand still: a frame counter at
// 0xD000/0xD001 counts every read, and the sixteen bytes from 0xD010 drift with it.
#pragma once

#include <cstdint>

#include "camsim/camera.h"

namespace camsim {

inline constexpr uint16_t kRamFirst = 0xD000, kRamLast = 0xEFFF;

// Fills the RAM with a recognisable pattern and registers class 0x98.
void installRamSim(Camera& cam);

}  // namespace camsim
