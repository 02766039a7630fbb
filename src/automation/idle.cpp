/*
 * Reports what keeps the main window busy: an outstanding command on the link, then each listed
 * timer that exists and runs, joined by commas; an empty result means idle.
 */
#include "automation/idle.h"

#include "shell/main_window.h"

namespace velnor::automation {
namespace {

const char* const kBusyTimers[] = {"PONTimer1",    "PONTimer2",     "BaudTimer1", "TrackTimer",
                                   "LensADJTimer", "AutoKizuTimer", "WCLIPTimer", "BurstTimer"};

}  // namespace

std::string busyReason(MainWindow& mw) {
  std::string why;
  if (mw.link->busy() != 0) why = "a command is outstanding";
  for (const char* name : kBusyTimers) {
    auto* t = mw.form.findAs<tk::Timer>(name);
    if (!t || !t->running()) continue;
    why += (why.empty() ? "" : ", ") + std::string(name) + " is running";
  }
  return why;
}

}  // namespace velnor::automation
