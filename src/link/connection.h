// Connection start-up and line settings: the baud-rate probe, the settle that adopts the
// camera's stop bits, the tool's own line settings, the camera's communication ID, mode and
// line-setting commands, and the "Cancel" and "Reset" buttons.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/router.h"
#include "link/session.h"

namespace tk {
class Form;
class TabPage;
class Timer;
class Edit;
class UpDown;
class Button;
class RadioGroup;
class Label;
class StatusBar;
}  // namespace tk

namespace velnor {

// The status panel's text once the search for the camera's line rate has ended without it.
inline constexpr const char* kNotConnect = "Not Connect";

// What the start-up does with the camera's first answer: it is taken, not passed over.
inline constexpr const char* kFirstContactFate = "first contact: the connection start-up keeps its line settings";

// The line a camera last answered on at a port: the rate and stop bits the start-up found.
struct RememberedLine {
  int baud = 0;
  int stopBits = 1;
};

class Connection {
 public:
  Connection(Link& link, Session& session, Router& router, tk::Form& form1, tk::StatusBar& status,
             tk::TabPage& easy, tk::TabPage& mdp);

  // Start-up reset of the link; portIndex is the chooser's item index (0..3).
  void Trans_Create(int portIndex);
  // Modules add the start-up resets of their own controls and timers here.
  std::vector<std::function<void()>> startupResets;
  // Run by "Cancel" before the start-up begins again.
  std::vector<std::function<void()>> cancelHooks;
  // Run by each tick of the line rate search before its frame goes out: the command outstanding
  // is dropped and the rate may change.
  std::vector<std::function<void()>> probeHooks;
  // Run by "Reset" once the camera reset has gone out.
  std::vector<std::function<void()>> resetHooks;

  // The line the camera at this port answered on before, if it is to be tried first ("GO"
  // only); and where to keep the line found. Neither set: every start-up searches.
  std::function<std::optional<RememberedLine>()> recallLine;
  std::function<void(const RememberedLine&)> rememberLine;
  // How long the remembered line is given to answer before the search runs: a few round trips
  // at its rate, at least the time a pseudo-terminal or a network takes to turn a reply round.
  static int quickWaitMs(int baud);
  void QuickTimerTimer();

  // The tool's own line panel (the status bar's line): the device and what the line does.
  void showLine(const std::string& state);
  void showSettings(const char* rate, bool twoStopBits);

  void PONTimer1Timer();
  void PONTimer2Timer();
  void BaudTimer1Timer();
  // The receive handler's hand-over for each valid reply.
  void onValidReply();

  void CancelPushClick();
  void ResetClick();

  void CommIDRead();
  void CommIDRead2();
  void CommIDSet();
  void CommIDSet2();

  tk::Edit* CommID;
  tk::UpDown* CommUpDown;
  tk::Button* IDset;
  tk::RadioGroup* CommMode;
  tk::Label *Label178, *Label179, *Label182, *Label183;
  tk::RadioGroup *C_baud_rate, *C_stop_bit, *T_baud_rate, *T_stop_bit;
  tk::Label *Label184, *Label185;
  tk::Timer *PONTimer1, *PONTimer2, *BaudTimer1, *QuickTimer;

 private:
  void IDsetClick();
  void CommModeClick();
  void C_baud_rateClick();
  void C_stop_bitClick();
  void toolLineSettingsClick();
  void onPortReady();

  Link& link_;
  Session& s_;
  Router& router_;
  tk::Form& form_;
  tk::StatusBar& status_;
  // The probe tick that opened the port found it still connecting: its rate is tried again
  // when the port becomes ready.
  bool probeWaitsForPort_ = false;
  // The rate item (0..2) of the remembered line being tried, -1 when none is.
  int quickItem_ = -1;
  // The rate item (0..2) the camera said it runs at in its first answer, -1 when that answer
  // did not say: over a raw network port the rate the tool set means nothing.
  int answeredItem_ = -1;
  bool tryRemembered();
  // The line row after a port that could not be opened, or the search's own text.
  void showSearchLine(const char* state);
};

}  // namespace velnor
