// A rig for defect-pixel correction: the main window against a simulated camera whose defect
// detector and table the test sets up, on virtual time.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_defects.h"
#include "maintenance/defect_auto.h"
#include "maintenance/defect_table.h"
#include "support/rig.h"

namespace defect_testing {

using camsim::Frame;
using testing_rig::frame;

inline std::vector<Frame> then(std::vector<Frame> a, const std::vector<Frame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 30 reads of the table, 0x0C0..0x0DD.
inline std::vector<Frame> tableReads() {
  std::vector<Frame> out;
  for (int w = 0x0C0; w <= 0x0DD; ++w) out.push_back(frame(0x9D, 0x00, static_cast<uint8_t>(w)));
  return out;
}

struct DefectRig {
  testing_rig::Rig rig{velnor::Level::All};
  std::shared_ptr<camsim::DefectSim> cam = camsim::installDefectSim(rig.cam);

  DefectRig() { rig.connect(); }

  void show(const std::string& caption) {
    rig.page(caption);
    rig.forget();
  }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }
  std::string value(const std::string& spec) { return rig.value(spec); }
  velnor::DefectAuto& autoKizu() { return *rig.mw->modules.find<velnor::DefectAuto>(); }
  velnor::DefectTable& table() { return *rig.mw->modules.find<velnor::DefectTable>(); }
  velnor::Link& link() { return *rig.mw->link; }
  bool timerRunning() { return get<tk::Timer>("AutoKizuTimer").running(); }

  // Lets replies and the pauses between passes run until the link and the pause timer rest.
  void finish() {
    for (int i = 0; i < 100; ++i) {
      rig.settle(5000);
      if (!timerRunning()) return;
      rig.clock.advance(1000);
    }
  }
  // A gesture and everything it led to on the line.
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    finish();
    return rig.take();
  }
  // A click on a button, or on a check box (which toggles it).
  void click(const std::string& name) {
    if (auto* box = rig.mw->form.findAs<tk::CheckBox>(name)) {
      box->userClick();
    } else {
      get<tk::Button>(name).userClick();
    }
  }

  // Runs a reply handler on a reply put into the transfer buffer, the link busy as for a reply
  // that has just come in; returns what it sent.
  std::vector<Frame> handle(const std::function<void()>& handler, const std::array<uint8_t, 5>& r) {
    rig.forget();
    auto& l = link();
    for (size_t i = 0; i < 5; ++i) l.buf[7 + i] = r[i];
    l.setBusyFlag(1);
    handler();
    return rig.take();
  }
  // The messages shown, as "caption: text".
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (auto& m : rig.dialogs.shown) out.push_back(m.caption + ": " + m.text);
    return out;
  }
};

// The frames of one pass of the search: the five measurements.
inline std::vector<Frame> measurements() {
  std::vector<Frame> out;
  for (uint8_t i = 1; i <= 5; ++i) out.push_back(frame(0x9A, i));
  return out;
}

// A pass that stores (h, v) in slot 1..15.
inline std::vector<Frame> storingPass(int slot, uint16_t h, uint16_t v) {
  auto index = static_cast<uint8_t>(slot - 1);
  return then(measurements(), {frame(0x9A, 0x81, index, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h & 0xFF)),
                               frame(0x9A, 0x82, index, static_cast<uint8_t>(0x04 | (v >> 8)),
                                     static_cast<uint8_t>(v & 0xFF))});
}

// The end of a run: detector off, then the camera's own settings back.
inline std::vector<Frame> runEnd() { return {frame(0x9A, 0x80, 0x00), frame(0x86, 0x80, 0x01)}; }

}  // namespace defect_testing
