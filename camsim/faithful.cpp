#include "camsim/faithful.h"

#include "camsim/sim_positions.h"

// Each topic adds the command classes it models, one line each.

namespace camsim {

void installFaithfulHandlers(Camera& cam) {
  (void)cam;
  // -- picture --
  // -- lens_motion --
  installPositionSim(cam);
  // -- masks --
  // -- maintenance --
}

}  // namespace camsim
