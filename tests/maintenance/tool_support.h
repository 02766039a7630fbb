// A rig for the "Tool" page: the main window against the simulated camera, connected, with the
// page's modules at hand, a way to run the page's reply handler on a reply of the test's
// choosing, and gestures on virtual time.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "lens_motion/lens_adjust.h"
#include "maintenance/defect_auto.h"
#include "maintenance/tool_page.h"
#include "maintenance/white_clip.h"
#include "picture/day_night.h"
#include "support/rig.h"

namespace tool_testing {

using camsim::Frame;
using testing_rig::frame;
using Frames = std::vector<Frame>;

struct ToolRig {
  testing_rig::Rig rig;

  explicit ToolRig(bool enterPage = true) {
    rig.connect();
    if (enterPage) rig.page("Tool");
    rig.forget();
  }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }
  template <class T>
  T& module() {
    return *rig.mw->modules.find<T>();
  }
  std::string value(const std::string& name) { return rig.value(name); }
  velnor::Session& session() { return rig.mw->session; }
  velnor::Link& link() { return *rig.mw->link; }

  // A person's gesture, then everything it led to on the line (pending timers not included).
  Frames act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
  // Lets `ms` of virtual time pass, replies included; returns what was sent meanwhile.
  Frames wait(int ms) {
    rig.forget();
    rig.clock.advance(ms);
    rig.settle();
    return rig.take();
  }
  // Runs the page's reply handler on this reply (R0..R4), with the link busy as for a reply
  // that has just come in; returns what it sent.
  Frames handle(const std::array<uint8_t, 5>& r) {
    rig.forget();
    auto& l = link();
    for (size_t i = 0; i < 5; ++i) l.buf[7 + i] = r[i];
    l.setBusyFlag(1);
    module<velnor::ToolPage>().Trans_end_Tool();
    return rig.take();
  }
  // Empties an edit and types `text` into it one character at a time.
  Frames retype(const std::string& edit, const std::string& text) {
    return act([&] {
      auto& e = get<tk::Edit>(edit);
      e.userClear();
      for (char c : text) e.userType(c);
    });
  }
};

}  // namespace tool_testing
