/*
 * Builds every module of the tool once, through the context's module registry, in a fixed order
 * grouped by topic. A module that needs another gets it by reference, either looked up with find
 * or taken from what make returns. A find result is dereferenced unchecked, so the module it names
 * must be made earlier in this list. Modules that look others up only later, such as PushSwitch
 * finding CameraStatus when a key reply arrives, do not depend on this order.
 */
#include "link/module.h"

#include "lens_motion/motion.h"
#include "lens_motion/motion_grid.h"
#include "lens_motion/motion_params.h"
#include "masks/centre_cross.h"
#include "masks/mask_keys.h"
#include "masks/masks.h"

#include "picture/alc_page.h"
#include "picture/backlight.h"
#include "picture/exposure.h"
#include "picture/colour.h"
#include "picture/easy2_page.h"
#include "picture/mark.h"
#include "picture/system_options.h"
#include "maintenance/camera_status.h"
#include "shell/busy_change.h"
#include "shell/home_page.h"
#include "shell/no_reply_hint.h"
#include "shell/push_switch.h"
#include "lens_motion/dptz.h"
#include "lens_motion/lens.h"
#include "lens_motion/positions.h"
#include "lens_motion/test_cycles.h"
#include "maintenance/defect_auto.h"
#include "maintenance/registers_dsp.h"
#include "maintenance/registers_eep.h"
#include "picture/factory_page.h"
#include "maintenance/defect_table.h"
#include "picture/day_night.h"
#include "lens_motion/lens_adjust.h"
#include "maintenance/white_clip.h"
#include "maintenance/tool_page.h"
#include "lens_motion/af_tracking.h"
#include "maintenance/ram_monitor.h"
#include "maintenance/dumps.h"
#include "maintenance/uploads.h"
#include "maintenance/compare.h"

// Each topic folder adds its modules here, one line each.

namespace velnor {

void installModules(ModuleContext& ctx) {
  // -- shell --
  ctx.modules.make<HomePage>(ctx);
  ctx.modules.make<NoReplyHint>(ctx);
  ctx.modules.make<BusyChange>(ctx);
  // -- picture --
  ctx.modules.make<Exposure>(ctx);
  ctx.modules.make<Backlight>(ctx);
  // Exposure is made two lines above. Moving this line above it would hand AlcPage a dereferenced
  // lookup of a module not yet made.
  ctx.modules.make<AlcPage>(ctx, *ctx.modules.find<Exposure>());
  ctx.modules.make<Colour>(ctx);
  ctx.modules.make<SystemOptions>(ctx);
  ctx.modules.make<MarkCursor>(ctx);
  ctx.modules.make<CameraStatus>(ctx);
  // PushSwitch looks up CameraStatus only when a key reply comes in, so its place relative to
  // CameraStatus does not matter.
  ctx.modules.make<PushSwitch>(ctx);
  ctx.modules.make<Easy2Page>(ctx);
  ctx.modules.make<FactoryPage>(ctx);
  ctx.modules.make<DayNight>(ctx);
  // -- lens_motion --
  ctx.modules.make<Lens>(ctx);
  ctx.modules.make<Dptz>(ctx);
  ctx.modules.make<Positions>(ctx);
  ctx.modules.make<TestCycles>(ctx);
  ctx.modules.make<MotionParams>(ctx);
  ctx.modules.make<MotionSettings>(ctx);
  ctx.modules.make<MotionGrid>(ctx);
  ctx.modules.make<LensAdjust>(ctx);
  ctx.modules.make<AfTracking>(ctx);
  // -- masks --
  ctx.modules.make<MaskKeys>(ctx, ctx.modules.make<Masks>(ctx));
  ctx.modules.make<CentreCross>(ctx);
  // -- maintenance --
  ctx.modules.make<DefectAuto>(ctx);
  ctx.modules.make<DspRegisters>(ctx);
  // CameraStatus is made in the picture group above, so the find has something to return.
  ctx.modules.make<EepRegisters>(ctx, *ctx.modules.find<CameraStatus>());
  // DefectAuto is made on the line just above this one.
  ctx.modules.make<DefectTable>(ctx, *ctx.modules.find<DefectAuto>());
  ctx.modules.make<WhiteClip>(ctx);
  ctx.modules.make<ToolPage>(ctx);
  ctx.modules.make<RamMonitor>(ctx);
  ctx.modules.make<Dumps>(ctx);
  ctx.modules.make<Uploads>(ctx);
  ctx.modules.make<Compare>(ctx);
}

}  // namespace velnor
