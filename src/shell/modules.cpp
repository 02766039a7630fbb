#include "shell/module.h"

#include "lens_motion/positions.h"
#include "lens_motion/test_cycles.h"

// Each topic folder adds its modules here, one line each.

namespace velnor {

void installModules(ModuleContext& ctx) {
  (void)ctx;
  // -- picture --
  // -- lens_motion --
  ctx.modules.make<Positions>(ctx);
  ctx.modules.make<TestCycles>(ctx);
  // -- masks --
  // -- maintenance --
}

}  // namespace velnor
