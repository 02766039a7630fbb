/*
 * Answers class 0x9A from a fixed list of sensor defects and the correction table kept in the DSP
 * EEPROM. candidate() looks for the brightest defect that covered() cannot match to an ON slot,
 * and falls back to the noise pixel when it finds none. The 0x01..0x06 reads report that pixel's
 * fields. Slot writes through 0x81/0x82 change the table, so once a defect is stored the next read
 * reports the next brightest one.
 */
#include "camsim/sim_defects.h"

namespace camsim {
namespace {

constexpr uint16_t kTable = 0x0C0;
constexpr int kSlots = 15;
constexpr uint16_t kOn = 0x0400;

void putWord(Frame& r, int at, uint16_t v) {
  r[static_cast<size_t>(at)] = static_cast<uint8_t>(v >> 8);
  r[static_cast<size_t>(at + 1)] = static_cast<uint8_t>(v & 0xFF);
}

void error(Frame& reply) { reply[0] |= 0x60; }

}  // namespace

bool DefectSim::covered(const Pixel& p) const {
  if (!p.correctable) return false;
  for (int slot = 0; slot < kSlots; ++slot) {
    uint16_t h = mem_.dspEeprom[kTable + 2 * slot];
    uint16_t v = mem_.dspEeprom[kTable + 2 * slot + 1];
    // A slot covers a pixel only when the ON bit is set in its V word and its 10-bit H and 9-bit V
    // fields equal the pixel's even-field position; the odd position is never compared.
    if ((v & kOn) && (h & 0x3FF) == p.evenX && (v & 0x1FF) == p.evenY) return true;
  }
  return false;
}

const DefectSim::Pixel& DefectSim::candidate() const {
  const Pixel* best = &noise;
  for (const Pixel& p : defects) {
    // The comparison is strict and noise is the starting best, so on equal peaks the earlier pixel
    // wins. An uncovered defect no brighter than the noise floor is never reported.
    if (!covered(p) && p.evenPeak > best->evenPeak) best = &p;
  }
  return *best;
}

bool DefectSim::answer(const Frame& cmd, Frame& reply) {
  switch (cmd[1]) {
    case 0x80:
      correction = cmd[2];
      [[fallthrough]];
    case 0x00:
      reply[2] = correction;
      return true;
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: {
      const Pixel& p = candidate();
      const uint16_t values[] = {p.evenX, p.evenY, p.evenPeak, p.oddX, p.oddY, p.oddPeak};
      putWord(reply, 2, values[cmd[1] - 1]);
      return true;
    }
    case 0x81:
    case 0x82: {
      if (cmd[2] >= kSlots) {
        error(reply);
        return true;
      }
      // Slot n uses word 0x0C0 + 2n for H and the word after it for V; for example, slot 3's V
      // word is 0x0C7.
      auto word = static_cast<uint16_t>(kTable + 2 * cmd[2] + (cmd[1] == 0x82 ? 1 : 0));
      auto value = static_cast<uint16_t>(cmd[3] << 8 | cmd[4]);
      mem_.dspEeprom[word] = value;
      mem_.dsp[word] = value;
      reply[2] = cmd[2];
      putWord(reply, 3, value);
      return true;
    }
    case 0x83:
      // The cursor accepts 0..15, one more than the slot writes, because 0 means off.
      if (cmd[2] > kSlots) {
        error(reply);
        return true;
      }
      cursor = cmd[2];
      reply[2] = cursor;
      return true;
    default:
      return false;
  }
}

std::shared_ptr<DefectSim> installDefectSim(Camera& cam) {
  auto sim = std::make_shared<DefectSim>(cam.mem);
  cam.setClassHandler(0x9A, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  return sim;
}

}  // namespace camsim
