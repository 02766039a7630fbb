#include "shell/module.h"

// Each topic folder adds its modules here, one line each.

namespace velnor {

void installModules(ModuleContext& ctx) {
  (void)ctx;
  // -- picture --
  // -- lens_motion --
  // -- masks --
  // -- maintenance --
}

}  // namespace velnor
