// A main window with no port, no dialogs and no time passing: for knowing its controls before a
// camera is connected (a script's control names, a profile's settings).
#pragma once

#include "link/serial_port.h"
#include "shell/main_window.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace velnor::automation {

class NoPort : public SerialPort {
 public:
  void setPortNumber(int) override {}
  void setBaudRate(int) override {}
  void setStopBits(int) override {}
  bool open() override { return false; }
  void close() override {}
  bool isOpen() const override { return false; }
  bool write(const uint8_t*, size_t) override { return false; }
  size_t read(uint8_t*, size_t) override { return 0; }
  size_t bytesAvailable() const override { return 0; }
  int errorCode() const override { return 0; }
  std::string errorString() const override { return {}; }
  std::string deviceName() const override { return {}; }
};

class NoDialogs : public tk::Dialogs {
 public:
  tk::Answer message(const std::string&, const std::string&, tk::Buttons, tk::Icon, const std::string&) override {
    return tk::Answer::Ok;
  }
  std::optional<std::string> openFile(const tk::FileDialogSpec&) override { return std::nullopt; }
  std::optional<std::string> saveFile(const tk::FileDialogSpec&) override { return std::nullopt; }
};

struct OfflineWindow {
  explicit OfflineWindow(Level level = Level::Debug) : mw(clock, dialogs, screen, port, level) {}
  tk::VirtualClock clock;
  NoDialogs dialogs;
  tk::Screen screen;
  NoPort port;
  MainWindow mw;
};

}  // namespace velnor::automation
