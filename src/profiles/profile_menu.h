// The main window's "Camera" menu entries for profiles: save the connected camera's settings,
// compare it with a profile, apply a profile to it; with the page being read in the status bar
// and the result as a list a person can read, copy and save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tk {
class Dialogs;
}

namespace velnor {
class MainWindow;
}

namespace velnor::automation {
class Pump;
}

namespace velnor::profiles {

enum class ProfileOp;
class ProfileSession;

class ProfileMenu {
 public:
  // pump lets the tool work (replies, timers, the window) while a profile's pages are read.
  ProfileMenu(MainWindow& mw, tk::Dialogs& dialogs, automation::Pump& pump, std::string toolVersion);
  void run(ProfileOp op);
  bool running() const { return running_; }

 private:
  void save();
  void compare();
  void apply();
  ProfileSession makeSession();
  // The result as a list; its "Save..." writes the rows as text.
  void showResult(const std::string& caption, const std::string& header, const std::vector<std::string>& rows);

  MainWindow& mw_;
  tk::Dialogs& dialogs_;
  automation::Pump& pump_;
  std::string toolVersion_;
  bool running_ = false;
};

}  // namespace velnor::profiles
