/*
 * Holds the camera's option, status, mark cursor and key state for classes 0x86, 0x8A and 0x89.
 * For class 0x86, answer first passes each command through write, which changes state only for the
 * write sub-commands it knows. It then fills R2..R4 with the group's read layout, so a write's
 * reply shows the state after it. The installer registers all three handlers around one shared
 * instance.
 */
#include "camsim/sim_options.h"

#include <algorithm>

namespace camsim {
namespace {

void triple(Frame& reply, uint8_t a, uint8_t b, uint8_t c) {
  reply[2] = a;
  reply[3] = b;
  reply[4] = c;
}

uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }

constexpr uint8_t kKeyPre = 0x00, kKeyEnter = 0x01;

}  // namespace

void OptionsSim::stepPhase(const Frame& cmd) {
  const uint8_t c2 = cmd[2], c3 = cmd[3];
  int next = (c2 << 8) | c3;
  // A step is taken only for C2 0x00 / 0x01 with C3 1..10. From 300, 0x01 0x05 gives 305 and 0x00
  // 0x03 gives 297, while 0x02 0x00 is the position 512. The clamp turns 0x04 0x00 (1024) into 768
  // and a step below 0 into 0.
  if (c2 <= 0x01 && c3 >= 1 && c3 <= 10) next = s.phase + (c2 == 0x01 ? c3 : -c3);
  s.phase = static_cast<uint16_t>(std::clamp(next, 0, static_cast<int>(phaseMax)));
}

void OptionsSim::write(const Frame& cmd) {
  const uint8_t v = cmd[2];
  switch (cmd[1]) {
    case 0x80:
      if (v == 0x02) presetMode = cmd[3];
      // Settings{} resets only the picture options; the preset mode, stored reverse, status and
      // mark cursor keep their values.
      if (v == 0x01 || (v == 0x00 && presetMode != 0)) s = Settings{};
      break;
    case 0x81: s.initial = v; break;
    case 0x82: s.hRev = storedHRev = v; break;
    case 0x83: s.vRev = storedVRev = v; break;
    case 0x84: s.nega = v; break;
    case 0x85: s.phaseOn = v; break;
    case 0x86: stepPhase(cmd); break;
    case 0x87: s.phaseOffset = static_cast<uint16_t>((v << 8) | cmd[3]); break;
    case 0x88: s.hRev = v; break;
    case 0x89: s.vRev = v; break;
    case 0x8A: s.gamma = v; break;
    case 0x8B: s.language = v; break;
    case 0x8C: s.runMark = v; break;
    case 0x8D: s.hGain = v; break;
    case 0x8E: s.vGain = v; break;
    case 0x8F:
      storedHRev = s.hRev;
      storedVRev = s.vRev;
      break;
    case 0x90: s.freeze = v; break;
    case 0x91: s.freezeMode = v; break;
    case 0xA0:
      s.dayNight = v;
      // A fixed mode decides the day/night state at once; automatic and external keep it.
      if (v <= 1) night = v == 0 ? 1 : 0;
      break;
    case 0xA1: s.dayNightLevel = v; break;
    case 0xA2: s.eepNoSave = v; break;
    case 0xA3: s.recChkDpt = v; break;
    case 0xA4: s.revChk = v; break;
    case 0xB0: s.blueBack = v; break;
    case 0xB1: s.colorBar = v; break;
    case 0xC0: s.pushSw = v; break;
    default: break;
  }
}

bool OptionsSim::answer(const Frame& cmd, Frame& reply) {
  // Reads reach write's default case and change nothing. An unknown C1 also passes through write
  // unchanged and is then refused with false.
  write(cmd);
  switch (cmd[1]) {
    case 0x00: case 0x80: case 0x81:
      triple(reply, presetMode, s.initial, 0);
      return true;
    case 0x01: case 0x82: case 0x83: case 0x84: case 0x88: case 0x89:
      triple(reply, s.hRev, s.vRev, s.nega);
      return true;
    case 0x02: case 0x85: case 0x86:
      triple(reply, s.phaseOn, hi(s.phase), lo(s.phase));
      return true;
    case 0x03:
      triple(reply, hi(phaseMax), lo(phaseMax), 0);
      return true;
    case 0x87:
      triple(reply, hi(s.phaseOffset), lo(s.phaseOffset), 0);
      return true;
    case 0x04: case 0x8A: case 0x8B: case 0x8C:
      triple(reply, s.gamma, s.language, s.runMark);
      return true;
    case 0x05:
      // Of these status values, only night is changed here, and only by a fixed day/night mode.
      triple(reply, alarm, motion, night);
      return true;
    case 0x06:
      triple(reply, boardPosition, boardHNotRev, boardVNotRev);
      return true;
    case 0x07:
      triple(reply, ntsc, lowResolution, 0);
      return true;
    case 0x08: case 0x8D: case 0x8E:
      triple(reply, s.hGain, s.vGain, 0);
      return true;
    case 0x09: case 0x90: case 0x91: case 0xC0:
      triple(reply, s.freeze, s.freezeMode, s.pushSw);
      return true;
    case 0x0A: case 0x8F:
      triple(reply, storedHRev, storedVRev, 0);
      return true;
    case 0x10: case 0xA0: case 0xA1:
      triple(reply, s.dayNight, s.dayNightLevel, 0);
      return true;
    case 0x11: case 0xA2: case 0xA3: case 0xA4:
      triple(reply, s.eepNoSave, s.recChkDpt, s.revChk);
      return true;
    case 0x12:
      triple(reply, 0, menu, switchMode);
      return true;
    case 0x13: case 0xB0: case 0xB1:
      triple(reply, s.blueBack, s.colorBar, 0);
      return true;
    default:
      return false;
  }
}

bool OptionsSim::answerMark(const Frame& cmd, Frame& reply) {
  // Moves clamp to 0..255, so column 16 moved left by 20 becomes 0.
  auto move = [](uint8_t at, int by) { return static_cast<uint8_t>(std::clamp(at + by, 0, 0xFF)); };
  const int step = cmd[2];
  switch (cmd[1]) {
    // Mark on/off replies with R2 only and returns before the column and row are written.
    case 0x80: mark = cmd[2]; [[fallthrough]];
    case 0x00:
      reply[2] = mark;
      return true;
    case 0x83: markColumn = move(markColumn, step); break;
    case 0x84: markColumn = move(markColumn, -step); break;
    case 0x85: markRow = move(markRow, step); break;
    case 0x86: markRow = move(markRow, -step); break;
    case 0x01: break;
    default: return false;
  }
  reply[2] = markColumn;
  reply[3] = markRow;
  return true;
}

bool OptionsSim::answerKey(const Frame& cmd, Frame& reply) {
  if (cmd[1] != 0x80) return false;
  // Keys other than Pre and Enter leave the menu as it is but are still answered.
  if (cmd[2] == kKeyEnter) menu = 1;
  if (cmd[2] == kKeyPre) menu = 0;
  triple(reply, 0, menu, switchMode);
  return true;
}

std::shared_ptr<OptionsSim> installOptionsSim(Camera& cam) {
  auto sim = std::make_shared<OptionsSim>();
  cam.setClassHandler(0x86, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  cam.setClassHandler(0x8A, [sim](const Frame& cmd, Frame& reply) { return sim->answerMark(cmd, reply); });
  Camera* camera = &cam;
  // The camera's lastKey is set only when answerKey accepted the command; other class 0x89
  // sub-commands return false without touching it.
  cam.setClassHandler(0x89, [sim, camera](const Frame& cmd, Frame& reply) {
    if (!sim->answerKey(cmd, reply)) return false;
    camera->lastKey = cmd[2];
    return true;
  });
  return sim;
}

}  // namespace camsim
