// A connected rig with the motion class of the simulated camera at hand, and the motion
// settings and grid modules.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_motion.h"
#include "lens_motion/motion.h"
#include "lens_motion/motion_grid.h"
#include "support/rig.h"

namespace motion_rig {

using camsim::Frame;
using testing_rig::frame;

// The "Mot" page chain from the area grid on, as sent after a change of area 1.
inline std::vector<Frame> chainFromArea() {
  std::vector<Frame> f = {frame(0x85, 0x12), frame(0x85, 0x13), frame(0x85, 0x16), frame(0x85, 0x17),
                          frame(0x85, 0x23)};
  for (uint8_t c1 = 0x18; c1 <= 0x1F; ++c1) f.push_back(frame(0x85, c1));
  f.push_back(frame(0x85, 0x22));
  return f;
}

inline std::vector<Frame> motChain() {
  std::vector<Frame> f = {frame(0x85, 0x10), frame(0x85, 0x11)};
  for (const Frame& x : chainFromArea()) f.push_back(x);
  return f;
}

struct MotionRig {
  testing_rig::Rig rig;
  std::shared_ptr<camsim::MotionSim> sim;

  // The camera's state can be set in `prepare` before the tool connects.
  explicit MotionRig(velnor::Level level = velnor::Level::All,
                     const std::function<void(camsim::MotionSim&)>& prepare = {})
      : rig(level) {
    sim = camsim::installMotionSim(rig.cam);
    if (prepare) prepare(*sim);
    rig.connect();
    rig.forget();
  }

  velnor::MotionSettings& settings() { return *rig.mw->modules.find<velnor::MotionSettings>(); }
  velnor::MotionGrid& grid() { return *rig.mw->modules.find<velnor::MotionGrid>(); }
  velnor::Link& link() { return *rig.mw->link; }

  std::string value(const std::string& spec) { return rig.value(spec); }

  // A person's gesture, then everything it led to on the line.
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }

  // Runs a reply handler as for a reply that has just come in to the command `sent` (C0, C1, C2);
  // returns what it sent.
  std::vector<Frame> handle(const std::function<void()>& handler, const std::array<uint8_t, 3>& sent,
                            const std::array<uint8_t, 5>& reply) {
    rig.forget();
    auto& l = link();
    for (size_t i = 0; i < 3; ++i) l.buf[i] = sent[i];
    for (size_t i = 0; i < 5; ++i) l.buf[7 + i] = reply[i];
    l.setBusyFlag(1);
    handler();
    return rig.take();
  }
};

}  // namespace motion_rig
