#include "link/link.h"

#include <algorithm>
#include <iterator>
#include <cstdio>

#include "link/frame.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/language.h"
#include "toolkit/scheduler.h"
#include "toolkit/screen.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {
// The text in the person's language, then the code: a translation keeps the one "%d".
std::string withCode(const char* fmt, int code) {
  const std::string text = tk::translated(fmt);
  const size_t at = text.find("%d");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(code) + text.substr(at + 2);
}
}  // namespace

Link::Link(SerialPort& port, LinkUi ui) : port_(port), ui_(ui) {
  port_.onReceive = [this] { Comm1CommReceive(); };
  port_.onLineError = [this] { reportLineError(); };
  port_.onReady = [this] {
    for (auto& f : portReady) f();
  };
}

Link::~Link() { *alive_ = false; }

int64_t Link::now() const { return ui_.scheduler ? ui_.scheduler->nowMs() : 0; }

void Link::setCursor(bool hourglass) {
  if (ui_.screen) ui_.screen->setCursor(hourglass ? tk::Cursor::Hourglass : tk::Cursor::Default);
}

void Link::clearBusy() {
  machine_.released();
  setCursor(false);
  notify(LineKind::Released, nullptr, 0);
  rearm();
}

void Link::setIdle() {
  machine_.released();
  notify(LineKind::Released, nullptr, 0);
  rearm();
}

void Link::resetParser() {
  parser_.reset();
  machine_.restart();
  // A command waiting for the line to settle or drain is dropped: the start-up takes the line
  // over, and its own first frame goes out now.
  machine_.dropWaiting();
  rearm();
}

bool Link::commOneToOne() const { return !ui_.commMode || ui_.commMode->itemIndex() == 0; }

double Link::minAnswerMs() const {
  // The command's seven bytes must reach the camera and the answer's seven come back: a reply
  // sooner than ten byte times after the write answers something sent before. Where there is
  // no real line (a pseudo-terminal) nothing can be said.
  const int rate = port_.lineRate();
  return rate > 0 ? 100000.0 / rate : 0.0;
}

void Link::writeFrame() {
  std::string hex = frameHex(buf);
  if (!port_.isOpen()) {
    // Nothing goes into a closed port, so nothing is listed or traced as sent. The command stays
    // outstanding, as after a lost reply: "Cancel" starts the link again. After a line failure
    // or a port that could not be opened the user has been told already.
    if (ui_.dialogs && !lineErrorReported_ && !openErrorReported_) {
      ui_.dialogs->message(kAppTitle, tk::translated(kNotOpenText), tk::Buttons::Ok, tk::Icon::Error);
    }
    // Nothing reaches the camera: a transfer started now ends at once, as on a line that fails.
    for (auto& f : lineFailed) f();
    return;
  }
  if (trace) trace("TX", hex);
  notify(LineKind::Sent, buf, 7);
  ++framesSent;
  if (!port_.write(buf, 7)) reportLineError();
  if (ui_.status) {
    ui_.status->setPanel(1, hex);
    ui_.status->setPanel(2, "");
  }
}

int Link::StxCommand(int n) {
  if (machine_.busy() || muted_) return 0;
  machine_.setBusy();
  setCursor(true);
  for (int i = 1; i <= 4; ++i) {
    if (i > n) buf[i] = 0;
  }
  buf[5] = static_cast<uint8_t>(ui_.cameraId ? ui_.cameraId->position() & 0xFF : 0);
  buf[6] = frameChecksum(buf, 6);
  if (ui_.scheduler && heldBack()) {
    // Its answer would come into the noise and be discarded with it, or could not be told from
    // an answer still owed to an earlier command: the frame goes out once the line has fallen
    // quiet, or once that answer can no longer come.
    rearm();
    return 0;
  }
  writeCommand();
  return 0;
}

bool Link::send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n) {
  if (!Trans_chk()) return false;
  buf[0] = c0;
  buf[1] = c1;
  buf[2] = c2;
  buf[3] = c3;
  buf[4] = c4;
  StxCommand(n);
  return true;
}

void Link::SendSeq() {
  parser_.reset();
  machine_.setBusy();
  setCursor(true);
}

void Link::stray(uint8_t b) {
  std::string h = text::hex2(b);
  stray_ += h;
  strayBytes_.push_back(b);
  // The panel shows the start of a stray run; a flood that never lets the line fall quiet must not
  // make it (and the time to redraw it) grow without end.
  constexpr size_t kPanelChars = 512;
  if (ui_.status && ui_.status->panel(2).size() < kPanelChars) ui_.status->setPanel(2, ui_.status->panel(2) + h);
}

bool Link::heldBack() {
  const bool wasDraining = machine_.draining();
  const bool held = machine_.holdsBack(buf, now());
  if (machine_.draining() && !wasDraining) {
    for (auto& f : drainStarted) f();
  }
  return held;
}

void Link::writeCommand() {
  forgetStalePartial();
  // Observers see the frame go out while nothing is outstanding yet.
  writeFrame();
  // A frame that found the port closed (or failed it) is not sent again into it.
  machine_.sent(buf, now(), rate_, port_.isOpen() ? resendKind(buf) : LinkMachine::Resend::Never, minAnswerMs());
  rearm();
}

LinkMachine::Resend Link::resendKind(const uint8_t* f) const {
  if (!resends_) return LinkMachine::Resend::Never;
  if (transfer_) return LinkMachine::Resend::Word;
  // The line search times its reads itself, one a tick at each rate.
  if (searching_) return LinkMachine::Resend::Never;
  // Reads change nothing and their answers echo what they asked, so a lost answer costs a resend,
  // not the page: the setting reads (sub-command bit 7 clear) and the memories' word reads; not a
  // read whose answer echoes only its class.
  const bool settingRead = f[0] >= 0x80 && f[0] <= 0x8A && !(f[1] & 0x80);
  if ((settingRead || memoryWordRead(f[0])) && answerKey(f).parts >= 2) return LinkMachine::Resend::Read;
  return LinkMachine::Resend::Never;
}

void Link::forgetStalePartial() {
  // The bytes of a frame come back to back: a frame begun and then silent for a settle's time is
  // the rest of something read out of step, and must not start the answer to this command.
  if (parser_.state() != ReplyParser::State::Idle && now() - lastByteAt_ >= LinkMachine::kQuietMs) {
    parser_.reset();
  }
}

int Link::r_data(uint8_t b) {
  lastByteAt_ = now();
  if (machine_.holding() && !machine_.heldByte(b, now())) {
    // Bytes right behind the reply held that are no copy of it: the reply was read out of step.
    heldBroken();
  }
  if (machine_.settling()) {
    // Bytes after a spoiled frame are shown as stray and never parsed: a frame is read only
    // from a byte that follows a silence.
    machine_.noise(now());
    stray(b);
    return ReplyParser::kNone;
  }
  const bool idleBefore = parser_.state() == ReplyParser::State::Idle;
  if (idleBefore) frameStartAt_ = now();
  int r = parser_.feed(b, buf + 7);
  if (!parser_.lastWasStray() && idleBefore && parser_.state() != ReplyParser::State::Idle) {
    frameAfterStray_ = lastStrayAt_ >= 0 && now() - lastStrayAt_ < LinkMachine::kQuietMs;
  }
  if (parser_.lastWasStray()) {
    lastStrayAt_ = now();
    stray(b);
  } else {
    flushStray();
  }
  if (parser_.replyComplete() && r != ReplyParser::kValid) {
    if (trace) trace("BAD", frameHex(buf + 7));
    notify(LineKind::BadChecksum, buf + 7, 7);
    machine_.spoiled(now());
    // In "1:1" the busy flag stays set for the command outstanding; noise on an idle line
    // never makes the tool wait for an answer nobody asked for.
    if (commOneToOne() && machine_.due()) SendSeq();
  }
  if (r == 0x06 || r == 0x15) notify(LineKind::Ack, &b, 1);
  return r;
}

void Link::flushStray() {
  if (!stray_.empty() && trace) trace("STRAY", stray_);
  if (!strayBytes_.empty()) notify(LineKind::Stray, strayBytes_.data(), strayBytes_.size());
  stray_.clear();
  strayBytes_.clear();
}

void Link::Comm1CommReceive() {
  uint8_t chunk[256];
  // Read what is waiting now; bytes that arrive while replies are handled come with the next
  // notification, so a handler that sends never sees its own reply re-entrantly. So every reply
  // completed here was on hand before any command a handler sends meanwhile, and cannot be
  // that command's answer.
  const uint64_t sentBefore = framesSent;
  size_t avail = port_.bytesAvailable();
  while (avail > 0) {
    size_t got = port_.read(chunk, avail < sizeof chunk ? avail : sizeof chunk);
    if (got == 0) break;
    avail -= got;
    for (size_t i = 0; i < got; ++i) {
      int r = r_data(chunk[i]);
      if (r < 0 || !parser_.replyComplete()) continue;
      ++repliesReceived;
      std::string hex = frameHex(buf + 7);
      if (trace) trace("RX", hex);
      notify(LineKind::Reply, buf + 7, 7);
      if (ui_.status) ui_.status->setPanel(2, hex);
      const ReplyArrival arrival{framesSent != sentBefore, frameAfterStray_, rightBehindLastFrame()};
      lastFrameEndAt_ = now();
      const bool copyOfHeld = machine_.holding();
      if (copyOfHeld) {
        // A whole copy of the reply held: the reply is judged now, the copy after it.
        machine_.copyComplete();
        judgeHeld();
      }
      if (!copyOfHeld && machine_.holds(buf + 7, now(), rate_, arrival)) {
        machine_.hold(buf + 7, now());
        heldArrival_ = arrival;
        heldAt_ = now();
        continue;
      }
      const Verdict v = machine_.reply(buf + 7, now(), rate_, arrival);
      if (v != Verdict::Taken) {
        // The command outstanding keeps waiting: the busy flag, the hourglass and the
        // "no reply" hint stay as they are.
        tellFate(verdictText(v));
        continue;
      }
      takeReply();
    }
  }
  flushStray();
  rearm();
}

bool Link::rightBehindLastFrame() const {
  // Back to back: within two byte times of the frame before, and at least within the clock's
  // millisecond after it (where the line has no rate to time, a pseudo-terminal's bytes come in
  // reads a millisecond apart). An answer to a command written after that frame comes no sooner
  // than the command's own seven bytes take.
  if (lastFrameEndAt_ < 0) return false;
  const int rate = port_.lineRate();
  const int64_t gapMs = rate > 0 ? (20000 + rate - 1) / rate : 1;
  return frameStartAt_ - lastFrameEndAt_ <= gapMs;
}

void Link::heldBroken() {
  // The reply is told of as it was read (the bytes behind it may have begun a frame in its place).
  std::copy(machine_.held(), machine_.held() + 7, buf + 7);
  tellFate(verdictText(Verdict::HeldBroken));
  parser_.reset();
}

void Link::asReceived(const uint8_t* reply7, const std::function<void()>& handle) {
  uint8_t parsing[7];
  std::copy(buf + 7, buf + 14, parsing);
  std::copy(reply7, reply7 + 7, buf + 7);
  handle();
  std::copy(parsing, parsing + 7, buf + 7);
}

void Link::judgeHeld() {
  asReceived(machine_.held(), [this] {
    const Verdict v = machine_.reply(buf + 7, heldAt_, rate_, heldArrival_);
    if (v != Verdict::Taken) {
      tellFate(verdictText(v));
    } else {
      // Stray bytes behind it went on the panel meanwhile: it shows the reply that is handled.
      if (ui_.status) ui_.status->setPanel(2, frameHex(buf + 7));
      takeReply();
    }
  });
}

void Link::takeReply() {
  replyAnswered = machine_.answeredOutstanding();
  // A camera answers with an error when the command reached it damaged: a page's read is worth
  // sending again, rather than its page left half read. Once its tries are spent, the error
  // answer is handled as any reply.
  if (replyAnswered && isErrorReply(buf[7]) && machine_.pageReadGoesAgain()) {
    tellFate(verdictText(Verdict::ReadRefused));
    tryFailed(LinkMachine::Failure::ErrorAnswer);
    return;
  }
  if (commOneToOne()) SendSeq();
  setCursor(false);
  if (onValidReply) onValidReply();
}

bool Link::tryFailed(LinkMachine::Failure why) {
  const LinkMachine::Do what = machine_.failed(why, now(), buf + 7);
  const bool resent = what != LinkMachine::Do::Nothing || machine_.resendComing();
  act(what);
  return resent;
}

void Link::act(LinkMachine::Do what) {
  switch (what) {
    case LinkMachine::Do::Nothing:
      break;
    case LinkMachine::Do::Resend:
      resend();
      break;
    case LinkMachine::Do::Judge:
      judgeHeld();
      break;
    case LinkMachine::Do::TakeLate:
      asReceived(machine_.takenLate(), [this] {
        tellFate(verdictText(Verdict::TakenAtLast));
        takeReply();
      });
      break;
    case LinkMachine::Do::GiveUp: {
      uint8_t frame[7];
      std::copy(machine_.frame(), machine_.frame() + 7, frame);
      clearBusy();
      if (onGiveUp) onGiveUp(frame, LinkMachine::failureText(machine_.reason()));
      break;
    }
  }
  rearm();
}

void Link::resend() {
  // The try before is given up (its answer may still come), and the same frame goes out again,
  // as written before (its camera ID and checksum included).
  notify(LineKind::Released, nullptr, 0);
  std::copy(machine_.frame(), machine_.frame() + 7, buf);
  setCursor(true);
  forgetStalePartial();
  writeFrame();
  machine_.resent(now());
  if (onResent) onResent(machine_.tries());
}

void Link::rearm() {
  if (!ui_.scheduler) return;
  const int64_t at = machine_.deadline();
  if (at == armedAt_) return;
  armedAt_ = at;
  const uint64_t generation = ++armGeneration_;
  if (at < 0) return;
  auto alive = alive_;
  const int64_t in = at - now();
  ui_.scheduler->post(static_cast<int>(in > 0 ? in : 0), [this, alive, generation] {
    if (*alive) onDeadline(generation);
  });
}

void Link::onDeadline(uint64_t generation) {
  if (generation != armGeneration_) return;
  armedAt_ = -1;
  const bool wasSettling = machine_.settling(), wasHolding = machine_.holding();
  const int64_t partialQuietAt =
      parser_.state() != ReplyParser::State::Idle ? lastByteAt_ + LinkMachine::kQuietMs : -1;
  const LinkMachine::Do what = machine_.due(now(), partialQuietAt);
  if (wasHolding && what != LinkMachine::Do::Judge) heldBroken();
  // The line is quiet: the next byte with bit 7 set starts a frame.
  if (wasSettling && !machine_.settling()) parser_.reset();
  if (machine_.commandWaiting() && !heldBack()) writeCommand();
  act(what);
}

bool Link::CnctDataLink(int portNo, int baud, int stopFlag) {
  port_.setBaudRate(baud);
  if (baud != rate_) machine_.rateChanged();
  const bool changed = baud != rate_ || (stopFlag ? 2 : 1) != stopBits_;
  rate_ = baud;
  stopBits_ = stopFlag ? 2 : 1;
  port_.setPortNumber(portNo);
  port_.setStopBits(stopBits_);
  if (port_.isOpen()) {
    if (changed) tellPort(PortEvent::Settings);
    return true;
  }
  if (!port_.open()) {
    openFailed_ = true;
    tellPort(PortEvent::OpenFailed);
    // Told once: the search tries again at each tick, and a box a second would leave the user no
    // moment to reach "Exit". The line row keeps saying why.
    if (ui_.dialogs && !openErrorReported_) {
      openErrorReported_ = true;
      ui_.dialogs->message(kAppTitle, withCode(kOpenErrorText, port_.errorCode()), tk::Buttons::Ok, tk::Icon::Error,
                           port_.deviceName() + ": " + port_.errorString());
    }
    return false;
  }
  openFailed_ = false;
  openErrorReported_ = false;
  parser_.reset();
  tellPort(PortEvent::Opened);
  return true;
}

void Link::closePort() {
  const bool wasOpen = port_.isOpen();
  port_.close();
  if (wasOpen) tellPort(PortEvent::Closed);
}

void Link::reportLineError() {
  // An unplugged adapter keeps failing: close once, tell the user once.
  if (lineErrorReported_) return;
  lineErrorReported_ = true;
  int code = port_.errorCode();
  const bool opening = port_.failedOpening();
  std::string reason = port_.deviceName() + ": " + port_.errorString();
  port_.close();
  // The command outstanding is not tried again into the closed port, nor is one held back while
  // the line settles sent; its answer cannot come. So no try runs out while the box is up and
  // blames the camera for what the line did.
  machine_.stopResending();
  machine_.dropWaiting();
  rearm();
  // The port's observers (the line row, the hint) tell the cause at once; what it ends (a
  // transfer's message) comes once the box telling the cause is closed.
  tellPort(opening ? PortEvent::OpenFailed : PortEvent::LineFailed);
  if (ui_.dialogs) {
    ui_.dialogs->message(kAppTitle, withCode(opening ? kOpenErrorText : kIoErrorText, code), tk::Buttons::Ok,
                         tk::Icon::Error, reason);
  }
  for (auto& f : lineFailed) f();
}

}  // namespace velnor
