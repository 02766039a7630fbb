#include "link/resend.h"

#include <algorithm>
#include <cmath>

#include "link/frame.h"
#include "link/link.h"
#include "toolkit/control.h"
#include "toolkit/scheduler.h"

namespace velnor {
namespace {

// Word reads of the memories, and word writes of one address and value.
constexpr uint8_t kResendable[] = {0x90, 0x91, 0x94, 0x9B, 0x9D, 0x9F, 0x92, 0x93, 0x96, 0x97, 0x9C, 0x9E};

constexpr const char* kTryTexts[Resender::kMaxTries + 1] = {"", "", "resent, try 2", "resent, try 3", "resent, try 4",
                                                            "resent, try 5"};
constexpr const char* kNoAnswer = "no answer";
constexpr const char* kBadChecksum = "a reply with a bad checksum";
constexpr const char* kErrorAnswer = "an error answer";
constexpr const char* kOtherAnswer = "an answer for another word";

}  // namespace

Resender::Resender(Link& link, tk::Timer& timer, tk::Scheduler& clock, tk::TabControl& pages, tk::StatusBar& status)
    : link_(link), timer_(timer), clock_(clock), pages_(pages), status_(status) {
  timer_.onTimer = [this] { onTimer(); };
  link_.observers.push_back([this](const LineEvent& e) {
    // A spoiled frame: this try's answer, or noise that may still have the answer behind it (a
    // burst of noise spoils many frames). The word goes out again once the line has been free
    // of them for a resend time.
    if (e.kind == LineKind::BadChecksum && enabled && ours()) {
      pending_ = kBadChecksum;
      arm(triesTimeMs());
    }
  });
}

bool Resender::resendable(const uint8_t* f) {
  return std::find(std::begin(kResendable), std::end(kResendable), f[0]) != std::end(kResendable);
}

std::string Resender::resentText(int words) {
  return "Resent: " + std::to_string(words) + (words == 1 ? " word" : " words");
}

void Resender::begin(Transfer t) {
  transfer_ = std::move(t);
  active_ = true;
  page_ = pages_.activeIndex();
  framed_ = false;
  pending_ = nullptr;
  srtt_ = -1;
  rttvar_ = 0;
  rtoMs_ = kFirstMs;
  link_.setResync(enabled);
  if (resentWords_ > 0) status_.setNote("");
  resentWords_ = 0;
  timer_.stop();
}

void Resender::end() {
  active_ = false;
  link_.setResync(false);
  framed_ = false;
  pending_ = replyFailed_ = nullptr;
  timer_.stop();
}

bool Resender::ours() const {
  return active_ && framed_ && link_.answerDue() && std::equal(frame_.begin(), frame_.begin() + 5, link_.buf);
}

void Resender::arm(int ms) {
  timer_.setInterval(ms);
  timer_.start();
}

bool Resender::send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n) {
  if (!link_.send(c0, c1, c2, c3, c4, n)) return false;
  if (!active_) return true;
  std::copy(link_.buf, link_.buf + 7, frame_.begin());
  framed_ = true;
  tries_ = 1;
  answered_ = 0;
  pending_ = replyFailed_ = nullptr;
  sentAt_ = clock_.nowMs();
  if (enabled && resendable(frame_.data())) {
    arm(rtoMs_);
  } else {
    timer_.stop();
  }
  return true;
}

bool Resender::take() {
  if (!active_ || !framed_ || !enabled || !resendable(frame_.data())) return true;
  const uint8_t* r = link_.buf + 7;
  ++answered_;
  if (isErrorReply(r[0]) || !echoes(r, answerKey(frame_.data()))) {
    if (answered_ < tries_) {
      // Tries of this word are still unanswered (a slow camera answers each of them late): this
      // reply may answer an earlier try, and the next one may be good. The last try's time runs on.
      link_.reopenAnswer();
      return false;
    }
    // The rest of what came with it is let in first: a reply taken out of step (a lost byte
    // makes the parser start a frame inside a reply, and every rotation of a frame has a good
    // checksum) leaves the start of another such frame behind, which the resend discards.
    replyFailed_ = isErrorReply(r[0]) ? kErrorAnswer : kOtherAnswer;
    pending_ = nullptr;
    arm(kQuietMs);
    return false;
  }
  // Only a word answered at its first try measures the line: the answer to a resent word may
  // be the answer to any of its tries.
  if (tries_ == 1 && !replyFailed_) sample(clock_.nowMs() - sentAt_);
  timer_.stop();
  pending_ = replyFailed_ = nullptr;
  framed_ = false;
  return true;
}

void Resender::sample(int64_t ms) {
  const double r = static_cast<double>(std::max<int64_t>(ms, 0));
  if (srtt_ < 0) {
    srtt_ = r;
    rttvar_ = r / 2;
  } else {
    rttvar_ = 0.75 * rttvar_ + 0.25 * std::fabs(srtt_ - r);
    srtt_ = 0.875 * srtt_ + 0.125 * r;
  }
  const double rto = srtt_ + std::max<double>(kGranularityMs, 4 * rttvar_);
  rtoMs_ = std::clamp(static_cast<int>(std::ceil(rto)), kFloorMs, kCeilingMs);
}

void Resender::onTimer() {
  timer_.stop();
  if (const char* why = replyFailed_) {
    // The reply was taken, so nothing is due; the try failed all the same.
    replyFailed_ = nullptr;
    if (active_ && framed_ && link_.busy == 1) tryFailed(why);
    return;
  }
  const char* why = pending_ ? pending_ : kNoAnswer;
  pending_ = nullptr;
  if (ours()) tryFailed(why);
}

void Resender::tryFailed(const char* reason) {
  timer_.stop();
  pending_ = replyFailed_ = nullptr;
  if (pages_.activeIndex() != page_ || !link_.port().isOpen()) {
    // The page was left, or the line failed and has been reported: the transfer stands where it
    // is, as any chain cut off, and "Cancel" takes the link up again.
    end();
    return;
  }
  if (tries_ >= kMaxTries) {
    std::string message = transfer_.what + " stopped at " +
                          (transfer_.where ? transfer_.where(frame_.data()) : std::string("a word")) + ": " + reason +
                          " after " + std::to_string(kMaxTries) + " tries.";
    auto giveUp = transfer_.giveUp;
    end();
    link_.clearBusy();
    if (giveUp) giveUp(message);
    return;
  }
  if (tries_ == 1) ++resentWords_;
  ++tries_;
  status_.setNote(resentText(resentWords_));
  link_.clearBusy();
  // A frame half received now is noise or a reply out of step: the resend's answer starts anew.
  link_.resetParser();
  std::copy(frame_.begin(), frame_.begin() + 5, link_.buf);
  link_.StxCommand(4);
  link_.noteSent(kTryTexts[tries_]);
  sentAt_ = clock_.nowMs();
  arm(triesTimeMs());
}

int Resender::triesTimeMs() const {
  const int doubled = std::min(kCeilingMs, rtoMs_ << (tries_ - 1));
  return tries_ >= kMaxTries ? std::max(doubled, kLastTryMs) : doubled;
}

}  // namespace velnor
