// When the tool is idle for a script or a profile: no command outstanding, and none of the
// timers running that mean it is still busy with something it started.
#pragma once

#include <string>

namespace velnor {
class MainWindow;
}

namespace velnor::automation {

// Why the main window is not idle ("a command is outstanding, PONTimer1 is running"), or "".
std::string busyReason(MainWindow& mw);

}  // namespace velnor::automation
