// "No reply" made visible: a command outstanding for two seconds puts a hint beside the status
// panels until the next valid reply, "Cancel" or the connection start-up takes it away. The
// link itself still waits as long as it takes; the hint only tells the user what to do.
#pragma once

#include <string>

#include "link/module.h"

namespace tk {
class StatusBar;
class Timer;
}  // namespace tk

namespace velnor {

inline constexpr const char* kNoReplyHint = "No reply from the camera: check the cable, then press Cancel";
// What came instead were frames with a wrong checksum: the camera answers, the line spoils it.
inline constexpr const char* kDamagedRepliesHint =
    "Only damaged replies from the camera: check the cable and the line settings, then press Cancel";
// The port failed (an adapter pulled out, a network server gone).
// The link stayed busy with nothing outstanding: the camera answered, and the page's handler
// sends nothing more (a page that reads nothing further, a transfer that stands on an answer it
// does not take).
inline constexpr const char* kLeftBusyHint = "The camera answered, but not what this page waits for: press Cancel to go on";
inline constexpr const char* kPortClosedHint = "The port is closed: plug the adapter in again, then press Cancel";
// A network port: the connection could not be made, or stood and was lost.
inline constexpr const char* kNotConnectedHint =
    "The connection to the server could not be made: check the address and the server, then press Cancel";
inline constexpr const char* kConnectionLostHint = "The connection to the server was lost: press Cancel to connect again";
// The note shows one of the hints above.
bool showsNoReplyHint(const std::string& note);
inline constexpr int kNoReplyMs = 2000;
// A transfer's word whose answer is slow: the tool waits on by itself, trying again.
std::string slowAnswerHint(int tries);
// The next command waits for late answers of the camera's that could be taken for its own.
inline constexpr const char* kDrainHint =
    "Waiting up to 6 s for late answers from the camera before the next command: no need to press Cancel";

class NoReplyHint : public Module {
 public:
  explicit NoReplyHint(ModuleContext& ctx);

  tk::Timer* NoReplyTimer;

 private:
  void onLine(const LineEvent& e);
  void NoReplyTimerTimer();
  void hide();
  void show(const char* hint);
  // The count starts: the hint is due in kNoReplyMs.
  void arm();

  Link& link_;
  tk::Scheduler& scheduler_;
  Resender& resender_;
  tk::StatusBar& status_;
  bool damaged_ = false;  // a frame with a wrong checksum came since the command went out
};

}  // namespace velnor
