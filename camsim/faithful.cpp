#include "camsim/faithful.h"

// Each topic adds the command classes it models, one line each.

namespace camsim {

void installFaithfulHandlers(Camera& cam) {
  (void)cam;
  // -- picture --
  // -- lens_motion --
  // -- masks --
  // -- maintenance --
}

}  // namespace camsim
