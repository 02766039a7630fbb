// The command line's profile operations: save, compare or apply a profile on every camera given,
// all at once, one main window and one link per camera on the same event loop, through the
// pages as a person would; a line per camera at the end.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "shell/levels.h"

namespace tk {
class Dialogs;
class Scheduler;
}  // namespace tk
namespace velnor {
class MainWindow;
class SerialPort;
}  // namespace velnor
namespace velnor::automation {
class Pump;
}

namespace velnor::profiles {

enum class ProfileOp { Save, Compare, Apply };

// Exit statuses: every camera saved, alike or applied and verified; some setting differs, or was
// not written or not verified, or the file could not be written; the profile cannot be read or
// is refused; a camera could not be reached or stopped answering. A site's status is the highest
// of its cameras'.
inline constexpr int kProfileDone = 0, kProfileDiffers = 1, kProfileRefused = 2, kProfileNoCamera = 3;

struct ProfileCamera {
  std::string name;  // "Com1 /dev/ttyUSB0", an address of the site file
  int comPort = 1;   // the main window's port number (its caption and the design's ID handling)
  std::function<std::unique_ptr<SerialPort>()> open;
};

struct ProfileRun {
  ProfileOp op = ProfileOp::Save;
  std::string path;
  std::vector<ProfileCamera> cameras;
  Level level = Level::All;
  std::string toolVersion;
  std::string date;  // for the header of a saved profile
  // Apply a profile saved from a camera of another firmware version all the same.
  bool force = false;
};

struct ProfileTools {
  tk::Scheduler& scheduler;
  tk::Dialogs& dialogs;
  automation::Pump& pump;
  // Each camera's main window as it is made (the trace file, the resend setting).
  std::function<void(MainWindow&)> onWindow = {};
};

int runProfile(const ProfileTools& tools, const ProfileRun& run, std::ostream& out, std::ostream& err);

// A site file: one camera per line, a device path or a network address; blank lines and lines
// beginning with # are skipped. Cameras named by line, or "line N: ..." on a malformed line.
struct SiteFile {
  std::vector<std::string> devices;
  std::string error;
};
SiteFile parseSiteFile(const std::string& text);

}  // namespace velnor::profiles
