/*
 * Holds the class 0x81 exposure settings and iris monitor values in one ExposureSim and answers
 * each command in two passes. The first switch stores C2, or three bytes for a BLC area half, into
 * the field that a write sub-command names. The second switch fills the reply with the read layout
 * of that sub-command's group, so every write answers with the values it has just set. Monitor
 * reads (0x70..0x73) change no state, and a sub-command missing from the second switch returns
 * false.
 */
#include "camsim/sim_exposure.h"

namespace camsim {
namespace {

void triple(Frame& reply, uint8_t a, uint8_t b, uint8_t c) {
  reply[2] = a;
  reply[3] = b;
  reply[4] = c;
}

void wordAt(Frame& reply, size_t at, uint16_t v) {
  reply[at] = static_cast<uint8_t>(v >> 8);
  reply[at + 1] = static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

bool ExposureSim::answer(const Frame& cmd, Frame& reply) {
  const uint8_t v = cmd[2];
  switch (cmd[1]) {
    case 0x80: agc = v; break;
    case 0x81: sens = v; break;
    case 0x82: priority = v; break;
    case 0x90: alcMode = v; break;
    case 0x91: alcAuto = v; break;
    case 0x92: alcFix = v; break;
    case 0xA0: aesMode = v; break;
    case 0xA1: aesAuto = v; break;
    case 0xA2: aesFix = v; break;
    case 0xB0: blc = v; break;
    case 0xB1: blcLevel = v; break;
    case 0xB2:
    case 0xB3:
      // 0xB2 fills area rows 0..2 and 0xB3 fills rows 3..5, each from C2..C4 in order.
      for (size_t i = 0; i < 3; ++i) blcArea[(cmd[1] == 0xB2 ? 0 : 3) + i] = cmd[2 + i];
      break;
    case 0xC0: irisAdjust = v; break;
    case 0xD0: peak = v; break;
    case 0xD1: peakLevel = v; break;
    case 0xF0: cpcStop = v; break;
    default: break;
  }
  switch (cmd[1]) {
    case 0x00:
    case 0x80:
    case 0x81:
    case 0x82:
      triple(reply, priority, agc, sens);
      return true;
    case 0x01: {
      // The mode decides which level is in force: mode 0 uses the auto level and any other mode
      // uses the fix level.
      uint8_t alcInForce = alcMode == 0 ? alcAuto : alcFix;
      uint8_t aesInForce = aesMode == 0 ? aesAuto : aesFix;
      // Both levels are cut to four bits; for example, SENS 3 and AES 9 give R4 = 0x39.
      triple(reply, alcInForce, agc, static_cast<uint8_t>((sens & 0x0F) << 4 | (aesInForce & 0x0F)));
      return true;
    }
    case 0x10:
    case 0x90:
    case 0x91:
    case 0x92:
      triple(reply, alcMode, alcAuto, alcFix);
      return true;
    case 0x20:
    case 0xA0:
    case 0xA1:
    case 0xA2:
      triple(reply, aesMode, aesAuto, aesFix);
      return true;
    case 0x30:
    case 0xB0:
    case 0xB1:
      triple(reply, blc, blcLevel, peak);
      return true;
    case 0x31:
    case 0xB2:
      triple(reply, blcArea[0], blcArea[1], blcArea[2]);
      return true;
    case 0x32:
    case 0xB3:
      triple(reply, blcArea[3], blcArea[4], blcArea[5]);
      return true;
    case 0x40:
    case 0xD0:
    case 0xD1:
      triple(reply, peak, peakLevel, blc);
      return true;
    case 0x70:
      reply[2] = alcValue;
      wordAt(reply, 3, aesValue);
      return true;
    case 0x71:
      reply[2] = status;
      wordAt(reply, 3, cpcMax);
      return true;
    case 0x72:
      reply[2] = v;
      // An index past the six entries answers zero instead of reading beyond the array; R2 echoes
      // the index either way.
      wordAt(reply, 3, v < lightQuantity.size() ? lightQuantity[v] : 0);
      return true;
    case 0x73:
      wordAt(reply, 2, lightValue);
      reply[4] = duty;
      return true;
    case 0xF0:
      reply[2] = cpcStop;
      return true;
    case 0xC0:
      reply[2] = irisAdjust;
      return true;
    default:
      return false;
  }
}

std::shared_ptr<ExposureSim> installExposureSim(Camera& cam) {
  auto sim = std::make_shared<ExposureSim>();
  cam.setClassHandler(0x81, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  return sim;
}

}  // namespace camsim
