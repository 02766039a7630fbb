// A main window wired to the simulated camera over the in-process loopback, on virtual time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "shell/main_window.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace testing_rig {

// Message boxes are recorded and answered from a queue (default: OK / No / cancelled).
class RecordingDialogs : public tk::Dialogs {
 public:
  struct Shown {
    std::string caption, text, detail;
  };
  std::vector<Shown> shown;
  std::vector<tk::Answer> answers;
  std::vector<std::optional<std::string>> files;
  // Runs while a message box is up, as the application's timers do under a modal box.
  std::function<void()> whileMessage;

  tk::Answer message(const std::string& caption, const std::string& text, tk::Buttons buttons, tk::Icon,
                     const std::string& detail) override {
    shown.push_back({caption, text, detail});
    if (whileMessage) whileMessage();
    if (!answers.empty()) {
      auto a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    return buttons == tk::Buttons::YesNo || buttons == tk::Buttons::YesNoCancel ? tk::Answer::No : tk::Answer::Ok;
  }
  std::optional<std::string> nextFile() {
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.erase(files.begin());
    return f;
  }
  // Lists shown, and whether each next one is to be saved (default: closed).
  struct ListShown {
    std::string caption, header;
    std::vector<std::string> rows;
  };
  std::vector<ListShown> lists;
  std::vector<bool> saveLists;
  bool showList(const std::string& caption, const std::string& header, const std::vector<std::string>& rows) override {
    lists.push_back({caption, header, rows});
    if (saveLists.empty()) return false;
    bool save = saveLists.front();
    saveLists.erase(saveLists.begin());
    return save;
  }
  // Runs while a file dialog is open, as the application's timers do.
  std::function<void()> whileFileDialog;
  std::optional<std::string> openFile(const tk::FileDialogSpec&) override {
    if (whileFileDialog) whileFileDialog();
    return nextFile();
  }
  std::optional<std::string> saveFile(const tk::FileDialogSpec&) override { return nextFile(); }
};

struct Rig {
  tk::VirtualClock clock;
  RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam;
  camsim::LoopbackPort port{cam, clock};
  std::unique_ptr<velnor::MainWindow> mw;

  explicit Rig(velnor::Level level = velnor::Level::Debug, int camBaud = 38400, int camStop = 1)
      : cam(camBaud, camStop) {
    camsim::installFaithfulHandlers(cam);
    mw = std::make_unique<velnor::MainWindow>(clock, dialogs, screen, port, level);
    mw->FormCreate(0);
    mw->form.show();
  }

  // Lets time pass until the probe has found the camera and the active page's read chain ran.
  void connect() {
    auto running = [this](const char* t) { return mw->form.get<tk::Timer>(t).running(); };
    for (int t = 0; t < 10000; t += 10) {
      clock.advance(10);
      if (!running("PONTimer1") && !running("PONTimer2") && !running("BaudTimer1") && mw->link->busy() == 0) break;
    }
    settle();
  }
  // Runs replies and timers until the link is idle (at most `limitMs` of virtual time).
  void settle(int limitMs = 2000) {
    for (int t = 0; t < limitMs; ++t) {
      clock.runDue();
      if (mw->link->busy() == 0 && !clock.hasWorkDueNow() && nothingPendingSoon()) return;
      clock.advance(1);
    }
  }
  bool nothingPendingSoon() const {
    int64_t n = clock.nextDue();
    return n < 0 || n > clock.nowMs() + 5;
  }
  template <class T>
  T& get(const std::string& name) {
    return mw->form.get<T>(name);
  }
  // A control's value as the automation contract reads it, or NAME.enabled / .visible / .caption.
  std::string value(const std::string& spec) {
    auto dot = spec.find('.');
    tk::Control* c = mw->form.find(spec.substr(0, dot));
    if (!c) return "<no control " + spec + ">";
    if (dot == std::string::npos) return c->valueText();
    const std::string prop = spec.substr(dot + 1);
    if (prop == "enabled") return c->enabled() ? "1" : "0";
    if (prop == "visible") return c->visible() ? "1" : "0";
    if (prop == "caption") return c->caption();
    return "<no property " + prop + ">";
  }
  // A person selects the tab with this caption (and its read chain runs).
  void page(const std::string& caption) {
    mw->PageControl1->userSelect(mw->PageControl1->indexOfCaption(caption));
    settle();
  }
  // Commands the camera received since the last call, as frames.
  std::vector<camsim::Frame> take() {
    auto out = std::vector<camsim::Frame>(cam.commands.begin() + static_cast<long>(taken_), cam.commands.end());
    taken_ = cam.commands.size();
    return out;
  }
  void forget() { taken_ = cam.commands.size(); }

 private:
  size_t taken_ = 0;
};

// Builds the frame a handler must send: C0..C4, camera ID and checksum.
inline camsim::Frame frame(uint8_t c0, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0, uint8_t id = 0) {
  camsim::Frame f{c0, c1, c2, c3, c4, id, 0};
  camsim::seal(f);
  return f;
}

}  // namespace testing_rig
