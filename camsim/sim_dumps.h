// The simulated camera's side of memory dumps: the DSP "send" set (class 0x9F) and the camera
// reset (class 0x8F), the line every command file ends with.
//
// 0x9F, C1 = register, C2 = 0x01 for the default set (else the current one): R1 = register,
// R2 = C2, R3:R4 = the word. The current set is what the camera sends to its DSP, so it reads
// the DSP registers; the default set is the camera's own fixed table.
// 0x8F: answered with zero data and counted; memories are kept, as after a real restart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

struct DumpSim {
  std::array<uint16_t, 256> defaults{};
  int resets = 0;
  DumpSim();
};

std::shared_ptr<DumpSim> installDumpSim(Camera& cam);

}  // namespace camsim
