// A setting changed while the link waits for another answer cannot be sent: the tool has one
// command outstanding at a time. Rather than let the control show a value the camera does not
// have, the status bar says the change was not sent, and once the link is free the page is read
// again, so every control shows the camera's value; the person changes it again then.
#pragma once

#include <cstdint>

#include "link/module.h"

namespace tk {
class Control;
class StatusBar;
class Timer;
}  // namespace tk

namespace velnor {

inline constexpr const char* kNotSentBusy =
    "Not sent: the camera was still answering another command. The page shows the camera's values again";

class BusyChange : public Module {
 public:
  explicit BusyChange(ModuleContext& ctx);

  tk::Timer* BusyChangeTimer;

 private:
  void gesture(tk::Control& c, bool begins);
  void BusyChangeTimerTimer();

  Link& link_;
  Router& router_;
  Connection& connection_;
  Resender& resender_;
  tk::StatusBar& status_;
  uint64_t refusalsBefore_ = 0, sentBefore_ = 0;
  int depth_ = 0;
};

}  // namespace velnor
