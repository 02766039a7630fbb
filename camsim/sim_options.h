// The simulated camera's system options and status (class 0x86), its mark cursor (class 0x8A)
// and the push-switch keys (class 0x89, sub-command 0x80).
//
// Class 0x86 reply layouts (R2..R4; a write is answered with the layout of the read of its group):
//   0x00 / 0x80, 0x81        R2 = preset mode, R3 = initial
//   0x01 / 0x82..0x84, 0x88, 0x89
//                            R2 = H reverse, R3 = V reverse, R4 = negative (0x82 / 0x83 also
//                            store the reverse, 0x88 / 0x89 change it without storing)
//   0x02 / 0x85, 0x86        R2 = phase on/off, R3:R4 = phase position
//   0x03                     R2:R3 = phase maximum
//   0x87                     R2:R3 = phase offset
//   0x04 / 0x8A..0x8C        R2 = gamma, R3 = language, R4 = run mark
//   0x05                     R2 = alarm input, R3 = motion, R4 = night
//   0x06                     R2 = board position, R3 / R4 = board H / V not reversed
//   0x07                     R2 = NTSC, R3 = low resolution
//   0x08 / 0x8D, 0x8E        R2 = H gain, R3 = V gain
//   0x09 / 0x90, 0x91, 0xC0  R2 = freeze, R3 = freeze mode, R4 = push-switch function
//   0x0A / 0x8F              R2 / R3 = stored H / V reverse (0x8F stores the reverse in force)
//   0x10 / 0xA0, 0xA1        R2 = day/night mode, R3 = automatic level
//   0x11 / 0xA2..0xA4        R2 = EEPROM no-save, R3 = P/T coordinate reverse, R4 = mask and
//                            motion coordinate reverse
//   0x12                     R3 = menu open, R4 = switch mode (0 OSD keys, 1 zoom/focus keys)
//   0x13 / 0xB0, 0xB1        R2 = blue back, R3 = colour bar
// Preset (0x80): C2 0x02 switches the preset mode to C3; C2 0x01, or 0x00 while the mode is on,
// puts the picture options back to their factory values.
// Phase (0x86): C2 0x00 / 0x01 with C3 1..10 steps down / up by C3; anything else is the new
// position C2:C3. The two meanings share the sub-command, so a position 1..10 or 257..266
// written that way reads as a step. Positions stay within 0..maximum.
//
// Class 0x8A: 0x00 / 0x80 R2 = mark on/off; 0x01 and the moves 0x83 right, 0x84 left, 0x85
// down, 0x86 up (C2 = step) answer R2 = column, R3 = row.
// Class 0x89 0x80 (C2 = key: 0x00 "Pre", 0x01 "Enter", 0x02 "Down", 0x03 "Up"): "Enter" opens
// the menu, "Pre" closes it; the answer has the layout of 0x86 0x12.
#pragma once

#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

class OptionsSim {
 public:
  struct Settings {
    uint8_t initial = 0;
    uint8_t hRev = 0, vRev = 0, nega = 0;
    uint8_t phaseOn = 1;
    uint16_t phase = 300, phaseOffset = 0x0080;
    uint8_t gamma = 0, language = 0, runMark = 1;
    uint8_t hGain = 6, vGain = 6;
    uint8_t freeze = 0, freezeMode = 0, pushSw = 0;
    uint8_t dayNight = 2, dayNightLevel = 4;
    uint8_t eepNoSave = 0, recChkDpt = 0, revChk = 0;
    uint8_t blueBack = 0, colorBar = 0;
  };
  Settings s;
  uint8_t presetMode = 0;
  uint8_t storedHRev = 0, storedVRev = 0;
  uint16_t phaseMax = 768;
  // Status.
  uint8_t alarm = 0, motion = 0, night = 0;
  uint8_t boardPosition = 5, boardHNotRev = 1, boardVNotRev = 1;
  uint8_t ntsc = 1, lowResolution = 0;
  uint8_t menu = 0, switchMode = 0;
  // Mark cursor.
  uint8_t mark = 0, markColumn = 16, markRow = 12;

  bool answer(const Frame& cmd, Frame& reply);      // class 0x86
  bool answerMark(const Frame& cmd, Frame& reply);  // class 0x8A
  bool answerKey(const Frame& cmd, Frame& reply);   // class 0x89: only 0x80

 private:
  void write(const Frame& cmd);
  void stepPhase(const Frame& cmd);
};

// Registers a fresh state as the camera's classes 0x86 and 0x8A and its push-switch keys, and
// returns it (tests set and inspect the camera's settings there). The other class 0x89
// commands keep the camera's own line-settings answers.
std::shared_ptr<OptionsSim> installOptionsSim(Camera& cam);

}  // namespace camsim
