// The application through its Qt view, connected to the in-process simulated camera on a
// virtual clock: "GO" pressed on the port chooser, the probe run, the first page read.
#pragma once

#include <QApplication>
#include <QPushButton>

#include <memory>
#include <string>

#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "qt/view.h"
#include "shell/app.h"
#include "support/rig.h"

namespace qt_testing {

struct SimulatedView {
  tk::VirtualClock clock;
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam;
  std::unique_ptr<velnor::App> app;
  std::unique_ptr<velnor::qt::View> view;
  velnor::MainWindow* form1 = nullptr;

  explicit SimulatedView(velnor::Level level) {
    camsim::installFaithfulHandlers(cam);
    velnor::AppOptions options;
    options.level = level;
    options.openPort = [this](int) { return std::make_unique<camsim::LoopbackPort>(cam, clock); };
    options.describePort = [](int n) { return "/dev/ttyS" + std::to_string(n - 1); };
    app = std::make_unique<velnor::App>(clock, dialogs, screen, std::move(options));
    view = std::make_unique<velnor::qt::View>(*app);
    qobject_cast<QPushButton*>(view->widget(app->form2().get<tk::Button>("Com_Port_Go")))->click();
    form1 = app->form1();
  }

  // Lets at least `minMs` of virtual time pass, then until the link is free (8 s at most).
  void settle(int minMs) {
    for (int t = 0; t < 8000 && (t < minMs || form1->link->busy()); t += 10) clock.advance(10);
    QApplication::processEvents();
  }
};

}  // namespace qt_testing
