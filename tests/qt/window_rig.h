// The main window on a real port, driven by the Qt event loop: the rig of the tests that take
// the line away in the middle of an action (an adapter pulled, a device server gone). The test
// opens the window on its port, arms a cut at the Nth frame of the action, and checks what the
// user was told.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "line_support.h"
#include "link/link.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "shell/main_window.h"
#include "support/rig.h"
#include "support/small_disk.h"
#include "toolkit/control.h"

namespace window_rig {

// One line of a command file.
inline std::string commandLine(uint8_t c0, int address, int word) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X%04X%04X\r\n", c0, address, word);
  return b;
}

inline std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// After a line failure in the middle of an activity: the one box of the failure comes first, and
// a dump or an upload adds one saying where it stopped. Returns how many boxes there are.
template <class Rig>
size_t transferStopped(Rig& r, const std::string& activity) {
  const bool transfer = activity == "dump" || activity == "upload";
  const size_t boxes = transfer ? 2 : 1;
  EXPECT_EQ(r.dialogs.shown.size(), boxes) << r.said();
  if (transfer && r.dialogs.shown.size() == 2) {
    const std::string& text = r.dialogs.shown[1].text;
    EXPECT_NE(text.find(activity == "dump" ? "dump stopped at word" : "upload stopped at line"), std::string::npos) << text;
    EXPECT_NE(text.find("the line failed"), std::string::npos) << text;
  }
  return boxes;
}

template <class Port>
struct WindowRig {
  std::string dir;
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler};
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  std::unique_ptr<Port> port;
  std::unique_ptr<velnor::MainWindow> mw;
  int lineErrors = 0;
  // What takes the line away, done as the Nth frame of an action goes on it (see arm()).
  std::function<void()> cut;

  explicit WindowRig(const char* tag) : dir(testfs::makeTempDir(tag)) { std::filesystem::create_directory(files()); }
  // The window and its port go first: the rig that derives owns what the port talks to.
  void closeWindow() {
    mw.reset();
    port.reset();
  }
  ~WindowRig() {
    closeWindow();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  // Where the tests' files go; it holds nothing else.
  std::string files() const { return dir + "/files"; }

  void openWindow(std::unique_ptr<Port> p) {
    port = std::move(p);
    mw = std::make_unique<velnor::MainWindow>(scheduler, dialogs, screen, *port, velnor::Level::Debug);
    auto inner = port->onLineError;
    port->onLineError = [this, inner] {
      ++lineErrors;
      if (inner) inner();
    };
    mw->link->trace = [this](const char* d, const std::string&) {
      if (std::string(d) != "TX" || cutAtFrame_ == 0) return;
      if (++framesSinceArm_ == cutAtFrame_) {
        cutAtFrame_ = 0;
        if (cut) cut();
      }
    };
    mw->FormCreate(0);
    mw->form.show();
  }
  // The line goes away as the action's Nth frame is written; what was said before is forgotten.
  void arm(int frame) {
    dialogs.shown.clear();
    lineErrors = 0;
    framesSinceArm_ = 0;
    cutAtFrame_ = frame;
  }

  bool timerRunning(const char* name) { return mw->form.get<tk::Timer>(name).running(); }
  bool settled() { return !timerRunning("PONTimer1") && !timerRunning("PONTimer2") && !timerRunning("BaudTimer1"); }
  // The probe found the camera and the active page's read chain came back.
  bool waitConnected(int ms) {
    uint64_t before = mw->link->repliesReceived;
    return pump.waitFor(ms, [&] { return mw->link->repliesReceived >= before + 2 && settled(); });
  }
  bool waitIdle(int ms) {
    return pump.waitFor(ms, [&] { return mw->link->busy() == 0 && settled(); });
  }
  // CPU seconds the event loop takes over `ms` with nothing to do.
  double idleCpuSeconds(int ms) {
    const double cpu0 = line_rig::processCpuSeconds();
    pump.waitFor(ms, [] { return false; });
    return line_rig::processCpuSeconds() - cpu0;
  }
  void page(const std::string& caption) { mw->PageControl1->userSelect(mw->PageControl1->indexOfCaption(caption)); }
  template <class T>
  T& get(const std::string& name) {
    return mw->form.get<T>(name);
  }
  std::string said() const {
    std::string s;
    for (const auto& d : dialogs.shown) s += d.text + " / " + d.detail + "\n";
    return s;
  }

 private:
  int cutAtFrame_ = 0;
  int framesSinceArm_ = 0;
};

}  // namespace window_rig
