// The main window on a real pseudo-terminal with the Qt serial port and Qt timers, the
// simulated camera serving the other end.
#include <gtest/gtest.h>

#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "support/rig.h"

namespace {

// The camera answers at 9,600; the server must open before it starts, and the port then opens the
// server's slave path.
TEST(PtyEndToEnd, TheProbeFindsTheCameraAndTheHomePageIsRead) {
  camsim::Camera cam(9600, 1);
  camsim::installFaithfulHandlers(cam);
  camsim::PtyServer server(cam);
  std::string err;
  ASSERT_TRUE(server.open(&err)) << err;
  server.start();
  {
    velnor::qt::QtScheduler scheduler;
    velnor::qt::QtPump pump(scheduler);
    testing_rig::RecordingDialogs dialogs;
    tk::Screen screen;
    velnor::qt::QtSerialPort port(server.slavePath());
    velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::User);
    std::vector<std::string> wire;
    // Each frame is logged as its direction and hex, so the checks below can index the wire in the
    // order it was sent and received.
    mw.link->trace = [&](const char* dir, const std::string& hex) { wire.push_back(std::string(dir) + " " + hex); };
    std::vector<std::string> panel1;
    mw.StatusBar1->onViewChange = [&] {
      // Records panel 1 only when its text changes, so repeated redraws of the same text add
      // nothing.
      if (panel1.empty() || panel1.back() != mw.StatusBar1->panel(1)) panel1.push_back(mw.StatusBar1->panel(1));
    };
    mw.FormCreate(0);
    mw.form.show();

    auto pageReadAnswered = [&] {
      for (size_t i = 0; i + 1 < wire.size(); ++i) {
        // The read counts as answered when its frame is followed directly by a received frame
        // beginning "80"; rfind at position 0 is a prefix test.
        if (wire[i] == "TX 8000 0100 0000 7F" && wire[i + 1].rfind("RX 80", 0) == 0) return true;
      }
      return false;
    };
    ASSERT_TRUE(pump.waitFor(8000, pageReadAnswered)) << ::testing::PrintToString(wire);
    // The probe: the line-settings read at 9,600 answered, then the home page's first read.
    ASSERT_GE(wire.size(), 4u);
    EXPECT_EQ(wire[0], "TX 8911 0000 0000 66");
    EXPECT_EQ(wire[1].substr(0, 7), "RX 8911");
    EXPECT_EQ(wire[2], "TX 8000 0100 0000 7F");
    EXPECT_EQ(mw.StatusBar1->panel(0), "Comm. Connecting");
    EXPECT_NE(std::find(panel1.begin(), panel1.end(), "8000 0100 0000 7F"), panel1.end());
    // The baud-rate choice stays at its first entry after the probe.
    EXPECT_EQ(mw.connection->T_baud_rate->itemIndex(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
    // panel1 is declared after mw and so destroyed first; clearing the handler keeps a status-bar
    // redraw during mw's teardown from touching it.
    mw.StatusBar1->onViewChange = nullptr;
  }
  server.stop();
}

}  // namespace
