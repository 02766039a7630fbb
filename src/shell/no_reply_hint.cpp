#include "shell/no_reply_hint.h"

#include <algorithm>

#include "toolkit/control.h"
#include "toolkit/scheduler.h"

namespace velnor {

std::string slowAnswerHint(int tries) {
  // Tries beyond the usual count are those whose answers a settle may have discarded.
  return "Waiting for a slow answer from the camera: try " + std::to_string(tries) + " of " +
         std::to_string(std::max(tries, Resender::kMaxTries)) + ", no need to press Cancel";
}

namespace {
bool closedHint(const std::string& note) {
  return note == kPortClosedHint || note == kNotConnectedHint || note == kConnectionLostHint;
}
}  // namespace

bool showsNoReplyHint(const std::string& note) {
  return note == kNoReplyHint || note == kDamagedRepliesHint || note == kLeftBusyHint || closedHint(note);
}

NoReplyHint::NoReplyHint(ModuleContext& ctx)
    : link_(ctx.link), scheduler_(ctx.scheduler), resender_(ctx.resender), status_(ctx.form.get<tk::StatusBar>("StatusBar1")) {
  NoReplyTimer = &ctx.form.add<tk::Timer>("NoReplyTimer", kNoReplyMs);
  NoReplyTimer->onTimer = [this] { NoReplyTimerTimer(); };
  link_.observers.push_back([this](const LineEvent& e) { onLine(e); });
  // The start-up clears the busy flag itself; "Cancel" ends in the start-up as well.
  ctx.connection.startupResets.push_back([this] { hide(); });
  ctx.connection.cancelHooks.push_back([this] { hide(); });
  link_.drainStarted.push_back([this] {
    NoReplyTimer->stop();
    status_.setNote(kDrainHint, tk::StatusBar::Tone::Plain);
  });
  auto closed = [this] {
    const SerialPort& port = link_.port();
    NoReplyTimer->stop();
    // Only a network port fails by itself before it is open, and only a network port is made
    // anew by "Cancel"; a local adapter has to be plugged in again first.
    show(port.failedOpening() ? kNotConnectedHint : port.reconnectsOnCancel() ? kConnectionLostHint : kPortClosedHint);
  };
  link_.lineFailed.push_back(closed);
  // The failure itself, before its box: while the box is up the hint already says the port is
  // closed, not that a slow answer is awaited.
  link_.portObservers.push_back([this, closed](const PortEvent& e) {
    if (e.what == PortEvent::LineFailed || (e.what == PortEvent::OpenFailed && link_.port().failedOpening())) closed();
  });
}

void NoReplyHint::onLine(const LineEvent& e) {
  // The hint shows whenever the busy flag has stayed set for two seconds: each command gets
  // its own two seconds; a reply that is passed over, or one that is taken and leaves the flag
  // set, and a bad checksum that sets it, let the count go on (or start it).
  switch (e.kind) {
    case LineKind::Sent:
      damaged_ = false;
      if (status_.note() == kDrainHint) status_.setNote("");
      arm();
      break;
    case LineKind::BadChecksum:
      damaged_ = true;
      if (status_.note() == kNoReplyHint) status_.setNote(kDamagedRepliesHint);
      if (!NoReplyTimer->running()) arm();
      break;
    case LineKind::Reply:
      if (!NoReplyTimer->running()) arm();
      break;
    case LineKind::Released:
      hide();
      break;
    default:
      break;
  }
}

void NoReplyHint::NoReplyTimerTimer() {
  NoReplyTimer->stop();
  if (link_.busy() == 0) return;
  // A closed port answers nothing: the hint says it is closed, whatever the link still awaits.
  if (!link_.port().isOpen()) return;
  // The next command waits for the camera's late answers, and the note says so.
  if (link_.machine().draining()) return;
  // A transfer's word that will be sent again if its answer does not come: the tool is not
  // stuck, and the user is told which try it waits on.
  if (link_.machine().settling()) {
    // Noise keeps the line from falling quiet: no answer can be read, however long the tool
    // waits, so the user is asked to look at the cable rather than told to wait. Looked at again,
    // as the noise may stop.
    show(kDamagedRepliesHint);
    arm();
  } else if (link_.machine().resendWait()) {
    if (link_.machine().deadline() <= scheduler_.nowMs()) {
      // The try's time ends this very moment: the link decides first (the command goes out
      // again, or is waited for without another try), and the hint is looked at right after.
      NoReplyTimer->setInterval(1);
      NoReplyTimer->start();
      return;
    }
    status_.setNote(slowAnswerHint(link_.machine().tries()), tk::StatusBar::Tone::Plain);
    // Looked at again: a page's read whose tries are spent is waited for without a resend.
    arm();
  } else if (link_.machine().state() == LinkMachine::State::Handling && !closedHint(status_.note())) {
    // Nothing is outstanding: "no reply" would send the user to the cable for nothing.
    show(kLeftBusyHint);
  } else if (!closedHint(status_.note())) {
    show(damaged_ ? kDamagedRepliesHint : kNoReplyHint);
  }
}

void NoReplyHint::arm() {
  NoReplyTimer->setInterval(kNoReplyMs);
  NoReplyTimer->start();
}

void NoReplyHint::show(const char* hint) { status_.setNote(hint); }

void NoReplyHint::hide() {
  NoReplyTimer->stop();
  // The note may tell something else meanwhile (a transfer's resends and time left).
  const std::string& note = status_.note();
  if (showsNoReplyHint(note) || note == kDrainHint) status_.setNote("");
  if (note.rfind("Waiting for a slow answer", 0) == 0) resender_.restoreNote();
}

}  // namespace velnor
