#include "shell/module.h"

#include "lens_motion/motion_params.h"
#include "masks/centre_cross.h"
#include "masks/mask_keys.h"
#include "masks/masks.h"

#include "lens_motion/dptz.h"
#include "lens_motion/lens.h"
#include "lens_motion/positions.h"
#include "lens_motion/test_cycles.h"

// Each topic folder adds its modules here, one line each.

namespace velnor {

void installModules(ModuleContext& ctx) {
  (void)ctx;
  // -- picture --
  // -- lens_motion --
  ctx.modules.make<Lens>(ctx);
  ctx.modules.make<Dptz>(ctx);
  ctx.modules.make<Positions>(ctx);
  ctx.modules.make<TestCycles>(ctx);
  ctx.modules.make<MotionParams>(ctx);
  // -- masks --
  ctx.modules.make<MaskKeys>(ctx, ctx.modules.make<Masks>(ctx));
  ctx.modules.make<CentreCross>(ctx);
  // -- maintenance --
}

}  // namespace velnor
