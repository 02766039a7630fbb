/*
 * Builds the class 0x85 rows for the detection settings, the area grid and the picture's motion,
 * plus the motion model those rows read. Each row is a captureless function that applies its
 * write, if any, to the shared MotionSim and then fills the reply with its group's read layout, so
 * a write's reply shows the state after it. No cell value is stored: motionValue derives each one
 * from the cell index and MotionSim::step. Only cell-0 data reads and the first sampling frame
 * advance step.
 */
#include "camsim/sim_motion.h"

#include <cstdlib>
#include <vector>

namespace camsim {
namespace {

// Cells are numbered row by row, eight to a row, so the 48 cells form six rows and cell k sits in
// row k / 8, column k % 8.
constexpr int kColumns = 8;
// The object's 300 is above 255, so it reaches any one-byte sampling threshold C4. The glow
// reaches only a C4 of 120 or less, and noise stays within 0..15.
constexpr int16_t kObject = 300, kGlow = 120;
constexpr uint8_t kNoCell = 0xFF;

void error(Frame& r) { r[0] |= 0x20; }

void put16(Frame& r, int v) {
  r[2] = static_cast<uint8_t>((v >> 8) & 0xFF);
  r[3] = static_cast<uint8_t>(v & 0xFF);
}

bool settings(MotionSim& s, const Frame&, Frame& r) {
  r[2] = s.detect;
  r[3] = s.level;
  r[4] = s.contact;
  return true;
}

bool settings2(MotionSim& s, const Frame&, Frame& r) {
  r[2] = s.alarmTime;
  r[3] = s.osd;
  return true;
}

bool areaHalf(MotionSim& s, int half, Frame& r) {
  for (int i = 0; i < 3; ++i) r[static_cast<size_t>(2 + i)] = s.area[static_cast<size_t>(3 * half + i)];
  return true;
}

bool area1Position(MotionSim& s, const Frame&, Frame& r) {
  r[2] = static_cast<uint8_t>(s.area1H);
  r[3] = static_cast<uint8_t>(s.area1V);
  return true;
}

bool area1Size(MotionSim& s, const Frame&, Frame& r) {
  r[2] = s.area1Width;
  r[3] = s.area1Height;
  return true;
}

// Sub-commands 0x18..0x1B pick area2[0..3] and 0x1C..0x1F pick area3[0..3]. For example, 0x1D
// gives i = 5, which is area3[1], the V position of area 3.
int16_t& areaField(MotionSim& s, uint8_t c1) {
  int i = c1 - 0x18;
  return i < 4 ? s.area2[static_cast<size_t>(i)] : s.area3[static_cast<size_t>(i - 4)];
}

// Cell k is watched when bit k % 8 of area row k / 8 is set; cell 19 is row 2, bit 3.
bool watched(const MotionSim& s, int k) { return (s.area[static_cast<size_t>(k / kColumns)] >> (k % kColumns)) & 1; }

// With the constructor's bytes, level 4 holds byte 102 and so threshold 154, which the object's
// 300 reaches and the glow's 120 does not.
int threshold(const MotionSim& s) { return 256 - s.levelByte[s.level]; }

// Cells of one sampling frame: rows 2f and 2f + 1, leftmost column in bit 7.
bool sample(MotionSim& s, const Frame& c, Frame& r, int frame, bool quick) {
  // Only frame 0 advances the picture, so frames 1 and 2 read the step that frame 0 moved to.
  if (frame == 0) ++s.step;
  for (int i = 0; i < 2; ++i) {
    int row = 2 * frame + i;
    uint8_t bits = 0;
    for (int col = 0; col < kColumns; ++col) {
      uint8_t bit = static_cast<uint8_t>(0x80 >> col);
      if (!(c[static_cast<size_t>(2 + i)] & bit)) continue;
      int k = row * kColumns + col;
      int v = motionValue(k, s.step);
      // The mean of this step and the last one. When the object has just moved from the left into
      // cell k, the cell gives (300 + 120) / 2 = 210.
      if (!quick) v = (v + motionValue(k, s.step - 1)) / 2;
      if (v >= c[4]) bits = static_cast<uint8_t>(bits | bit);
    }
    r[static_cast<size_t>(2 + i)] = bits;
  }
  return true;
}

const std::vector<MotionSim::Row> kMotionRows = {
    {0x10, settings},
    {0x11, settings2},
    {0x12, [](MotionSim& s, const Frame&, Frame& r) { return areaHalf(s, 0, r); }},
    {0x13, [](MotionSim& s, const Frame&, Frame& r) { return areaHalf(s, 1, r); }},
    {0x16, area1Position},
    {0x17, area1Size},
    {0x90,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.detect = c[2];
       return settings(s, c, r);
     }},
    {0x91,
     [](MotionSim& s, const Frame& c, Frame& r) {
       if (c[2] > 9) {
         error(r);
         return true;
       }
       s.level = c[2];
       return settings(s, c, r);
     }},
    {0x96,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.contact = c[2];
       return settings(s, c, r);
     }},
    {0x92,
     [](MotionSim& s, const Frame& c, Frame& r) {
       if (c[2] > 2) {
         error(r);
         return true;
       }
       s.alarmTime = c[2];
       return settings2(s, c, r);
     }},
    {0x93,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.osd = c[2];
       return settings2(s, c, r);
     }},
    {0x84,
     [](MotionSim& s, const Frame& c, Frame& r) {
       for (size_t i = 0; i < 3; ++i) s.area[i] = c[2 + i];
       return areaHalf(s, 0, r);
     }},
    {0x85,
     [](MotionSim& s, const Frame& c, Frame& r) {
       for (size_t i = 0; i < 3; ++i) s.area[3 + i] = c[2 + i];
       return areaHalf(s, 1, r);
     }},
    {0x94,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.area1H = static_cast<int8_t>(c[2]);
       s.area1V = static_cast<int8_t>(c[3]);
       s.area1Stored = c[4];
       return area1Position(s, c, r);
     }},
    {0x95,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.area1Width = c[2];
       s.area1Height = c[3];
       s.area1Stored = c[4];
       return area1Size(s, c, r);
     }},
    {0x20,
     [](MotionSim& s, const Frame& c, Frame& r) {
       if (c[2] >= kMotionCells) {
         error(r);
         return true;
       }
       if (c[2] == 0) ++s.step;
       r[2] = c[2];
       int v = motionValue(c[2], s.step);
       r[3] = static_cast<uint8_t>((v >> 8) & 0xFF);
       r[4] = static_cast<uint8_t>(v & 0xFF);
       return true;
     }},
    {0x21,
     [](MotionSim& s, const Frame& c, Frame& r) {
       if (c[2] >= kMotionCells) {
         error(r);
         return true;
       }
       if (c[2] == 0) ++s.step;
       r[2] = c[2];
       // The change can be negative. The cell the object just left along a row drops from 300 to
       // 120, giving -180, which is sent as 0xFF, 0x4C.
       int v = motionValue(c[2], s.step) - motionValue(c[2], s.step - 1);
       r[3] = static_cast<uint8_t>((v >> 8) & 0xFF);
       r[4] = static_cast<uint8_t>(v & 0xFF);
       return true;
     }},
    {0x22,
     [](MotionSim& s, const Frame&, Frame& r) {
       // Only a strictly larger value replaces the best, so ties keep the lower cell; this row
       // reads the current step without advancing it.
       int strongest = 0, strongestWatched = -1;
       for (int k = 0; k < kMotionCells; ++k) {
         int v = motionValue(k, s.step);
         if (v > motionValue(strongest, s.step)) strongest = k;
         if (watched(s, k) && (strongestWatched < 0 || v > motionValue(strongestWatched, s.step))) strongestWatched = k;
       }
       // Motion needs detection on, at least one watched cell, and the strongest watched value at
       // or above the level's threshold; otherwise R2 is 0xFF and R4 is 0.
       bool happened =
           s.detect != 0 && strongestWatched >= 0 && motionValue(strongestWatched, s.step) >= threshold(s);
       r[2] = happened ? static_cast<uint8_t>(strongestWatched) : kNoCell;
       r[3] = static_cast<uint8_t>(strongest);
       r[4] = happened ? 1 : 0;
       return true;
     }},
    {0x98, [](MotionSim& s, const Frame& c, Frame& r) { return sample(s, c, r, 0, false); }},
    {0x99, [](MotionSim& s, const Frame& c, Frame& r) { return sample(s, c, r, 1, false); }},
    {0x9A, [](MotionSim& s, const Frame& c, Frame& r) { return sample(s, c, r, 2, false); }},
    {0x9C, [](MotionSim& s, const Frame& c, Frame& r) { return sample(s, c, r, 0, true); }},
    {0x9D, [](MotionSim& s, const Frame& c, Frame& r) { return sample(s, c, r, 1, true); }},
    {0x9E, [](MotionSim& s, const Frame& c, Frame& r) { return sample(s, c, r, 2, true); }},
};

// Areas 2 and 3: one read row per field.
std::vector<MotionSim::Row> areaFieldRows() {
  std::vector<MotionSim::Row> rows;
  for (uint8_t c1 = 0x18; c1 <= 0x1F; ++c1) {
    // A row's answer is a plain function pointer, so the lambda cannot capture c1 and takes the
    // field from the command's own C1 instead.
    rows.push_back({c1, [](MotionSim& s, const Frame& c, Frame& r) {
                      put16(r, areaField(s, c[1]));
                      return true;
                    }});
  }
  return rows;
}

}  // namespace

int motionObjectCell(uint32_t s) { return static_cast<int>(s % kMotionCells); }

int16_t motionValue(int k, uint32_t s) {
  int obj = motionObjectCell(s);
  if (k == obj) return kObject;
  // Glow needs a distance of exactly one row or one column. Cells 7 and 8 are next to each other
  // in number but sit on different rows, so they do not glow for each other.
  int dr = std::abs(k / kColumns - obj / kColumns), dc = std::abs(k % kColumns - obj % kColumns);
  if (dr + dc == 1) return kGlow;
  // Noise is (37k + 11s) mod 16; unsigned wrapping leaves a mod-16 result unchanged. For k = 2 and
  // s = 0 it is 74 mod 16 = 10.
  return static_cast<int16_t>((static_cast<uint32_t>(k) * 37u + s * 11u) % 16u);
}

void addMotionRows(MotionSim& sim) {
  sim.add(kMotionRows);
  sim.add(areaFieldRows());
}

}  // namespace camsim
