// A rig at level "Debug" against a camera whose colour, option, mark and status state the test
// sets, with the colour, options, mark, camera status and push-switch modules at hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_colour.h"
#include "camsim/sim_options.h"
#include "picture/colour.h"
#include "picture/mark.h"
#include "picture/system_options.h"
#include "maintenance/camera_status.h"
#include "shell/push_switch.h"
#include "support/rig.h"

namespace options_rig {

using camsim::Frame;
using testing_rig::frame;

struct OptionsRig {
  testing_rig::Rig rig{velnor::Level::Debug};
  std::shared_ptr<camsim::ColourSim> colourCam = camsim::installColourSim(rig.cam);
  std::shared_ptr<camsim::OptionsSim> optionsCam = camsim::installOptionsSim(rig.cam);

  velnor::Colour& colour() { return *rig.mw->modules.find<velnor::Colour>(); }
  velnor::SystemOptions& options() { return *rig.mw->modules.find<velnor::SystemOptions>(); }
  velnor::MarkCursor& mark() { return *rig.mw->modules.find<velnor::MarkCursor>(); }
  velnor::CameraStatus& status() { return *rig.mw->modules.find<velnor::CameraStatus>(); }
  velnor::Link& link() { return *rig.mw->link; }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }

  // A control's value as the automation contract reads it, or "NAME.enabled" / "NAME.visible".
  std::string value(const std::string& spec) { return rig.value(spec); }

  // Puts a reply into the transfer buffer with the link busy, as when it has just come in.
  void reply(uint8_t r0, uint8_t r1, uint8_t r2 = 0, uint8_t r3 = 0, uint8_t r4 = 0) {
    rig.forget();
    auto& l = link();
    const uint8_t r[7] = {r0, r1, r2, r3, r4, 0, 0};
    for (int i = 0; i < 7; ++i) l.buf[7 + i] = r[i];
    l.setBusyFlag(1);
  }
  // Runs a decoder on that reply as a reply handler does; returns what reached the camera
  // meanwhile (it must be nothing) and leaves the link idle.
  std::vector<Frame> decode(const std::function<void()>& decoder, uint8_t r0, uint8_t r1, uint8_t r2 = 0,
                            uint8_t r3 = 0, uint8_t r4 = 0) {
    reply(r0, r1, r2, r3, r4);
    decoder();
    auto sent = rig.take();
    link().clearBusy();
    return sent;
  }

  // Sets controls from code the way a decoder does, with the link busy, so nothing is sent.
  void quietly(const std::function<void()>& set) {
    auto& l = link();
    const uint8_t was = l.busy();
    l.setBusyFlag(1);
    set();
    l.setBusyFlag(was);
  }

  // Connects and shows a page: its read chain runs; what it sent is forgotten.
  void showPage(const std::string& caption) {
    rig.connect();
    rig.page(caption);
    rig.forget();
  }
};

}  // namespace options_rig
