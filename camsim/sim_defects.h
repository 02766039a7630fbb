// The simulated camera's defect-pixel detector and correction (command class 0x9A).
//
// The sensor carries a few defective pixels, each seen at a position in the even and in the
// odd field with a peak level in each. The detector reports the brightest pixel that the
// correction table does not already cover; with every defect covered it reports the sensor's
// brightest ordinary pixel (the noise floor). The table is the 15-slot one kept in the DSP
// EEPROM words 0x0C0..0x0DD (slot n: H word 0x0C0 + 2(n-1), V word with ON/F/R flags after
// it); writes land there and in the DSP registers of the same numbers.
//
// Reply layouts (R2..R5):
//   0x00 / 0x80        R2 = correction switch (0x80 writes C2; "Go1" uses it to arm the detector)
//   0x01 .. 0x06       R2:R3 = even X, even Y, even peak, odd X, odd Y, odd peak of the candidate
//   0x81 / 0x82        slot C2 (0..14) H or V word := C3:C4; R2 = slot, R3:R4 = the stored word
//   0x83               cursor on slot C2 (1..15) or off (0); R2 = cursor
// A slot or cursor number out of range is answered with an error reply and changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camsim/camera.h"

namespace camsim {

class DefectSim {
 public:
  struct Pixel {
    uint16_t evenX = 0, evenY = 0, oddX = 0, oddY = 0;
    uint16_t evenPeak = 0, oddPeak = 0;
    // A defect the correction cannot hide: the detector finds it again after it is stored.
    bool correctable = true;
  };

  // Four defects of decreasing brightness, then a dark noise floor.
  std::vector<Pixel> defects = {
      {0x123, 0x045, 0x123, 0x045, 0x0500, 0x04F0, true},
      {0x2A0, 0x0F1, 0x2A1, 0x0F0, 0x0300, 0x0300, true},
      {0x010, 0x1C0, 0x010, 0x1C1, 0x0180, 0x0170, true},
      {0x3FE, 0x002, 0x3FE, 0x002, 0x0090, 0x0088, true},
  };
  Pixel noise = {0x155, 0x0AA, 0x1A0, 0x033, 0x0008, 0x0007, true};

  uint8_t correction = 0;
  uint8_t cursor = 0;

  // The pixel the detector reports now.
  const Pixel& candidate() const;
  bool covered(const Pixel& p) const;

  bool answer(const Frame& cmd, Frame& reply);

  explicit DefectSim(Memories& mem) : mem_(mem) {}

 private:
  Memories& mem_;
};

// Registers a fresh detector as the camera's class 0x9A and returns it.
std::shared_ptr<DefectSim> installDefectSim(Camera& cam);

}  // namespace camsim
