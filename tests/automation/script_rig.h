// An application (port chooser, main window, switch panel) whose ports reach the simulated
// camera over the loopback, on virtual time, driven by the script runner.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "automation/runner.h"
#include "automation/script_dialogs.h"
#include "automation/virtual_pump.h"
#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "shell/app.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace testing_rig {

struct ScriptRig {
  tk::VirtualClock clock;
  std::ostringstream out, err;
  velnor::automation::ScriptDialogs dialogs{out};
  tk::Screen screen;
  camsim::Camera cam;
  camsim::LoopbackPort* port = nullptr;  // behind the last "GO"
  int openedPort = 0;
  std::string failOpen;  // the reason the next opened port fails to open with
  velnor::App app;
  velnor::automation::VirtualPump pump{clock};

  explicit ScriptRig(velnor::Level level = velnor::Level::All) : app(clock, dialogs, screen, options(level)) {
    camsim::installFaithfulHandlers(cam);
  }

  int run(const std::string& script) {
    velnor::automation::ScriptRunner runner(app, dialogs, pump, out, err);
    return runner.run(script);
  }
  // Output so far, then forgotten.
  std::string takeOut() {
    std::string s = out.str();
    out.str({});
    return s;
  }
  velnor::MainWindow& mw() { return *app.form1(); }

 private:
  velnor::AppOptions options(velnor::Level level) {
    velnor::AppOptions o;
    o.level = level;
    o.openPort = [this](int n) {
      auto p = std::make_unique<camsim::LoopbackPort>(cam, clock);
      p->failNextOpen = failOpen;
      port = p.get();
      openedPort = n;
      return p;
    };
    return o;
  }
};

inline const char* kConnect = "go\nwait idle 15000\n";

}  // namespace testing_rig
