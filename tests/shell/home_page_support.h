// A rig on the home page "EASY" against a simulated camera whose title the test sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_title.h"
#include "shell/home_page.h"
#include "support/rig.h"

namespace home_rig {

using camsim::Frame;
using testing_rig::frame;

struct HomeRig {
  testing_rig::Rig rig{velnor::Level::Debug};
  std::shared_ptr<camsim::TitleSim> title = camsim::installTitleSim(rig.cam);

  velnor::HomePage& home() { return *rig.mw->modules.find<velnor::HomePage>(); }
  velnor::Link& link() { return *rig.mw->link; }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }
  // A control's value as the automation contract reads it, or "NAME.enabled".
  std::string value(const std::string& spec) { return rig.value(spec); }
  // Connects (the home page's chain runs) and forgets what was sent.
  void connected() {
    rig.connect();
    rig.forget();
  }
  // What a gesture sends, answers and follow-up reads included.
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
};

// The title read of positions 1..20.
inline std::vector<Frame> titleReads() {
  std::vector<Frame> f;
  for (uint8_t i = 1; i <= 20; ++i) f.push_back(frame(0x80, 0x00, i));
  return f;
}

}  // namespace home_rig
