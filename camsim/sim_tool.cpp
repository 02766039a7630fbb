#include "camsim/sim_tool.h"

#include "camsim/sim_lens.h"

namespace camsim {

bool ToolSim::answer(const Frame& cmd, Frame& reply) {
  switch (cmd[1]) {
    case 0xA4:
      irisBias = cmd[2];
      [[fallthrough]];
    case 0x06:
      reply[2] = irisBias;
      return true;
    case 0xA1:
    case 0xA2:
    case 0xA3: {
      int step = cmd[1] - 0xA0;
      lensAdjustSteps.push_back(step);
      reply[2] = static_cast<uint8_t>(step);
      return true;
    }
    default:
      return false;
  }
}

std::shared_ptr<ToolSim> installToolSim(Camera& cam, LensSim& lens) {
  auto tool = std::make_shared<ToolSim>();
  lens.others = [tool](const Frame& cmd, Frame& reply) { return tool->answer(cmd, reply); };

  // White clip E8 with a high byte of its own; burst levels B-Y 8A, R-Y 76.
  auto& m = cam.mem;
  m.dsp[0x34] = m.dspEeprom[0x34] = 0x02E8;
  m.dsp[0x38] = m.dspEeprom[0x38] = 0x8A76;
  // Day/night: thresholds, the colour check on, a night-to-day margin of 3.
  m.eeprom1[0x109] = 0x0180;
  m.eeprom1[0x21B] = 0x00C0;
  m.eeprom1[0x118] = 0x0120;
  m.eeprom1[0x21C] = 0x0100;
  m.eeprom1[0x221] = 0x0101;
  m.eeprom1[0x21A] = 0x1903;
  return tool;
}

}  // namespace camsim
