/*
 * Models the class 0x83 lens, whose answer() runs each command through one cycle. groupOf() picks
 * the reply group or hands the command to others, and advance() steps any running zoom or focus
 * move once. The command's own change is then applied, focusAfterZoom() lets auto focus follow the
 * zoom, and the group's read layout fills the reply. Window commands also rewrite the window's DSP
 * registers. installLensSim wires the lens to the camera and, when given one, to the position
 * store's read and move hooks.
 */
#include "camsim/sim_lens.h"

#include <algorithm>

#include "camsim/sim_positions.h"

namespace camsim {
namespace {

// Speed 0..4 gives a step of 5..25 per lens command, and larger speeds count as 4.
int stepOf(uint8_t speed) { return 5 * (std::min<int>(speed, 4) + 1); }
// The int16_t cast reads C2:C3 as two's complement, so 0xFF 0x9C gives -100.
int signedWord(uint8_t hi, uint8_t lo) { return static_cast<int16_t>(hi << 8 | lo); }
int point(int v, int lo, int hi) { return hi > lo ? ((v - lo) * 10 + (hi - lo) / 2) / (hi - lo) : 0; }

void putWord(Frame& r, int v) {
  r[2] = static_cast<uint8_t>((v >> 8) & 0xFF);
  r[3] = static_cast<uint8_t>(v & 0xFF);
}

// The group whose read layout answers a sub-command; -1 for one the lens lacks.
int groupOf(uint8_t c1) {
  switch (c1) {
    case 0x00: case 0x80: case 0x81: case 0x82: case 0x8B: case 0x8D: case 0x8F: case 0x90: case 0x91:
      return 0x00;
    case 0x01: case 0x83: case 0x84: case 0x85: case 0x8C: case 0x8E: case 0x92: case 0x93:
      return 0x01;
    case 0x02: case 0x86: case 0x87: case 0x88: case 0x89:
      return 0x02;
    case 0x03: case 0x8A:
      return 0x03;
    case 0x04: case 0x94: case 0x95:
      return 0x04;
    case 0x05: case 0x96:
      return 0x05;
    case 0x09: case 0x0A:
      return c1;
    case 0x10: case 0xB0: case 0xB1: case 0xB2:
      return 0x10;
    case 0x20: case 0xC0: case 0xC1:
      return 0x20;
    case 0x22: case 0xC2: case 0xC3:
      return 0x22;
    default:
      return -1;
  }
}

}  // namespace

int LensSim::bestFocus() const {
  int span = focusMax - focusMin;
  int z = zoomMax > 0 ? zoom * 1000 / zoomMax : 0;  // per mille of the zoom range
  // With the default ranges (span 1500) at zoom 0, mode 0 gives -100 + 187 = 87 and mode 1 gives
  // -100 + 375 = 275. Mode 2 ignores zoom, and trackValue 255 there gives focusMax.
  switch (trackMode) {
    case 2: return focusMin + span * trackValue / 255;
    case 1: return focusMin + span / 4 + span * z / 2000;
    default: return focusMin + span / 8 + span * z * 3 / 4000;
  }
}

void LensSim::moveTo(int zoomPos, int focusPos) {
  zoom = std::clamp(zoomPos, 0, zoomMax);
  focus = std::clamp(focusPos, focusMin, focusMax);
  zoomMove = focusMove = 0;
}

void LensSim::advance() {
  if (zoomMove) {
    zoom = std::clamp(zoom + zoomMove * stepOf(zoomSpeed), 0, zoomMax);
    // Reaching either end of the range clears the direction, which ends the continuous move by
    // itself.
    if (zoom == 0 || zoom == zoomMax) zoomMove = 0;
  }
  if (focusMove) {
    focus = std::clamp(focus + focusMove * stepOf(focusSpeed), focusMin, focusMax);
    if (focus == focusMin || focus == focusMax) focusMove = 0;
  }
}

// Auto focus follows every zoom movement; ZOOM+AF focuses once when a zoom movement ends.
void LensSim::focusAfterZoom(bool zoomMoved, bool zoomEnded) {
  if ((autoFocus && zoomMoved) || (zoomAf && zoomEnded)) focus = bestFocus();
}

void LensSim::writeWindowRegisters() {
  if (!mem) return;
  // W 0 stands for 256, and the window size is the full 720x480 frame times 8 / mag; for example,
  // W 16 gives 360x240.
  int mag = w == 0 ? 256 : w;
  int width = 720 * 8 / mag, height = 480 * 8 / mag;
  // The window is centred and then shifted by x/144 of the free width, so x = ±72 puts it against
  // an edge. For example, W 16 and x 72 give hstart 180 + 180 = 360.
  int hstart = (720 - width) / 2 + x * (720 - width) / 144;
  int vstart = (480 - height) / 2 + y * (480 - height) / 108;
  // Each register keeps the low 16 bits, so a negative x or y is stored in two's complement.
  auto set = [this](uint8_t reg, int v) { mem->dsp[reg] = static_cast<uint16_t>(v & 0xFFFF); };
  set(0x67, mag);
  set(0x06, hstart);
  set(0x6C, x);
  set(0x65, y);
  set(0x73, vstart);
  set(0x74, vstart + 1);
  set(0x6D, width);
  set(0x6F, 0x0100 | digitalZoomOn);
  set(0x70, 0x0100 | opticalDigital);
  set(0x75, 480 - vstart - height);
  set(0x76, 480 - vstart - height + 1);
}

bool LensSim::answer(const Frame& cmd, Frame& reply) {
  const uint8_t c1 = cmd[1], c2 = cmd[2], c3 = cmd[3], c4 = cmd[4];
  int group = groupOf(c1);
  // A sub-command the lens lacks goes to others; with no others set, it returns false.
  if (group < 0) return others && others(cmd, reply);
  const int zoomBefore = zoom;
  const bool zoomWasMoving = zoomMove != 0;
  // A running move steps before the command is applied, so every lens command, reads included,
  // advances the lens. A move that hits its range end here counts as ended for ZOOM+AF.
  advance();
  bool zoomEnded = zoomWasMoving && zoomMove == 0;
  switch (c1) {
    // A move takes its first step on the command that starts it; if the same move was already
    // running, it steps twice on this command.
    case 0x80: zoomMove = -1; advance(); break;
    case 0x81: zoomMove = +1; advance(); break;
    // Stop counts as a zoom end only when a move was still running, so ZOOM+AF focuses once rather
    // than on every stop.
    case 0x82: zoomEnded = zoomMove != 0; zoomMove = 0; break;
    case 0x83: focusMove = -1; advance(); break;
    case 0x84: focusMove = +1; advance(); break;
    case 0x85: focusMove = 0; break;
    case 0x86:
      autoFocus = c2 ? 1 : 0;
      if (autoFocus) focus = bestFocus();
      break;
    case 0x87: zoomAf = c2 ? 1 : 0; break;
    case 0x88: afSleep = c2 ? 1 : 0; break;
    case 0x89: focus = bestFocus(); focusMove = 0; break;
    case 0x8A: digitalZoomLimit = std::min<uint8_t>(c2, 5); break;
    // Absolute and relative zoom sets count as a zoom end, so ZOOM+AF focuses after them.
    case 0x8B: zoom = std::clamp(signedWord(c2, c3), 0, zoomMax); zoomMove = 0; zoomEnded = true; break;
    case 0x8C: focus = std::clamp(signedWord(c2, c3), focusMin, focusMax); focusMove = 0; break;
    case 0x8D: {
      int div = c3 ? c3 : 10;
      // Zoom becomes C2/C3 of the range, with C3 = 0 read as 10 and C2 capped at C3; for example,
      // C2 3 with C3 0 gives 3 * 1115 / 10 = 334.
      zoom = std::clamp(std::min<int>(c2, div) * zoomMax / div, 0, zoomMax);
      zoomMove = 0;
      zoomEnded = true;
      break;
    }
    case 0x8E: {
      int div = c3 ? c3 : 10;
      focus = focusMin + std::min<int>(c2, div) * (focusMax - focusMin) / div;
      focusMove = 0;
      break;
    }
    case 0x8F: magDisplay = c2 ? 1 : 0; break;
    case 0x90: zoom = std::min(zoom + (c2 << 8 | c3), zoomMax); zoomEnded = true; break;
    case 0x91: zoom = std::max(zoom - (c2 << 8 | c3), 0); zoomEnded = true; break;
    case 0x92: focus = std::min(focus + (c2 << 8 | c3), focusMax); break;
    case 0x93: focus = std::max(focus - (c2 << 8 | c3), focusMin); break;
    case 0x94: zoomSpeed = std::min<uint8_t>(c2, 4); break;
    case 0x95: focusSpeed = std::min<uint8_t>(c2, 4); break;
    case 0x96: scaleDisplay = c2 ? 1 : 0; break;
    case 0xB0: trackMode = std::min<uint8_t>(c2, 2); break;
    case 0xB1: trackValue = c2; break;
    case 0xB2: afMode = c2 ? 1 : 0; break;
    case 0xC0:
      // X and Y are signed bytes clamped to ±72 and ±54; W is stored as sent, and
      // writeWindowRegisters() turns 0 into 256.
      x = std::clamp<int>(static_cast<int8_t>(c2), -72, 72);
      y = std::clamp<int>(static_cast<int8_t>(c3), -54, 54);
      w = c4;
      writeWindowRegisters();
      break;
    case 0xC1:
      x = y = 0;
      w = 8;
      writeWindowRegisters();
      break;
    case 0xC2: opticalDigital = c2 ? 1 : 0; writeWindowRegisters(); break;
    case 0xC3: digitalZoomOn = c2 ? 1 : 0; writeWindowRegisters(); break;
    default: break;
  }
  // Runs after the command, so a zoom set here is followed too. Because the comparison with
  // zoomBefore includes the step advance() took first, a mere read during a zoom move also
  // refocuses under auto focus.
  focusAfterZoom(zoom != zoomBefore, zoomEnded);

  switch (group) {
    case 0x00: putWord(reply, zoom); reply[4] = magDisplay; break;
    case 0x01: putWord(reply, focus); break;
    case 0x02: reply[2] = autoFocus; reply[3] = zoomAf; reply[4] = afSleep; break;
    case 0x03: reply[2] = digitalZoomLimit; break;
    case 0x04: reply[2] = zoomSpeed; reply[3] = focusSpeed; break;
    case 0x05:
      reply[2] = static_cast<uint8_t>(point(zoom, 0, zoomMax));
      reply[3] = static_cast<uint8_t>(point(focus, focusMin, focusMax));
      reply[4] = scaleDisplay;
      break;
    case 0x09: putWord(reply, focusMin); break;
    case 0x0A: putWord(reply, focusMax); break;
    case 0x10: reply[2] = trackMode; reply[3] = trackValue; reply[4] = afMode; break;
    case 0x20:
      reply[2] = static_cast<uint8_t>(x & 0xFF);
      reply[3] = static_cast<uint8_t>(y & 0xFF);
      reply[4] = w;
      break;
    case 0x22: reply[2] = opticalDigital; reply[3] = digitalZoomOn; break;
    default: break;
  }
  return true;
}

std::shared_ptr<LensSim> installLensSim(Camera& cam, std::shared_ptr<PositionSim> positions) {
  auto lens = std::make_shared<LensSim>();
  lens->mem = &cam.mem;
  // Written once at install, so the DSP registers match the default window before any 0xC0..0xC3
  // command arrives.
  lens->writeWindowRegisters();
  cam.setClassHandler(0x83, [lens](const Frame& cmd, Frame& reply) { return lens->answer(cmd, reply); });
  if (positions) {
    positions->readLens = [lens] {
      return LensNow{static_cast<uint16_t>(lens->zoom), static_cast<uint16_t>(lens->focus)};
    };
    positions->moveLens = [lens](LensNow n) {
      // Stored words are read back as signed, so a saved focus of -100 (0xFF9C) returns as -100
      // before moveTo clamps it.
      lens->moveTo(static_cast<int16_t>(n.zoom), static_cast<int16_t>(n.focus));
    };
  }
  return lens;
}

}  // namespace camsim
