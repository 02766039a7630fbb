/*
 * Supplies the detection parameter rows of class 0x85, MotionSim's constructor and row dispatch,
 * and the installer that wires the whole class to the camera. The installer adds these rows before
 * the motion rows. It then registers a handler that holds the shared sim and forwards each command
 * to answer, which scans the rows in the order they were added.
 */
#include "camsim/sim_motion_params.h"

#include "camsim/sim_motion.h"

namespace camsim {
namespace {

void put16(Frame& reply, uint16_t v) {
  reply[2] = static_cast<uint8_t>(v >> 8);
  reply[3] = static_cast<uint8_t>(v & 0xFF);
}

uint16_t get16(const Frame& cmd) { return static_cast<uint16_t>(cmd[2] << 8 | cmd[3]); }

// Pair p covers levels 2p and 2p + 1, so pair 2 answers with the bytes of levels 4 and 5.
bool pair(MotionSim& s, uint8_t p, Frame& reply) {
  if (p > 4) {
    reply[0] |= 0x20;
    return true;
  }
  reply[2] = p;
  reply[3] = s.levelByte[2 * p];
  reply[4] = s.levelByte[2 * p + 1];
  return true;
}

const std::vector<MotionSim::Row> kDetectionParameterRows = {
    {0x14,
     [](MotionSim& s, const Frame&, Frame& r) {
       put16(r, s.interval);
       return true;
     }},
    {0x23,
     [](MotionSim& s, const Frame&, Frame& r) {
       put16(r, s.intervalFix);
       return true;
     }},
    {0x15, [](MotionSim& s, const Frame& c, Frame& r) { return pair(s, c[2], r); }},
    {0x9F,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.interval = get16(c);
       put16(r, s.interval);
       return true;
     }},
    {0x9B,
     [](MotionSim& s, const Frame& c, Frame& r) {
       s.intervalFix = get16(c);
       s.intervalFixFrom = c[4];
       put16(r, s.intervalFix);
       return true;
     }},
    {0xA0,
     [](MotionSim& s, const Frame& c, Frame& r) {
       if (c[2] > 9) {
         r[0] |= 0x20;
         return true;
       }
       s.levelByte[c[2]] = c[3];
       // The reply is the pair that holds the level just written: level 7 gives pair 3, which
       // carries the bytes of levels 6 and 7.
       return pair(s, static_cast<uint8_t>(c[2] / 2), r);
     }},
};

}  // namespace

MotionSim::MotionSim() {
  // Thresholds from 250 for "MIN" down to 34 for "MAX".
  for (size_t l = 0; l < levelByte.size(); ++l) levelByte[l] = static_cast<uint8_t>(256 - (250 - 24 * l));
}

bool MotionSim::answer(const Frame& cmd, Frame& reply) {
  for (const Row& row : rows) {
    // The first row with this C1 that returns true gives the answer; the result is false when none
    // does.
    if (row.c1 == cmd[1] && row.answer(*this, cmd, reply)) return true;
  }
  return false;
}

void addDetectionParameterRows(MotionSim& sim) { sim.add(kDetectionParameterRows); }

std::shared_ptr<MotionSim> installMotionSim(Camera& cam) {
  auto sim = std::make_shared<MotionSim>();
  addDetectionParameterRows(*sim);
  addMotionRows(*sim);
  cam.setClassHandler(0x85, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  return sim;
}

}  // namespace camsim
