// The simulated camera's lens (command class 0x83): zoom and focus positions that move with
// the commands, speeds, auto focus and its options, the digital zoom limit, the magnification
// display, the focus tracking curve and the digital pan/tilt/zoom window, whose DSP registers
// it keeps up to date in the camera's memories.
//
// Continuous moves (wide, tele, near, far) have no clock here: a moving axis advances by one
// step of its speed with every lens command the camera receives, until "stop" or the end of
// its range. Every other movement is immediate.
//
// Reply layouts (R2..R5; a write is answered with the layout of the read of its group):
//   0x00 zoom          R2:R3 zoom position, R4 magnification display   (0x80..0x82, 0x8B, 0x8D, 0x8F, 0x90, 0x91)
//   0x01 focus         R2:R3 focus position                            (0x83..0x85, 0x8C, 0x8E, 0x92, 0x93)
//   0x02 auto focus    R2 on, R3 ZOOM+AF, R4 AF sleep                  (0x86..0x89)
//   0x03 digital zoom  R2 limit 0..5                                   (0x8A)
//   0x04 speeds        R2 zoom, R3 focus (0..4)                        (0x94, 0x95)
//   0x05 scale         R2 zoom point, R3 focus point (0..10), R4 scale display  (0x96)
//   0x09, 0x0A         R2:R3 focus minimum, maximum
//   0x10 tracking      R2 mode (0 auto 1, 1 auto 2, 2 fixed), R3 fixed value, R4 AF mode  (0xB0..0xB2)
//   0x20 window        R2 X, R3 Y (signed), R4 W (0 = 256)              (0xC0, 0xC1)
//   0x22 window mode   R2 optical->digital, R3 digital zoom on          (0xC2, 0xC3)
// Other sub-commands of the class are left to the camera's generic answer.
#pragma once

#include <cstdint>
#include <memory>

#include "camsim/camera.h"

namespace camsim {

class PositionSim;

class LensSim {
 public:
  // Ranges of this lens.
  int zoomMax = 1115;
  int focusMin = -100, focusMax = 1400;

  int zoom = 0, focus = 300;
  int zoomMove = 0, focusMove = 0;  // -1, 0 or +1 while a continuous move runs
  uint8_t zoomSpeed = 2, focusSpeed = 2;
  uint8_t autoFocus = 0, zoomAf = 0, afSleep = 0;
  uint8_t digitalZoomLimit = 0, magDisplay = 0, scaleDisplay = 0;
  uint8_t trackMode = 0, trackValue = 0, afMode = 0;
  // Digital window: W is the magnification in eighths (8 = x1); 0 stands for 256.
  int x = 0, y = 0;
  uint8_t w = 8;
  uint8_t opticalDigital = 0, digitalZoomOn = 0;

  // Where auto focus puts the focus at the present zoom, by the tracking curve.
  int bestFocus() const;
  // Moves the lens as a stored position does: both axes at once, moves stopped.
  void moveTo(int zoomPos, int focusPos);

  // Fills the reply to one class 0x83 command; false for a sub-command the lens lacks.
  bool answer(const Frame& cmd, Frame& reply);
  // Sub-commands of the class that are not the lens's own (the factory adjustments) go here.
  Camera::ClassHandler others;

  // The window's DSP registers follow the window (nullptr: none kept).
  Memories* mem = nullptr;
  void writeWindowRegisters();

 private:
  void advance();
  void focusAfterZoom(bool zoomMoved, bool zoomEnded);
};

// Registers a fresh lens as the camera's class 0x83 and returns it. Given the position store,
// its "go to" moves this lens and its "save" reads it.
std::shared_ptr<LensSim> installLensSim(Camera& cam, std::shared_ptr<PositionSim> positions = nullptr);

}  // namespace camsim
