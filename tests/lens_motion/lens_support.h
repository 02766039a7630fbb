// A rig for the lens topic: the main window against a simulated camera whose lens the test
// sets up, on virtual time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_lens.h"
#include "lens_motion/dptz.h"
#include "lens_motion/lens.h"
#include "support/rig.h"

namespace lens_testing {

using camsim::Frame;
using testing_rig::frame;

struct LensRig {
  testing_rig::Rig rig;
  std::shared_ptr<camsim::LensSim> cam = camsim::installLensSim(rig.cam);

  explicit LensRig(bool connect = true) {
    if (connect) rig.connect();
  }
  // Shows a page, lets its read chain run, and forgets what it sent.
  void show(const std::string& caption) {
    rig.page(caption);
    rig.forget();
  }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }
  velnor::Lens& lens() { return *rig.mw->modules.find<velnor::Lens>(); }
  velnor::Dptz& dptz() { return *rig.mw->modules.find<velnor::Dptz>(); }
  velnor::Session& session() { return rig.mw->session; }
  bool busy() const { return rig.mw->link->busy() != 0; }
  // What a gesture sends, answers and follow-up reads included.
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
  // A person types the whole text into an emptied edit, one character at a time.
  void retype(const std::string& edit, const std::string& text) {
    auto& e = get<tk::Edit>(edit);
    e.userClear();
    for (char c : text) e.userType(c);
  }
  // The answer to the next command comes this late, keeping the link busy meanwhile.
  void nextReplyLate(int ms) {
    rig.cam.lateMs = ms;
    rig.cam.inject(camsim::Fault::LateReply);
  }
};

// Lens class frames: a read or a write with its data bytes.
inline Frame lensFrame(uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0) {
  return frame(0x83, c1, c2, c3, c4);
}

// A write followed by the reads its answer starts.
inline std::vector<Frame> then(Frame write, std::vector<Frame> rest) {
  rest.insert(rest.begin(), write);
  return rest;
}

// Only the frames with this class and one of these sub-commands.
inline std::vector<Frame> only(const std::vector<Frame>& sent, uint8_t c0, std::initializer_list<uint8_t> c1s) {
  std::vector<Frame> out;
  for (const Frame& f : sent) {
    if (f[0] != c0) continue;
    for (uint8_t c1 : c1s) {
      if (f[1] == c1) out.push_back(f);
    }
  }
  return out;
}

}  // namespace lens_testing
