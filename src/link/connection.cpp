#include "link/connection.h"

#include <algorithm>

#include "toolkit/control.h"

namespace velnor {
namespace {

struct Rate {
  int baud;
  const char* text;
  const char* tryText;
};

// Probe index 1..3 (the baud-rate index plus 1).
const Rate kRates[] = {{9600, "9,600", "Try 9,600"}, {19200, "19,200", "Try 19,200"}, {38400, "38,400", "Try 38,400"}};
const std::vector<std::string> kBaudItems = {"9,600bps", "19,200bps", "38,400bps"};
constexpr const char* kConnecting = "Comm. Connecting";
constexpr uint8_t kOneStopBit = 0xCA, kTwoStopBits = 0xCE;
// The tool's own line panel: where the camera is reached and how.
constexpr const char* kLineSearching = "finding the camera's line settings";
constexpr const char* kLineNotFound = "no camera found: press Cancel to search again";
constexpr const char* kLineFailed = "disconnected: press Cancel";
constexpr const char* kSettleFate = "during the settle, answers no command: ignored";

}  // namespace

Connection::Connection(Link& link, Session& session, Router& router, tk::Form& form1, tk::StatusBar& status,
                       tk::TabPage& easy, tk::TabPage& mdp)
    : link_(link), s_(session), router_(router), form_(form1), status_(status) {
  PONTimer1 = &form1.get<tk::Timer>("PONTimer1");
  PONTimer2 = &form1.get<tk::Timer>("PONTimer2");
  BaudTimer1 = &form1.get<tk::Timer>("BaudTimer1");
  QuickTimer = &form1.add<tk::Timer>("QuickTimer", 100);
  QuickTimer->onTimer = [this] { QuickTimerTimer(); };
  PONTimer1->onTimer = [this] { PONTimer1Timer(); };
  PONTimer2->onTimer = [this] { PONTimer2Timer(); };
  BaudTimer1->onTimer = [this] { BaudTimer1Timer(); };
  link_.lineFailed.push_back([this] { showLine(kLineFailed); });
  link_.portReady.push_back([this] { onPortReady(); });

  auto& comm = tk::groupOn(easy, "GroupBox32", "COMM");
  CommID = &comm.add<tk::Edit>("CommID", "1");
  CommID->layout.label = "ID";
  CommID->layout.width = 48;
  CommUpDown = &comm.add<tk::UpDown>("CommUpDown", 1, 239, 1, CommID);
  CommUpDown->wrap = true;
  CommUpDown->layout.newRow = false;
  IDset = &comm.add<tk::Button>("IDset", "Set");
  IDset->layout.newRow = false;
  IDset->onClick = [this] { IDsetClick(); };
  CommMode = &comm.add<tk::RadioGroup>("CommMode", "COMM Mode", std::vector<std::string>{"1:1", "1:N"}, 2, 0);
  CommMode->onClick = [this] { CommModeClick(); };

  auto& baud = tk::groupOn(easy, "GroupBox36", "Baud Rate");
  Label178 = &baud.add<tk::Label>("Label178", "*****");
  Label178->layout.label = "Camera";
  Label179 = &baud.add<tk::Label>("Label179", "*****");
  Label179->layout.label = "Tool";
  auto& stop = tk::groupOn(easy, "GroupBox37", "Stop Bit");
  Label182 = &stop.add<tk::Label>("Label182", "*****");
  Label182->layout.label = "Camera";
  Label183 = &stop.add<tk::Label>("Label183", "*****");
  Label183->layout.label = "Tool";
  baud.hide();
  stop.hide();

  auto& cam = tk::groupOn(mdp, "GroupBox38", "Camera Baud Rate -----Stop Bit");
  C_baud_rate = &cam.add<tk::RadioGroup>("C_baud_rate", "Baud Rate", kBaudItems);
  C_baud_rate->onClick = [this] { C_baud_rateClick(); };
  C_stop_bit = &cam.add<tk::RadioGroup>("C_stop_bit", "Stop Bit", std::vector<std::string>{"1bit", "2bit"});
  C_stop_bit->layout.newRow = false;
  C_stop_bit->onClick = [this] { C_stop_bitClick(); };
  Label184 = &cam.add<tk::Label>("Label184", "Camera Power OFF -> Power ON   Data Change");

  auto& tool = tk::groupOn(mdp, "GroupBox39", "Tool Baud Rate-----Stop Bit");
  T_baud_rate = &tool.add<tk::RadioGroup>("T_baud_rate", "Baud Rate", kBaudItems, 1, 2);
  T_baud_rate->cameraValue = false;
  T_baud_rate->onClick = [this] { toolLineSettingsClick(); };
  T_stop_bit = &tool.add<tk::RadioGroup>("T_stop_bit", "Stop Bit", std::vector<std::string>{"1bit", "2bit"}, 1, 0);
  T_stop_bit->layout.newRow = false;
  T_stop_bit->cameraValue = false;
  T_stop_bit->onClick = [this] { toolLineSettingsClick(); };
  Label185 = &tool.add<tk::Label>("Label185", " ");
}

void Connection::Trans_Create(int portIndex) {
  for (const char* t : {"AutoKizuTimer", "TrackTimer"}) {
    if (auto* timer = form_.findAs<tk::Timer>(t)) timer->stop();
  }
  for (auto& reset : startupResets) reset();
  form_.markCameraValuesUnread();
  status_.setPanel(0, kConnecting);
  s_.chosenPort = portIndex + 1;
  form_.setCaption("VELNOR Com" + std::to_string(s_.chosenPort));
  s_.firstContact = 1;
  s_.probeIndex = 0;
  probeWaitsForPort_ = false;
  link_.setSearching(true);
  link_.resetParser();
  link_.setIdle();
  PONTimer2->stop();
  PONTimer1->stop();
  QuickTimer->stop();
  quickItem_ = -1;
  s_.resetTopicState();
  if (tryRemembered()) return;
  PONTimer1->start();
}

int Connection::quickWaitMs(int baud) {
  // A round trip is 14 bytes of 10 bits; three of them, and 50 ms for the far end's turn-round.
  return 3 * 14 * 10 * 1000 / std::max(baud, 1) + 50;
}

bool Connection::tryRemembered() {
  if (!recallLine) return false;
  const std::optional<RememberedLine> line = recallLine();
  if (!line) return false;
  int item = -1;
  for (int i = 0; i < 3; ++i) {
    if (kRates[i].baud == line->baud) item = i;
  }
  if (item < 0) return false;
  const int stopFlag = line->stopBits == 2 ? 1 : 0;
  T_stop_bit->setItemIndex(stopFlag);
  // The same first frame the search sends, at the remembered line, at once. A port that cannot
  // be opened, or a network port still connecting, leaves it to the search.
  link_.rearmLineErrorReport();
  if (!link_.CnctDataLink(s_.chosenPort, line->baud, stopFlag) || !link_.port().ready()) return false;
  quickItem_ = item;
  Label179->setCaption(kRates[item].text);
  Label183->setCaption(stopFlag ? "2bit" : "1bit");
  status_.setPanel(0, kRates[item].tryText);
  showLine(kLineSearching);
  link_.resetParser();
  link_.setIdle();
  s_.firstContact = 1;
  link_.setSearching(true);
  CommIDRead2();
  QuickTimer->setInterval(quickWaitMs(line->baud));
  QuickTimer->start();
  return true;
}

void Connection::QuickTimerTimer() {
  // No answer at the remembered line: the search runs as on a first meeting, from its first tick.
  QuickTimer->stop();
  quickItem_ = -1;
  s_.probeIndex = 0;
  PONTimer1->start();
}

void Connection::PONTimer1Timer() {
  // The search gives each rate one tick, and its frame must reach the camera at that rate. A
  // network port counts as open while the connection is still being made (and, over RFC 2217,
  // until the server agrees to carry the line settings), and a frame written then would go out
  // only when it stands, after the rate had moved on. So a tick that finds the port not ready
  // uses up no rate and sends nothing; the port's ready signal runs the waiting rate's tick at
  // once and starts the search's clock from there (onPortReady). A connection that fails is
  // reported, and the next tick tries anew at the next rate, as a port that cannot be opened.
  if (link_.port().isOpen() && !link_.port().ready()) return;
  ++s_.probeIndex;
  if (s_.probeIndex < 1 || s_.probeIndex > 3) {
    PONTimer1->stop();
    link_.setSearching(false);
    status_.setPanel(0, kNotConnect);
    showSearchLine(kLineNotFound);
    return;
  }
  if (s_.probeIndex == 1) showSearchLine(kLineSearching);
  const Rate& rate = kRates[s_.probeIndex - 1];
  Label179->setCaption(rate.text);
  status_.setPanel(0, rate.tryText);
  int stopFlag = T_stop_bit->itemIndex() == 1 ? 1 : 0;
  Label183->setCaption(stopFlag ? "2bit" : "1bit");
  // A port that could not be opened has been told of already, at the start-up's first try.
  if (s_.probeIndex == 1 && !link_.openFailed()) link_.rearmLineErrorReport();
  for (auto& hook : probeHooks) hook();
  // A port that cannot be opened has been reported; this tick sends nothing.
  if (!link_.CnctDataLink(s_.chosenPort, rate.baud, stopFlag)) {
    showSearchLine(kLineSearching);
    return;
  }
  probeWaitsForPort_ = !link_.port().ready();
  if (probeWaitsForPort_) return;
  link_.resetParser();
  link_.setIdle();
  s_.firstContact = 1;
  link_.setSearching(true);
  CommIDRead2();
}

void Connection::onPortReady() {
  if (!probeWaitsForPort_ || !PONTimer1->running()) return;
  probeWaitsForPort_ = false;
  --s_.probeIndex;
  PONTimer1->start();
  PONTimer1Timer();
}

void Connection::onValidReply() {
  // Replies known to be stale (a late answer to a command from before the probe among them)
  // never get here: the probe goes on, and its own answer ends it.
  PONTimer1->stop();
  status_.setPanel(0, kConnecting);
  if (s_.firstContact) {
    // The end of the probe: the line settings are kept for the settle, and the reply goes to
    // no page.
    s_.firstContact = 0;
    link_.setSearching(false);
    // Only the line settings read's own answer gives the camera's stop bits; an error reply to
    // it, or a reply that came unasked, proves the rate alone, and the tool's stop bits stay.
    const bool lineSettings = link_.R(0) == 0x89 && link_.R(1) == 0x11;
    answeredItem_ = lineSettings && link_.R(2) <= 2 ? link_.R(2) : -1;
    s_.probeLineFormat = lineSettings ? link_.R(3) : T_stop_bit->itemIndex() == 1 ? kTwoStopBits : kOneStopBit;
    link_.tellFate(kFirstContactFate);
    // The answer to a command the user sent before the search's first tick (a transfer's first
    // word, a page's read) is still that command's: its handler carries the work on.
    const bool usersAnswer = link_.replyAnswered && !(link_.C(0) == 0x89 && link_.C(1) == 0x11);
    if (usersAnswer) {
      tk::Form::ReplyWrites fromReply(form_);
      router_.Trans_end();
    } else {
      link_.setIdle();
    }
    if (quickItem_ >= 0) {
      // The remembered line answered its one frame: nothing else of a search is on its way, so
      // the start-up goes on at once, as after the settle.
      QuickTimer->stop();
      s_.probeIndex = quickItem_ + 1;
      quickItem_ = -1;
      PONTimer2Timer();
      return;
    }
    PONTimer2->start();
    return;
  }
  if (PONTimer2->running() && !link_.replyAnswered) {
    // A reply that answers nothing goes to no page during the settle: a page handler could
    // send a read now, and the settle then sends the page's first read. The answer to a
    // command the user sent meanwhile is routed as usual.
    link_.tellFate(kSettleFate);
    link_.setIdle();
    return;
  }
  tk::Form::ReplyWrites fromReply(form_);
  router_.Trans_end();
}

void Connection::PONTimer2Timer() {
  PONTimer2->stop();
  int item;
  switch (s_.probeIndex) {
    case 1: item = 0; break;
    case 2: item = 1; break;
    case 3: item = 2; break;
    case 0:
      // Contact before the search's first tick ("Cancel" restarts it; a reply already on its
      // way, or a page read sent meanwhile, answers first): the camera runs at the rate the port
      // has now, so that one is kept, not the fastest.
      item = link_.lineRate() == 9600 ? 0 : link_.lineRate() == 19200 ? 1 : 2;
      break;
    default:
      PONTimer1->stop();
      status_.setPanel(0, kNotConnect);
      return;
  }
  Label179->setCaption(kRates[item].text);
  status_.setPanel(0, kRates[item].tryText);
  T_baud_rate->setItemIndex(item);
  T_stop_bit->setItemIndex((s_.probeLineFormat & 0x04) ? 1 : 0);
  showSettings(kRates[item].text, T_stop_bit->itemIndex() == 1);
  if (rememberLine) rememberLine({kRates[item].baud, T_stop_bit->itemIndex() == 1 ? 2 : 1});
  // A command the user sent during the settle keeps its answer (and its resend, or its turn on
  // the line): the page read then waits like any read refused while the link is busy. A
  // transfer started meanwhile owns the link and the page: its busy flag is its own (a dump
  // without resends stands after an error answer until "Cancel"), and the page's read would take
  // the transfer's answers.
  if (link_.transferRuns()) return;
  if (!link_.commandPending()) link_.setIdle();
  router_.PageCheck();
}

void Connection::toolLineSettingsClick() {
  if (link_.Trans_chk()) {
    Label185->setCaption("");
    BaudTimer1->start();
  } else {
    Label185->setCaption("BUSY");
  }
}

void Connection::BaudTimer1Timer() {
  BaudTimer1->stop();
  int item = T_baud_rate->itemIndex();
  const Rate& rate = kRates[item == 0 ? 0 : item == 1 ? 1 : 2];
  Label179->setCaption(rate.text);
  int stopFlag = T_stop_bit->itemIndex() == 0 ? 0 : 1;
  Label183->setCaption(stopFlag ? "2bit" : "1bit");
  if (link_.CnctDataLink(s_.chosenPort, rate.baud, stopFlag)) showSettings(rate.text, stopFlag == 1);
}

void Connection::showLine(const std::string& state) {
  const std::string device = link_.port().deviceName();
  status_.setLine(device.empty() ? state : device + " " + state);
}

void Connection::showSearchLine(const char* state) {
  if (link_.openFailed()) {
    status_.setLine("cannot open " + link_.port().deviceName() + ": " + link_.port().errorString());
  } else {
    showLine(state);
  }
}

void Connection::showSettings(const char* rate, bool twoStopBits) {
  if (!link_.port().setsLineSettings()) {
    // The rate the tool sets never reaches the server's serial port: only the camera's own
    // answer says what the line runs at.
    showLine(answeredItem_ >= 0 ? std::string(kRates[answeredItem_].text) + (twoStopBits ? " 2 stop bits" : " 1 stop bit") +
                                      ", as the camera says (the server's port sets the rate)"
                                : "the server's port sets the rate");
    return;
  }
  showLine(std::string(rate) + (twoStopBits ? " 2 stop bits" : " 1 stop bit"));
}

void Connection::CancelPushClick() {
  // "Cancel" keeps the full start-up: the remembered line is not tried again.
  QuickTimer->stop();
  quickItem_ = -1;
  // A port that could not be opened is told of again, once, as the search tries it anew. (After a
  // line failure the search's first tick does that, once it has opened the port again: a timer's
  // frame meanwhile finds the port closed, which the user has been told.)
  if (link_.openFailed()) link_.rearmLineErrorReport();
  if (link_.busy() == 1) link_.clearBusy();
  if (link_.port().reconnectsOnCancel()) link_.closePort();
  for (auto& hook : cancelHooks) hook();
  s_.probeIndex = 0;
  probeWaitsForPort_ = false;
  link_.setSearching(true);
  PONTimer1->start();
}

void Connection::ResetClick() {
  if (!link_.Trans_chk()) return;
  link_.send(0x8F, 0, 0, 0, 0, 0);
  // No reply is awaited; one that comes anyway is routed like any other.
  link_.clearBusy();
  for (auto& hook : resetHooks) hook();
}

void Connection::CommIDRead() { link_.send(0x89, 0x10, 0, 0, 0, 1); }
void Connection::CommIDRead2() { link_.send(0x89, 0x11, 0, 0, 0, 1); }

void Connection::CommIDSet() {
  CommUpDown->setPosition(link_.R(2));
  CommMode->setItemIndex(link_.R(3));
}

void Connection::CommIDSet2() {
  uint8_t r2 = link_.R(2);
  bool two = (link_.R(3) & 0x04) != 0;
  C_baud_rate->setItemIndex(r2);
  C_stop_bit->setItemIndex(two ? 1 : 0);
  if (r2 <= 2) Label178->setCaption(kRates[r2].text);
  Label182->setCaption(two ? "2bit" : "1bit");
}

void Connection::IDsetClick() {
  if (!link_.Trans_chk()) return;
  link_.send(0x89, 0x90, static_cast<uint8_t>(CommUpDown->position()), 0, 0, 2);
}

void Connection::CommModeClick() {
  if (!link_.Trans_chk()) return;
  link_.send(0x89, 0x91, static_cast<uint8_t>(CommMode->itemIndex()), 0, 0, 2);
}

void Connection::C_baud_rateClick() {
  if (!link_.Trans_chk()) return;
  link_.send(0x89, 0x93, static_cast<uint8_t>(C_baud_rate->itemIndex()), 0, 0, 2);
}

void Connection::C_stop_bitClick() {
  if (!link_.Trans_chk()) return;
  link_.send(0x89, 0x94, C_stop_bit->itemIndex() == 1 ? kTwoStopBits : kOneStopBit, 0, 0, 2);
}

}  // namespace velnor
