#include "link/link.h"

#include <algorithm>
#include <cstdio>

#include "link/frame.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/scheduler.h"
#include "toolkit/screen.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {
std::string withCode(const char* fmt, int code) {
  char b[128];
  std::snprintf(b, sizeof b, fmt, code);
  return b;
}
}  // namespace

Link::Link(SerialPort& port, LinkUi ui) : port_(port), ui_(ui) {
  port_.onReceive = [this] { Comm1CommReceive(); };
  port_.onLineError = [this] { reportLineError(); };
}

Link::~Link() { *alive_ = false; }

int64_t Link::now() const { return ui_.scheduler ? ui_.scheduler->nowMs() : 0; }

void Link::setCursor(bool hourglass) {
  if (ui_.screen) ui_.screen->setCursor(hourglass ? tk::Cursor::Hourglass : tk::Cursor::Default);
}

void Link::clearBusy() {
  busy = 0;
  answers_.released(now());
  setCursor(false);
  notify(LineKind::Released, nullptr, 0);
}

void Link::setIdle() {
  busy = 0;
  answers_.released(now());
  notify(LineKind::Released, nullptr, 0);
}

bool Link::commOneToOne() const { return !ui_.commMode || ui_.commMode->itemIndex() == 0; }

int Link::StxCommand(int n) {
  if (busy != 0) return 0;
  busy = 1;
  setCursor(true);
  for (int i = 1; i <= 4; ++i) {
    if (i > n) buf[i] = 0;
  }
  buf[5] = static_cast<uint8_t>(ui_.cameraId ? ui_.cameraId->position() & 0xFF : 0);
  buf[6] = frameChecksum(buf, 6);
  std::string hex = frameHex(buf);
  if (trace) trace("TX", hex);
  notify(LineKind::Sent, buf, 7);
  answers_.sent(buf, now());
  parser_.expect(answerKey(buf));
  ++framesSent;
  if (!port_.isOpen()) {
    // The command stays outstanding, as after a lost reply: "Cancel" starts the link again.
    // After a line failure the user has been told already.
    if (ui_.dialogs && !lineErrorReported_) ui_.dialogs->message(kAppTitle, kNotOpenText, tk::Buttons::Ok, tk::Icon::Error);
  } else if (!port_.write(buf, 7)) {
    reportLineError();
  }
  if (ui_.status) {
    ui_.status->setPanel(1, hex);
    ui_.status->setPanel(2, "");
  }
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
  // A frame has just ended, so the parser is idle; bytes it keeps for a resync stay.
  parser_.idle();
  busy = 1;
  setCursor(true);
}

int Link::r_data(uint8_t b) {
  int r = parser_.feed(b, buf + 7);
  if (parser_.lastWasStray()) {
    std::string h = text::hex2(b);
    stray_ += h;
    strayBytes_.push_back(b);
    if (ui_.status) ui_.status->setPanel(2, ui_.status->panel(2) + h);
  } else {
    flushStray();
  }
  if (parser_.replyComplete() && r != ReplyParser::kValid) {
    if (trace) trace("BAD", frameHex(buf + 7));
    notify(LineKind::BadChecksum, buf + 7, 7);
    if (commOneToOne()) SendSeq();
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
      const Verdict v = answers_.judge(buf + 7, framesSent != sentBefore, now());
      if (v.stale) {
        // The command outstanding keeps waiting: the busy flag, the hourglass and the
        // "no reply" hint stay as they are.
        tellFate(v.stale);
        continue;
      }
      if (v.hold && ui_.scheduler) {
        hold();
        continue;
      }
      // Another reply came: a reply held back was the one not to take.
      held_ = false;
      takeReply();
    }
  }
  flushStray();
}

void Link::takeReply() {
  replyAnswered = answers_.due();
  answers_.taken(buf + 7, now());
  if (commOneToOne()) SendSeq();
  setCursor(false);
  if (onValidReply) onValidReply();
}

void Link::hold() {
  held_ = true;
  std::copy(buf + 7, buf + 14, heldReply_);
  heldFramesSent_ = framesSent;
  const uint64_t generation = ++heldGeneration_;
  tellFate(kHeld);
  auto alive = alive_;
  ui_.scheduler->post(static_cast<int>(AnswerTracker::kHoldMs), [this, alive, generation] {
    if (*alive) releaseHeld(generation);
  });
}

void Link::releaseHeld(uint64_t generation) {
  if (!held_ || generation != heldGeneration_) return;
  held_ = false;
  // Given up, or another command went out meanwhile: the held reply answers nothing now.
  if (!answers_.due() || framesSent != heldFramesSent_) return;
  std::copy(heldReply_, heldReply_ + 7, buf + 7);
  if (ui_.status) ui_.status->setPanel(2, frameHex(buf + 7));
  takeReply();
}

bool Link::CnctDataLink(int portNo, int baud, int stopFlag) {
  port_.setBaudRate(baud);
  port_.setPortNumber(portNo);
  port_.setStopBits(stopFlag ? 2 : 1);
  if (port_.isOpen()) return true;
  if (!port_.open()) {
    if (ui_.dialogs) {
      ui_.dialogs->message(kAppTitle, withCode(kOpenErrorText, -1), tk::Buttons::Ok, tk::Icon::Error,
                           port_.deviceName() + ": " + port_.errorString());
    }
    return false;
  }
  parser_.reset();
  return true;
}

void Link::closePort() { port_.close(); }

void Link::reportLineError() {
  // An unplugged adapter keeps failing: close once, tell the user once.
  if (lineErrorReported_) return;
  lineErrorReported_ = true;
  int code = port_.errorCode();
  std::string reason = port_.deviceName() + ": " + port_.errorString();
  port_.close();
  if (ui_.dialogs) ui_.dialogs->message(kAppTitle, withCode(kIoErrorText, code), tk::Buttons::Ok, tk::Icon::Error, reason);
}

}  // namespace velnor
