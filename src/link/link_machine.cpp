#include "link/link_machine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "link/frame.h"

namespace velnor {

const char* LinkMachine::failureText(Failure f) {
  switch (f) {
    case Failure::None: return "";
    case Failure::NoAnswer: return "no answer";
    case Failure::BadChecksum: return "a reply with a bad checksum";
    case Failure::ErrorAnswer: return "an error answer";
    case Failure::OtherAnswer: return "an answer for another word";
    case Failure::OtherValue: return "an answer that holds another value than written";
  }
  return "";
}

bool LinkMachine::resendableClass(uint8_t c0) { return memoryWordClass(c0); }

void LinkMachine::sent(const uint8_t* f, int64_t now, int rate, Resend resend, double minAnswerMs) {
  book_.sent(f, now, rate);
  busy_ = true;
  waiting_ = false;
  std::copy(f, f + 7, frame_.begin());
  rate_ = rate;
  pageRead_ = resend == Resend::Read;
  resendable_ = pageRead_ || (resend == Resend::Word && resendableClass(f[0]));
  tries_ = 1;
  lineBusy_ = false;
  triesSpent_ = false;
  failedAnswers_ = 0;
  silentTries_ = 0;
  sentAt_ = now;
  minAnswerMs_ = minAnswerMs;
  reason_ = Failure::None;
  // A command written while the line settles is answered after the silence, or its answer is
  // lost in the noise: either way nothing is read before the line is quiet.
  if (state_ != State::Settling) state_ = State::Waiting;
  resendAt_ = resendable_ ? now + tryTimeMs() : -1;
}

void LinkMachine::resent(int64_t now) {
  book_.sent(frame_.data(), now, rate_);
  busy_ = true;
  ++tries_;
  triesSpent_ = false;
  sentAt_ = now;
  if (state_ != State::Settling) state_ = State::Waiting;
  resendAt_ = now + tryTimeMs();
}

Verdict LinkMachine::reply(const uint8_t* r, int64_t now, int rate, ReplyArrival arrival) {
  const Verdict why = book_.judge(r, now, rate, tooEarly(now, arrival.onHandBefore), arrival);
  if (book_.readOutOfStep()) {
    // A byte lost from the first of several answers queued back to back leaves every one after it
    // read as the same rotation, each with a good checksum and passed over, until the word is
    // given up: the line is let fall quiet instead, and the word then goes out again.
    spoiled(now);
    return why;
  }
  if (why != Verdict::Taken) lineBusy_ = true;
  // A command waiting to go out is not on the line: a reply that answers nothing asked is not
  // its answer, and its handler would read the reply against a command never sent.
  if (why == Verdict::Taken && !book_.answeredOutstanding() && waiting_) return Verdict::UnaskedWhileWaiting;
  if (why != Verdict::Taken || !book_.answeredOutstanding()) return why;
  state_ = State::Idle;
  resendAt_ = -1;
  // Karn's rule: only a word answered at its first try measures the line, since the answer to
  // a resent word may answer any of its tries. Nor does one whose answer came behind others
  // (the late answers to a word before, queued in the camera): its time is theirs, and would
  // hold the resend time high for the words after, each lost answer then waiting that long.
  if (resendable_ && tries_ == 1 && !lineBusy_ && echoes(r, answerKey(frame_.data()))) sample(now - sentAt_);
  return Verdict::Taken;
}

void LinkMachine::spoiled(int64_t now) {
  lineBusy_ = true;
  state_ = State::Settling;
  quietAt_ = now + kQuietMs;
}

void LinkMachine::noise(int64_t now) {
  if (state_ == State::Settling) quietAt_ = now + kQuietMs;
}

bool LinkMachine::holds(const uint8_t* r, int64_t now, int rate, ReplyArrival arrival) const {
  if (state_ != State::Waiting || !book_.due()) return false;
  if (!mayBeAssembled(r, answerKey(frame_.data()).parts)) return false;
  // Only an answer to be taken: a reply passed over leaves the line to the answer still to come.
  AnswerBook trial = book_;
  return trial.judge(r, now, rate, tooEarly(now, arrival.onHandBefore), arrival) == Verdict::Taken &&
         trial.answeredOutstanding();
}

// The first k bytes of a broken copy of an answer, read with the start of the answer itself, make
// a frame whose echo (class, and R1 where the command's answer echoes it) comes again at byte k.
// Only such a frame can have been put together that way; a frame whose first byte merely comes
// again in its data cannot, and is judged at once (its bytes, not 20 ms of quiet, are its due).
// At k = 6 the frame is the answer itself (its checksum repeats its first byte), but the rest of
// the answer is still to come behind it, and the next command must not go out into it.
bool LinkMachine::mayBeAssembled(const uint8_t* r, int parts) {
  const int echo = parts >= 2 ? 2 : 1;
  for (int k = 1; k < 7; ++k) {
    const int m = std::min({k, 7 - k, echo});
    if (std::equal(r, r + m, r + k)) return true;
  }
  return false;
}

bool LinkMachine::tailCompletesHeld() const {
  for (int k = 1; k < 7; ++k) {
    if (k != tailLen_ || held_[static_cast<size_t>(k)] != held_[0]) continue;
    uint8_t rotated[7];
    std::copy(held_.begin() + k, held_.end(), rotated);
    std::copy(tail_.begin(), tail_.begin() + k, rotated + (7 - k));
    if (frameSumIsZero(rotated)) return true;
  }
  return false;
}

void LinkMachine::hold(const uint8_t* r, int64_t now) {
  std::copy(r, r + 7, held_.begin());
  heldCopied_ = 0;
  tailLen_ = 0;
  strayBehindHeld_ = false;
  state_ = State::Holding;
  quietAt_ = now + kQuietMs;
}

bool LinkMachine::heldByte(uint8_t b, int64_t now) {
  if (state_ != State::Holding) return true;
  if (heldCopied_ < 7 && b == held_[static_cast<size_t>(heldCopied_)]) {
    ++heldCopied_;
    quietAt_ = now + kQuietMs;
    return true;
  }
  // Stray bytes before a copy (the answer to another try of the command) keep it held; stray
  // bytes and then silence were the rest of the answer.
  if (heldCopied_ == 0 && !(b & 0x80)) {
    strayBehindHeld_ = true;
    if (tailLen_ < 7) tail_[static_cast<size_t>(tailLen_)] = b;
    ++tailLen_;
    quietAt_ = now + kQuietMs;
    return true;
  }
  // The rest of an answer whose start was read with a broken copy of it: the frame is spoiled.
  state_ = State::Settling;
  quietAt_ = now + kQuietMs;
  return false;
}

bool LinkMachine::holdsBack(const uint8_t* c, int64_t now) {
  busy_ = true;
  waiting_ = true;
  if (state_ == State::Settling) return true;
  const int64_t until = book_.heldBackUntil(c, now);
  if (until <= now) {
    if (state_ == State::Draining) state_ = State::Idle;
    waiting_ = false;
    return false;
  }
  if (state_ == State::Idle || state_ == State::Draining) {
    state_ = State::Draining;
    quietAt_ = until;
  }
  return true;
}

void LinkMachine::restart() {
  if (state_ == State::Holding) state_ = State::Waiting;
  if (state_ == State::Settling || state_ == State::Draining) state_ = book_.due() ? State::Waiting : State::Idle;
  quietAt_ = -1;
}

void LinkMachine::released() {
  busy_ = false;
  waiting_ = false;
  book_.released();
  resendable_ = false;
  resendAfterSettle_ = false;
  resendAt_ = -1;
  // A reply held for the command given up is dropped with it, and a command waiting to go out.
  if (state_ == State::Waiting || state_ == State::Holding || state_ == State::Draining) state_ = State::Idle;
}

LinkMachine::Do LinkMachine::due(int64_t now, int64_t partialQuietAt) {
  // The command waiting goes out now (the link asks holdsBack() again).
  if (state_ == State::Draining) return Do::Nothing;
  if (state_ == State::Holding) {
    if (now < quietAt_) return Do::Nothing;
    // Silence right behind it, or stray bytes (a line's 0A 0D) that are not the rest of the
    // answer it may have been put together from, speak for its framing; part of a copy, or
    // bytes that complete the rotation with a good checksum, do not.
    state_ = heldCopied_ > 0 || (strayBehindHeld_ && tailCompletesHeld()) ? State::Settling : State::Waiting;
    if (state_ == State::Waiting) return Do::Judge;
  }
  if (state_ == State::Settling) {
    if (now < quietAt_) return Do::Nothing;
    restart();
    if (resendAfterSettle_) {
      resendAfterSettle_ = false;
      // Resends were stopped meanwhile only by a line that failed: nothing goes into it.
      return resendable_ ? Do::Resend : Do::Nothing;
    }
    // The spoiled frame was this try's answer, or noise that hid it: the word goes out again.
    if (book_.due() && resendable_) return tryFailed(Failure::BadChecksum, true);
    return Do::Nothing;
  }
  if (state_ == State::Waiting && book_.due() && book_.candidateDeadline() >= 0 && now >= book_.candidateDeadline()) {
    const uint8_t* r = book_.takeCandidate(now);
    std::copy(r, r + 7, late_.begin());
    state_ = State::Idle;
    resendAt_ = -1;
    return Do::TakeLate;
  }
  if (state_ == State::Waiting && book_.due() && resendable_ && resendAt_ >= 0 && now >= resendAt_) {
    if (partialQuietAt > now) {
      resendAt_ = partialQuietAt;
      return Do::Nothing;
    }
    // RFC 6298 (5.5): the resend time backs off, and stays backed off for the next word until
    // a word answered at its first try gives a sample.
    rtoMs_ = std::min(kCeilingMs, rtoMs_ * 2);
    return tryFailed(Failure::NoAnswer, false);
  }
  return Do::Nothing;
}

LinkMachine::Do LinkMachine::failed(Failure why, int64_t now, const uint8_t* r) {
  if (!resendable_) return Do::Nothing;
  const AnswerKey key = answerKey(frame_.data());
  const bool inStep = isErrorReply(r[0]) && key.parts >= 2 && fitsStrictly(r, key);
  const Do d = tryFailed(why, true);
  if (d != Do::Resend || inStep) return d;
  resendAfterSettle_ = true;
  state_ = State::Settling;
  quietAt_ = now + kQuietMs;
  return Do::Nothing;
}

LinkMachine::Do LinkMachine::tryFailed(Failure why, bool answerFailed) {
  reason_ = why;
  resendAt_ = -1;
  if (answerFailed) {
    ++failedAnswers_;
    silentTries_ = 0;
  } else {
    ++silentTries_;
  }
  const bool lost = answerFailed ? failedAnswers_ >= kMaxTries : silentTries_ >= kMaxTries;
  if ((lost || tries_ >= kMaxSends) && pageRead_) {
    // A page's read is not given up: its last try is waited for as any command's answer is,
    // the no-reply hint shows, and "Cancel" starts the link again. Tries that got nothing in
    // their time may have been answered late, back to back, and a spoiled one of those answers
    // sends the read again, up to its last send.
    if (answerFailed || tries_ >= kMaxSends) {
      resendable_ = false;
    } else {
      triesSpent_ = true;
    }
    return Do::Nothing;
  }
  // The try is given up: its answer may still come, and is owed.
  book_.released();
  if (state_ == State::Waiting) state_ = State::Idle;
  if (lost || tries_ >= kMaxSends) {
    resendable_ = false;
    return Do::GiveUp;
  }
  return Do::Resend;
}

void LinkMachine::newTransfer() {
  srtt_ = -1;
  rttvar_ = 0;
  rtoMs_ = kFirstMs;
}

int64_t LinkMachine::deadline() const {
  if (state_ == State::Settling || state_ == State::Holding || state_ == State::Draining) return quietAt_;
  if (state_ != State::Waiting || !book_.due()) return -1;
  const int64_t resend = resendable_ ? resendAt_ : -1, late = book_.candidateDeadline();
  if (resend < 0 || late < 0) return std::max(resend, late);
  return std::min(resend, late);
}

int LinkMachine::tryTimeMs() const {
  // A page's read waits no longer on its last try: a silent camera is told by the no-reply hint.
  const bool last = !pageRead_ && (silentTries_ + 1 >= kMaxTries || tries_ >= kMaxSends);
  return last ? std::max(rtoMs_, kLastTryMs) : rtoMs_;
}

void LinkMachine::sample(int64_t ms) {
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

}  // namespace velnor
