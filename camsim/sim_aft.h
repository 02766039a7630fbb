// The simulated camera's auto-focus evaluation (class 0x83, sub-commands 0x30..0x33): the focus
// position and three filter outputs that peak where the lens is in focus, so the numbers climb
// and fall as the focus is stepped through the sharp point.
//
// Reply layouts (R2..R4):
//   0x30  R2:R3 focus position (signed, high byte first)
//   0x31  R2:R3:R4 BPF1   0x32  R2:R3:R4 BPF2   0x33  R2:R3:R4 VBPF   (24 bits, high byte first)
#pragma once

#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

class LensSim;

// The output of filter 0 (BPF1), 1 (BPF2) or 2 (VBPF) at this distance from the sharp focus.
uint32_t afFilterValue(int filter, int distance);

// Answers 0x83 0x30..0x33 from the lens and passes every other class 0x83 command to it.
void installAftSim(Camera& cam, std::shared_ptr<LensSim> lens);

}  // namespace camsim
