// The simulated camera's factory adjustments on the "Tool" page:
//   class 0x83, 0x06 / 0xA4   iris bias: R2 = bias (0xA4 writes C2)
//   class 0x83, 0xA1..0xA3    lens adjustment steps 1..3: R2 = the step done
//   class 0x81, 0xC0          iris adjustment on/off (the exposure model keeps it)
// and the start values of the registers and EEPROM words the page reads: the white clip (DSP
// register 0x34), the burst levels (0x38) and the day/night words of EEPROM 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/camera.h"

namespace camsim {

class LensSim;

class ToolSim {
 public:
  uint8_t irisBias = 0x80;
  // The lens adjustment steps received, in order (1, 2, 3 for one full run).
  std::vector<int> lensAdjustSteps;

  // Fills the reply to a class 0x83 sub-command of the adjustments; false for any other.
  bool answer(const Frame& cmd, Frame& reply);
};

// Gives the lens's class 0x83 the adjustment sub-commands and sets the start values.
std::shared_ptr<ToolSim> installToolSim(Camera& cam, LensSim& lens);

}  // namespace camsim
