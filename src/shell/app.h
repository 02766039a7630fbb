// The application: the port chooser Form2 (the main window of the run), the push-switch panel
// Form3, and the main window Form1 that "GO" creates.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/connection.h"
#include "link/serial_port.h"
#include "shell/levels.h"
#include "shell/main_window.h"
#include "toolkit/control.h"

namespace tk {
class Dialogs;
class Screen;
class Scheduler;
}  // namespace tk

namespace velnor::automation {
class Pump;
}
namespace velnor::profiles {
class ProfileMenu;
}

namespace velnor {

struct AppOptions {
  Level level = Level::User;
  // The serial port behind ComN (1..4), and the device name shown for it in the chooser.
  std::function<std::unique_ptr<SerialPort>(int portNumber)> openPort;
  std::function<std::string(int portNumber)> describePort;
  // The chooser's network field: an address written there is what "GO" opens for the chosen
  // ComN (openAddress), instead of ComN's device. The recent addresses, most recent first,
  // come from the user's settings and go back there through saveRecentAddresses.
  std::function<std::unique_ptr<SerialPort>(const std::string& address)> openAddress;
  std::vector<std::string> recentAddresses;
  std::function<void(const std::vector<std::string>&)> saveRecentAddresses;
  // The line each port's camera answered on last (the key is the port's device or address), for
  // "GO" to try first; none: every start-up searches. rememberLines is the menu item's start state.
  std::function<std::optional<RememberedLine>(const std::string& port)> recallLine;
  std::function<void(const std::string& port, const RememberedLine&)> rememberLine;
  bool rememberLines = true;
  std::function<void(bool)> saveRememberLines;
  // Lets the tool work while the menu's profile entries read the pages; none: they do nothing.
  automation::Pump* pump = nullptr;
  std::string toolVersion = "velnor";
};

class App {
 public:
  App(tk::Scheduler& scheduler, tk::Dialogs& dialogs, tk::Screen& screen, AppOptions options);
  ~App();

  tk::Form& form2() { return form2_; }
  tk::Form& form3() { return form3_; }
  MainWindow* form1() { return main_.get(); }

  // "GO": creates and shows the main window, or brings the open one to the front.
  void Com_Port_GoClick();

  // The view's hooks around the main window's life.
  std::function<void(MainWindow&)> onMainWindowCreated;
  std::function<void(MainWindow&)> onMainWindowDestroying;

  tk::Scheduler& scheduler() { return scheduler_; }
  tk::Screen& screen() { return screen_; }

 private:
  void declareForm2();
  void declareForm3();
  void showPortDevice();
  // The address in the network field, "" when the field is blank; false (with the reason shown
  // under the field) when the text is no address.
  bool fieldAddress(std::string& address);
  void rememberAddress(const std::string& address);
  void wireRememberedLines(MainWindow& mw);

  tk::Scheduler& scheduler_;
  tk::Dialogs& dialogs_;
  tk::Screen& screen_;
  AppOptions options_;
  tk::Form form2_;
  tk::Form form3_;
  tk::RadioGroup* comPort_ = nullptr;
  tk::Label* portDevice_ = nullptr;
  tk::Edit* netAddress_ = nullptr;
  tk::ComboBox* netRecent_ = nullptr;
  tk::Label* netMessage_ = nullptr;
  std::unique_ptr<SerialPort> port_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<profiles::ProfileMenu> profileMenu_;
};

}  // namespace velnor
