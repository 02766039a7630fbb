// A rig at level "Debug" against a camera whose exposure state the test sets, with the
// exposure, backlight and ALC page modules at hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_exposure.h"
#include "picture/alc_page.h"
#include "picture/backlight.h"
#include "picture/exposure.h"
#include "support/rig.h"

namespace picture_rig {

using camsim::Frame;
using testing_rig::frame;

struct ExposureRig {
  testing_rig::Rig rig{velnor::Level::Debug};
  std::shared_ptr<camsim::ExposureSim> cam = camsim::installExposureSim(rig.cam);

  velnor::Exposure& exposure() { return *rig.mw->modules.find<velnor::Exposure>(); }
  velnor::Backlight& backlight() { return *rig.mw->modules.find<velnor::Backlight>(); }
  velnor::AlcPage& alc() { return *rig.mw->modules.find<velnor::AlcPage>(); }
  velnor::Link& link() { return *rig.mw->link; }

  // A control's value or "NAME.enabled", as the automation contract reads them.
  std::string value(const std::string& spec) { return rig.value(spec); }

  // Puts a reply into the transfer buffer and runs `decoder` on it as a reply handler does,
  // with the link busy; returns what reached the camera meanwhile (it must be nothing).
  std::vector<Frame> decode(const std::function<void()>& decoder, uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3,
                            uint8_t r4) {
    rig.forget();
    auto& l = link();
    const uint8_t reply[7] = {r0, r1, r2, r3, r4, 0, 0};
    for (int i = 0; i < 7; ++i) l.buf[7 + i] = reply[i];
    l.setBusyFlag(1);
    decoder();
    l.clearBusy();
    return rig.take();
  }

  // Runs a page's reply handler on a reply put into the transfer buffer (the link busy, as for
  // a reply that has just come in); returns what it sent.
  std::vector<Frame> handle(const std::function<void()>& handler, const std::array<uint8_t, 5>& r) {
    rig.forget();
    auto& l = link();
    for (size_t i = 0; i < 5; ++i) l.buf[7 + i] = r[i];
    l.setBusyFlag(1);
    handler();
    return rig.take();
  }

  // A person's gesture, then everything it led to on the line.
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
};

}  // namespace picture_rig
