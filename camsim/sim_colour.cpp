/*
 * Keeps the class 0x82 colour and white-balance settings in one ColourSim and answers each command
 * in two passes. The first switch stores C2 into the field that a write sub-command (0x80..0x88)
 * names. The second fills the reply with the read layout of that sub-command's group, so a write
 * answers with the values it has just set. Detection reads 0x10..0x16 come from a fixed table, and
 * any other sub-command returns false.
 */
#include "camsim/sim_colour.h"

namespace camsim {

bool ColourSim::answer(const Frame& cmd, Frame& reply) {
  const uint8_t v = cmd[2];
  switch (cmd[1]) {
    case 0x80: mode = v; break;
    case 0x81: atwLevel = v; break;
    case 0x82: awbLevel = v; break;
    case 0x83: ryGain = v; break;
    case 0x84: byGain = v; break;
    // One-push ignores C2 and copies the measured level into the AWB level, then answers like the
    // 0x02 read.
    case 0x85: awbLevel = onePushLevel; break;
    case 0x86: inLevel = v; break;
    case 0x87: outLevel = v; break;
    case 0x88: atwMode = v; break;
    default: break;
  }
  switch (cmd[1]) {
    case 0x00:
    case 0x80:
    case 0x88:
      reply[2] = mode;
      reply[3] = atwMode;
      return true;
    case 0x01:
    case 0x81:
    case 0x86:
    case 0x87:
      reply[2] = atwLevel;
      reply[3] = inLevel;
      reply[4] = outLevel;
      return true;
    case 0x02:
    case 0x82:
    case 0x85:
      reply[2] = awbLevel;
      return true;
    case 0x03:
    case 0x83:
    case 0x84:
      reply[2] = ryGain;
      reply[3] = byGain;
      return true;
    default:
      break;
  }
  if (cmd[1] >= 0x10 && cmd[1] <= 0x16) {
    // 0x10..0x16 index detection[0..6]; for example, 0x13 gives 0x03A0 as R2 = 0x03 and R3 = 0xA0.
    const uint16_t d = detection[static_cast<size_t>(cmd[1] - 0x10)];
    reply[2] = static_cast<uint8_t>(d >> 8);
    reply[3] = static_cast<uint8_t>(d & 0xFF);
    if (cmd[1] == 0x10) reply[4] = chroma;
    return true;
  }
  return false;
}

std::shared_ptr<ColourSim> installColourSim(Camera& cam) {
  auto sim = std::make_shared<ColourSim>();
  cam.setClassHandler(0x82, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  for (size_t i = 0; i < kIrThresholdDefaults.size(); ++i) cam.mem.eeprom1[kIrThresholdBase + i] = kIrThresholdDefaults[i];
  return sim;
}

}  // namespace camsim
