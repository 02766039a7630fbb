/*
 * Keeps the class 0x84 position store and answers its commands. Each case applies its write, if
 * any, and then fills its group's reply; each case that takes a position number refuses a bad one
 * before changing anything. Lens reads go through lensNow. A go-to updates lens and also calls
 * moveLens when it is set, so the store works both on its own and joined to a lens simulation.
 */
#include "camsim/sim_positions.h"

namespace camsim {
namespace {

bool validPosition(uint8_t n) { return n >= 1 && n <= 64; }

void putWord(Frame& reply, uint16_t v) {
  reply[3] = static_cast<uint8_t>(v >> 8);
  reply[4] = static_cast<uint8_t>(v & 0xFF);
}

// An error reply; the caller's answer is complete.
bool errorReply(Frame& reply) {
  reply[0] |= 0x20;
  return true;
}

}  // namespace

bool PositionSim::answer(const Frame& cmd, Frame& reply) {
  const uint8_t c1 = cmd[1], n = cmd[2];
  const uint16_t word = static_cast<uint16_t>(cmd[3] << 8 | cmd[4]);
  // Indexes presets[n - 1], so it may be called only after n has passed validPosition; n = 0 would
  // index out of range.
  auto preset = [&]() -> Preset& { return presets[static_cast<size_t>(n - 1)]; };
  switch (c1) {
    case 0x83:
      display = n ? 1 : 0;
      [[fallthrough]];
    case 0x00:
      reply[3] = display;
      return true;
    case 0x85:
      if (n > 64) return errorReply(reply);
      alarm = n;
      [[fallthrough]];
    case 0x01:
      reply[3] = alarm;
      return true;
    case 0x82:
      if (!validPosition(n)) return errorReply(reply);
      loaded = n;
      lens = {preset().zoom, preset().focus};
      if (moveLens) moveLens(lens);
      [[fallthrough]];
    case 0x02:
      reply[2] = loaded;
      return true;
    case 0x8D:
      // 0 means no power-on position; a number becomes the power-on position, switched on.
      if (n > 64) return errorReply(reply);
      powerOn = n != 0;
      if (n != 0) powerOnNumber = n;
      // C2 0 keeps the number. With powerOnNumber 7, 0x8D 0x00 answers R2 0, R3 7, and 0x8D 0x05
      // answers 5, 5.
      reply[2] = powerOn ? powerOnNumber : 0;
      reply[3] = powerOnNumber;
      return true;
    case 0x8F:
      // Any nonzero C2 switches it on; there is no range check because the number is not changed.
      powerOn = n != 0;
      [[fallthrough]];
    case 0x10:
      reply[2] = powerOn ? powerOnNumber : 0;
      reply[3] = powerOnNumber;
      return true;
    case 0x80:
    case 0x81:
    case 0x90:
    case 0x03:
    case 0x04:
    case 0x11:
    case 0x12:
    case 0x13:
      if (!validPosition(n)) return errorReply(reply);
      if (c1 == 0x80) preset().zoom = word;
      if (c1 == 0x81) preset().focus = word;
      if (c1 == 0x90) {
        LensNow now = lensNow();
        // Reads through lensNow, so a joined lens simulation supplies the zoom and focus that get
        // stored.
        preset() = {now.zoom, now.focus};
      }
      reply[2] = n;
      if (c1 == 0x80 || c1 == 0x90 || c1 == 0x03) putWord(reply, preset().zoom);
      if (c1 == 0x81 || c1 == 0x04) putWord(reply, preset().focus);
      return true;
    case 0x05:
    case 0x06:
      reply[2] = loaded;
      putWord(reply, c1 == 0x05 ? lensNow().zoom : lensNow().focus);
      return true;
    case 0x14:
    case 0x15:
    case 0x16:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<PositionSim> installPositionSim(Camera& cam) {
  auto sim = std::make_shared<PositionSim>();
  cam.setClassHandler(0x84, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  return sim;
}

}  // namespace camsim
