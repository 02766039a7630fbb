/*
 * Registers two handlers that share one DumpSim. 0x9F answers one word from the fixed default
 * table or from the camera's DSP registers, chosen by C2, and 0x8F counts a reset and zeroes the
 * reply data.
 */
#include "camsim/sim_dumps.h"

namespace camsim {

DumpSim::DumpSim() {
  // Default word i is 0x4000 + 0x0103·i; for example, register 2 holds 0x4206.
  for (size_t i = 0; i < defaults.size(); ++i) defaults[i] = static_cast<uint16_t>(0x4000 + i * 0x0103);
}

std::shared_ptr<DumpSim> installDumpSim(Camera& cam) {
  auto sim = std::make_shared<DumpSim>();
  Camera* camera = &cam;
  cam.setClassHandler(0x9F, [sim, camera](const Frame& cmd, Frame& reply) {
    uint16_t word = cmd[2] == 0x01 ? sim->defaults[cmd[1]] : camera->mem.dsp[cmd[1]];
    reply[1] = cmd[1];
    reply[2] = cmd[2];
    reply[3] = static_cast<uint8_t>(word >> 8);
    reply[4] = static_cast<uint8_t>(word & 0xFF);
    return true;
  });
  cam.setClassHandler(0x8F, [sim](const Frame&, Frame& reply) {
    ++sim->resets;
    reply[1] = reply[2] = reply[3] = reply[4] = reply[5] = 0;
    return true;
  });
  return sim;
}

}  // namespace camsim
