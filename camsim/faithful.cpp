/*
 * Registers each topic's command handlers on one camera, one install call apiece in topic groups;
 * the position result feeds the lens install, and later installs take the lens result, which fixes
 * part of the order.
 */
#include "camsim/faithful.h"

#include "camsim/sim_masks.h"
#include "camsim/sim_motion_params.h"

#include "camsim/sim_colour.h"
#include "camsim/sim_defects.h"
#include "camsim/sim_dumps.h"
#include "camsim/sim_exposure.h"
#include "camsim/sim_options.h"
#include "camsim/sim_lens.h"
#include "camsim/sim_positions.h"
#include "camsim/sim_title.h"
#include "camsim/sim_tool.h"
#include "camsim/sim_aft.h"
#include "camsim/sim_ram.h"

// Each topic adds the command classes it models, one line each.

namespace camsim {

void installFaithfulHandlers(Camera& cam) {
  // -- shell --
  installTitleSim(cam);
  // -- picture --
  installExposureSim(cam);
  installColourSim(cam);
  installOptionsSim(cam);
  // -- lens_motion --
  auto lens = installLensSim(cam, installPositionSim(cam));
  // This and installToolSim both use what installLensSim returned, so they must stay below it.
  installAftSim(cam, lens);
  // -- masks --
  installMaskSim(cam);
  installMotionSim(cam);
  // -- maintenance --
  installDefectSim(cam);
  installToolSim(cam, *lens);
  installRamSim(cam);
  installDumpSim(cam);
}

}  // namespace camsim
