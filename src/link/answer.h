// Which command a reply answers. The camera answers the commands in the order they reached it,
// each at most once (a copy of an answer comes right behind it), within kOwedMs or never; its
// answers echo part of the command: the class and sub-command, a word address (wrapped at the
// top of the memory) or an index. So the link keeps, oldest first, every command sent whose
// answer may still come, and gives a reply to the oldest of them it fits:
//   strict  the reply echoes every part of the command's key (error bits aside);
//   loose   an error reply that keeps only the class, or none at all (E0, A0, C0), which may
//           answer anything.
// A reply fitting the command outstanding, or an earlier try of it with nothing sent between, is
// its answer; one fitting an older command that was given up is that one's late answer and is
// passed over; a reply too early to answer the command outstanding is passed over; one fitting
// nothing is the answer (a form the tool does not read) unless it repeats the answer just taken
// (within the time an answer can take).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace velnor {

// The part of a command its answer echoes: the class, the sub-command (the RAM class and the
// auto-focus sample reads, whose R1 carries data, echo nothing but the class), and the word
// address of the EEPROM classes or the index of the reads that step through one, in C2.
struct AnswerKey {
  uint8_t c0 = 0, c1 = 0, c2 = 0;
  uint8_t parts = 0;        // 0: nothing, 1: the class, 2: and C1, 3: and C2
  uint16_t addressTop = 0;  // EEPROM classes: the highest word address; answers echo it wrapped
  // Its answer always echoes it, so a reply that does not is never its answer: the line settings
  // read (the line search knows the camera's stop bits only from its answer) and the memories'
  // word reads and writes (whose data can repeat their own echo, so that a frame read from the
  // start of a broken copy of the answer can have a good checksum and the class).
  bool mustEcho = false;
  // The command's data. Keys are equal only for the same command sent again (a try, a read
  // asked anew), where either answer will do; a write of other data to the same place has an
  // answer of its own, which the earlier write's answer must not stand for.
  uint8_t c3 = 0, c4 = 0;
  bool operator==(const AnswerKey&) const = default;
};
AnswerKey answerKey(const uint8_t* command7);
// The memories' word reads and one-word writes: the classes whose answers echo the word address.
bool memoryWordClass(uint8_t c0);
// Of those, the word reads.
bool memoryWordRead(uint8_t c0);
// The reply echoes every part of the key; an error reply that keeps the class counts.
bool fitsStrictly(const uint8_t* reply7, const AnswerKey& key);
// An error reply that keeps the key's class, or one that keeps no class at all.
bool fitsLoosely(const uint8_t* reply7, const AnswerKey& key);
// A normal reply (no error bits) that echoes every part of the key.
bool echoes(const uint8_t* reply7, const AnswerKey& key);
// The camera answers a write of one memory word (EEPROM 1, EEPROM 2, the DSP EEPROM) with the word
// it now holds there: true unless the answer to such a write holds another value than written.
bool holdsWritten(const uint8_t* reply7, const uint8_t* command7);

// What became of a reply: taken, or why it was passed over.
enum class Verdict : uint8_t {
  Taken,
  ArrivedBeforeSent,
  RepeatedAnswer,
  NoLongerAwaited,
  OtherClass,
  AfterNoise,
  HeldBroken,
  NotEchoed,
  // The same for a memory word, whose data can repeat its echo: every rotation of its answer has
  // a good checksum, so a frame that does not echo it may be one read out of step.
  OutOfStep,
  TakenAtLast,
  // A reply that answers nothing asked, while a command waits to go out: the command is not yet
  // on the line, so the reply cannot be its answer, and a page's handler must not read it as one.
  UnaskedWhileWaiting,
  // An error answer to a page's read: the camera got the read damaged, and it goes out again.
  ReadRefused,
};
// The words the line monitor and --trace give for a verdict (an empty text for Taken).
const char* verdictText(Verdict v);

// How a reply came on the line, beside its bytes.
struct ReplyArrival {
  bool onHandBefore = false;  // its bytes were read before the command outstanding was written
  bool afterNoise = false;    // it began right behind stray bytes, with no silence between
  bool behindLast = false;    // it began right behind the frame before it, with no silence between
};

class AnswerBook {
 public:
  // How long after it was sent a command's answer may still come; how many given-up commands
  // are remembered at most.
  static constexpr int64_t kOwedMs = 5500;
  static constexpr size_t kRemembered = 16;

  // A command went out at this line rate; one still unanswered stays owed.
  void sent(const uint8_t* command7, int64_t now, int rate);
  // The command outstanding is given up ("Cancel", "Reset", the start-up, a resend): its answer
  // may still come.
  void released();
  // The line rate changed: an answer to a command sent before arrives whole only if it comes
  // after the rate is back, and then only one that echoes its command is known to be its; an
  // error reply that echoes nothing is not given to such a command.
  void rateChanged() {
    for (Owed& o : owed_) o.strictOnly = true;
    due_ = false;
  }
  bool due() const { return due_; }
  // When the command may go out (-1: now): a command of a class whose answers echo the class
  // alone, or one that echoes its class alone, waits while a command of that class given up or
  // tried before may still be answered, since neither's answer could be told from the other's
  // (copies of answers on the line make counting them no help). Not for the same command again,
  // where either answer will do.
  int64_t heldBackUntil(const uint8_t* command7, int64_t now) const;
  const AnswerKey& outstandingKey() const { return owed_.back().key; }

  // What a reply received at this rate is. tooEarly: the command outstanding cannot have been
  // answered yet (the reply was on hand before it went out, or came sooner than the command
  // and an answer take on the line).
  // Returns Verdict::Taken when the reply is taken: the answer to the command outstanding when one
  // is due, else a reply that came unasked, routed as any other.
  Verdict judge(const uint8_t* reply7, int64_t now, int rate, bool tooEarly, ReplyArrival arrival = {});
  // The reply taken answered the command outstanding.
  bool answeredOutstanding() const { return answered_; }
  // The reply judged last does not echo the memory word outstanding (Verdict::OutOfStep).
  bool readOutOfStep() const { return outOfStep_; }
  // A reply passed over as a repeat (row 3) or as an older command's late answer (row 1) that
  // fits the command outstanding as well: identical answers back to back (a copy, or the next
  // answer), or an answer to one of several tries whose first answer was lost, cannot be told
  // from that command's own. If nothing else has answered the command by the time its answer can
  // no longer come, that reply was its answer.
  // -1: none waits.
  int64_t candidateDeadline() const { return due_ && haveCandidate_ ? candidateUntil_ : -1; }
  // Takes the reply kept so (at its deadline); returns its bytes.
  const uint8_t* takeCandidate(int64_t now);

  size_t owedCount() const { return owed_.size(); }

 private:
  struct Owed {
    AnswerKey key;
    int64_t at = 0;
    int rate = 0;
    bool strictOnly = false;
  };
  void expire(int64_t now);
  // The oldest owed command the reply fits (owed_.size() when none), skipping the newest when
  // it cannot have been answered yet.
  size_t match(const uint8_t* r, int rate, size_t end) const;
  void settleUpTo(size_t i) { owed_.erase(owed_.begin(), owed_.begin() + static_cast<long>(i) + 1); }
  void taken(const AnswerKey& key, const uint8_t* r);
  void lateAnswer(const AnswerKey& key, const uint8_t* r);

  // Passes a reply over (as a repeat, or as an older command's late answer), keeping it when it
  // fits the command outstanding too; returns why.
  Verdict keepIfFits(const uint8_t* r, Verdict why);

  std::deque<Owed> owed_;  // oldest first; while due_, the last one is outstanding
  uint8_t candidate_[7] = {};
  bool haveCandidate_ = false;
  int64_t candidateUntil_ = 0;
  bool due_ = false;
  bool answered_ = false;
  bool outOfStep_ = false;
  AnswerKey lastKey_;  // the command whose answer came last (taken, or passed over as late)
  uint8_t lastBytes_[7] = {};  // and that answer
  int64_t lastAt_ = 0;         // and when it came
  int64_t judgedAt_ = 0;       // the time of the reply being judged
  bool haveLast_ = false;
  // The last reply taken or passed over as late, or routed as come unasked, and the command it
  // answered (an empty key for one unasked): its copy may come right behind it.
  uint8_t copySource_[7] = {};
  AnswerKey copySourceKey_;
  bool haveCopySource_ = false;
  void copySource(const uint8_t* r, const AnswerKey& key) {
    std::copy(r, r + 7, copySource_);
    copySourceKey_ = key;
    haveCopySource_ = true;
  }
};

}  // namespace velnor
