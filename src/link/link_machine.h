// The link's state machine: the command outstanding, which reply answers it, recovery after a
// spoiled frame and the resends of the transfers' words. It holds no controls and no timers of
// its own: the link feeds it what happens on the line with the time, runs what it answers, and
// calls due() at deadline(). The README's table "The link's states" is this class, row by row.
//
// States:
//   Idle      no command outstanding.
//   Waiting   a command outstanding; a resendable one has a resend time.
//   Settling  a frame failed its checksum: every byte is discarded until the line has been quiet
//             for kQuietMs. Frames carry no delimiter and their data can hold any byte, so a
//             frame found by reading on inside noise could be a rotation of an answer with a
//             good checksum; only a frame that starts after a silence is trusted.
//   Draining  a command waits to go out until the answers still owed to earlier commands, which
//             could not be told from its own, can no longer come (AnswerBook::heldBackUntil).
//   Handling  the busy flag set with nothing due and no command waiting to go out: a reply is
//             being handled, or the page's handler left the link busy without a command (a page
//             that reads nothing more until "Cancel"). The no-reply hint says so, not "no reply".
//   Holding   a reply that holds its first byte again came while a command waits: the first
//             bytes of a broken copy of an answer read with the start of the whole answer make
//             such a frame, and its good checksum can be chance. It is judged once the line has
//             been quiet for kQuietMs behind it; a byte that does not repeat it meanwhile (the
//             rest of the whole answer) makes it a spoiled frame.
#pragma once

#include <array>
#include <cstdint>

#include "link/answer.h"

namespace velnor {

class LinkMachine {
 public:
  enum class State : uint8_t { Idle, Waiting, Settling, Holding, Draining, Handling };
  // What the link is to do now.
  // TakeLate: the reply the book kept (AnswerBook::candidateDeadline) is the answer, taken now.
  enum class Do : uint8_t { Nothing, Resend, GiveUp, Judge, TakeLate };
  // Whether a command may go out again when its answer does not come: a transfer's word (given
  // up after its last try, with the transfer's message), or a page's read (whose last try is
  // then waited for as any command is, until "Cancel").
  enum class Resend : uint8_t { Never, Word, Read };
  // Why a try failed.
  enum class Failure : uint8_t { None, NoAnswer, BadChecksum, ErrorAnswer, OtherAnswer, OtherValue };
  // The words a transfer's stop message gives for it.
  static const char* failureText(Failure f);

  // A word is given up after kMaxTries answers to it failed (a bad checksum, an error answer,
  // another word's answer), or after kMaxTries tries in a row got nothing in their time, the
  // last of them waiting kLastTryMs. A spoiled or refused answer breaks such a run: the tries
  // before it were not lost but queued behind a slow answer, and the camera answers them back to
  // back; when the first of those comes spoiled, the settle discards the others with it.
  // kMaxSends bounds the sends of one word whatever comes, the last one waiting kLastTryMs too.
  static constexpr int kMaxTries = 5;
  static constexpr int kMaxSends = 10;
  static constexpr int kFloorMs = 20, kCeilingMs = 2000, kFirstMs = 500, kGranularityMs = 5;
  // The last try waits at least this long: a camera busy for a while (writing its memory)
  // answers late rather than never, and every try before has gone out by then.
  static constexpr int kLastTryMs = 5000;
  // A silence this long ends a frame's bytes, whatever the line rate (a frame takes 8 ms at
  // 9,600 baud, and adapters deliver bytes in bursts a few milliseconds apart).
  static constexpr int kQuietMs = 20;

  // Only frames whose repetition is harmless and whose answer tells them apart are resent: the
  // word reads of the memories and the word writes of one address and value.
  static bool resendableClass(uint8_t c0);

  // A new command went out at `rate`; `resend`: whether it may be sent again (a Word only when
  // its class is resendableClass). minAnswerMs: the least time the command and its answer take
  // on the line (0: unknown).
  void sent(const uint8_t* frame7, int64_t now, int rate, Resend resend, double minAnswerMs);
  // The busy flag was cleared without the answer ("Cancel", "Reset", the start-up, a wait given
  // up): the command stays owed, its resends end.
  void released();
  // A reply with a good checksum: taken (Verdict::Taken), or why it is passed over.
  Verdict reply(const uint8_t* reply7, int64_t now, int rate, ReplyArrival arrival = {});
  // Whether a reply is held before it is judged: it would be taken as the answer to the command
  // outstanding, and it holds its first byte again. The arguments as reply()'s.
  bool holds(const uint8_t* reply7, int64_t now, int rate, ReplyArrival arrival) const;
  // Holds the reply (its last byte came at `now`); reply() is to be called when due() says Judge.
  void hold(const uint8_t* reply7, int64_t now);
  // A byte came while holding: true when it goes on a whole copy of the reply held (a copy
  // comes right behind an answer, after stray bytes or none), false when it broke the hold
  // (Settling now). Stray bytes or part of a copy, and then silence, break it at its deadline.
  bool heldByte(uint8_t b, int64_t now);
  // The copy of the reply held is complete: it is judged now.
  void copyComplete() {
    if (state_ == State::Holding) state_ = State::Waiting;
  }
  bool holding() const { return state_ == State::Holding; }
  const uint8_t* held() const { return held_.data(); }
  // The reply taken was the answer to the command outstanding (not one that came unasked).
  bool answeredOutstanding() const { return book_.answeredOutstanding(); }
  // A command is to go out: true when it is to wait (settling, or draining until the answers
  // its own could be taken for can no longer come); the deadline then tells when to ask again.
  bool holdsBack(const uint8_t* command7, int64_t now);
  bool draining() const { return state_ == State::Draining; }
  // A frame failed its checksum: the line is let settle.
  void spoiled(int64_t now);
  // A byte arrived while settling (it is discarded).
  void noise(int64_t now);
  // The deadline has come: the line has settled, or a try's resend time has passed.
  // partialQuietAt: when part of a frame is on hand, the time it will have been silent for
  // kQuietMs (-1: none). A try's time that ends while it may still be completed is stretched to
  // then: the word goes out again only once those bytes are known to be the rest of a broken
  // answer (the link then drops them), so that they cannot start the frame of the next answer.
  Do due(int64_t now, int64_t partialQuietAt = -1);
  // The transfer found the reply taken (reply7) is not its word's answer (an error answer,
  // another word). The word goes out again once the line has settled: the reply may have been
  // read out of step, and the rest of it must not start the next frame. An error answer that
  // echoes the word in full (the class, the sub-command and the address or index) was read in
  // step: the word goes out again at once.
  Do failed(Failure why, int64_t now, const uint8_t* reply7);
  // The resend went out (the link wrote frame() again).
  void resent(int64_t now);
  // The start-up: settling ends, and the parser starts anew.
  void restart();
  // The command waiting to go out is dropped (the start-up takes the line over); the busy flag
  // stays as it is.
  void dropWaiting() {
    waiting_ = false;
    if (state_ == State::Draining) state_ = State::Idle;
  }
  // The line rate changed: none is outstanding, and the commands sent before are known only by
  // an answer that echoes them.
  void rateChanged() {
    book_.rateChanged();
    resendable_ = false;
    resendAfterSettle_ = false;
    resendAt_ = -1;
    if (state_ == State::Waiting || state_ == State::Holding) state_ = State::Idle;
  }
  // Resends off: the command outstanding is no longer resent. One whose try failed already and
  // was to go out again after the settle is the link's to drop (Link::setResends).
  void stopResending() { resendable_ = false; }
  // A transfer begins: the answer times are measured afresh.
  void newTransfer();

  // When due() is to be called next (-1: never).
  int64_t deadline() const;
  State state() const { return state_ == State::Idle && busy_ && !waiting_ ? State::Handling : state_; }
  // The busy flag: set when a command is to go out (or goes out again) and while a reply is
  // handled; cleared by released() (the handler is done, "Cancel", "Reset", the start-up, a word
  // given up). No command goes out while it is set.
  bool busy() const { return busy_; }
  void setBusy(bool on = true) { busy_ = on; }
  // A command is to go out and waits (the line settling, or draining): holdsBack() said so.
  bool commandWaiting() const { return waiting_; }
  bool settling() const { return state_ == State::Settling; }
  bool due() const { return book_.due(); }
  // A refused answer's word goes out again once the line has settled.
  bool resendComing() const { return state_ == State::Settling && resendAfterSettle_; }
  // The command outstanding (a transfer's word, a page's read) will be sent again if its answer
  // does not come.
  bool resendWait() const { return book_.due() && resendable_ && !triesSpent_; }
  int tries() const { return tries_; }
  // The command answered last is a page's read that goes out again if its answer is refused
  // (failed() then answers Resend, or resends after the settle): tries remain.
  bool pageReadGoesAgain() const {
    return pageRead_ && resendable_ && failedAnswers_ + 1 < kMaxTries && tries_ < kMaxSends;
  }
  const uint8_t* frame() const { return frame_.data(); }
  // The reply taken by TakeLate.
  const uint8_t* takenLate() const { return late_.data(); }
  Failure reason() const { return reason_; }
  int resendTimeMs() const { return rtoMs_; }
  const AnswerBook& book() const { return book_; }

 private:
  // answerFailed: an answer came and was refused (not a try's time passing).
  Do tryFailed(Failure why, bool answerFailed);
  int tryTimeMs() const;
  bool tooEarly(int64_t now, bool onHandBefore) const {
    return onHandBefore || (book_.due() && static_cast<double>(now - sentAt_) < minAnswerMs_);
  }
  void sample(int64_t ms);

  State state_ = State::Idle;
  bool busy_ = false;
  bool waiting_ = false;
  AnswerBook book_;
  std::array<uint8_t, 7> frame_{};
  int rate_ = 0;
  bool resendable_ = false;
  bool pageRead_ = false;  // the command outstanding is a page's read, not a transfer's word
  // A page's read whose tries got nothing: it waits without a resend time, and goes out again
  // only when an answer to it comes spoiled.
  bool triesSpent_ = false;
  int tries_ = 0;
  // Since the command went out, a reply was passed over or a frame spoiled: its answer's time
  // does not measure the line.
  bool lineBusy_ = false;
  int failedAnswers_ = 0;  // answers to this word refused so far
  int silentTries_ = 0;    // tries timed out since the camera last showed it answers
  int64_t sentAt_ = 0;
  double minAnswerMs_ = 0;
  int64_t resendAt_ = -1;  // Waiting: when the try is given up
  int64_t quietAt_ = -1;   // Settling: when the line counts as quiet; Holding: when it is judged
  std::array<uint8_t, 7> held_{};
  std::array<uint8_t, 7> late_{};
  int heldCopied_ = 0;  // bytes of a copy of the reply held come so far
  std::array<uint8_t, 7> tail_{};  // stray bytes right behind the reply held
  int tailLen_ = 0;
  // Whether a reply could be the start of a broken copy read with the start of the answer.
  static bool mayBeAssembled(const uint8_t* reply7, int parts);
  // The stray bytes behind the reply held are the rest of an answer whose start it holds.
  bool tailCompletesHeld() const;
  bool strayBehindHeld_ = false;  // stray bytes came right behind it, and no copy yet
  Failure reason_ = Failure::None;  // why the last try failed
  bool resendAfterSettle_ = false;
  // Answer time estimate (ms); srtt_ < 0 before the first sample of this transfer.
  double srtt_ = -1, rttvar_ = 0;
  int rtoMs_ = kFirstMs;
};

}  // namespace velnor
