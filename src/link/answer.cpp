#include "link/answer.h"

#include <algorithm>
#include <iterator>

#include "link/frame.h"

namespace velnor {
namespace {

// Class and sub-command of the reads and writes that step through an index in C2, which the
// answer carries in R2.
struct Stepping {
  uint8_t c0, c1;
};
constexpr Stepping kStepping[] = {
    {0x80, 0x00}, {0x80, 0x80},  // title character by position
    {0x81, 0x72},                // light quantities by index
    {0x85, 0x15},                // motion parameter pairs
    {0x85, 0x20}, {0x85, 0x21},  // motion data cells
    {0x88, 0x01}, {0x88, 0x02},  // mask positions by mask
};

// EEPROM 1, EEPROM 2 (1,024 words) and the DSP EEPROM (256 words): the word address in C1..C2,
// echoed in R1..R2, wrapped at the top by a camera that takes only the address bits it has.
uint16_t eepromTop(uint8_t c0) {
  if ((c0 >= 0x90 && c0 <= 0x93) || c0 == 0x9B || c0 == 0x9C) return 0x3FF;
  if (c0 == 0x9D || c0 == 0x9E) return 0xFF;
  return 0;
}

bool isStepping(uint8_t c0, uint8_t c1) {
  return std::any_of(std::begin(kStepping), std::end(kStepping),
                     [&](const Stepping& e) { return e.c0 == c0 && e.c1 == c1; });
}

constexpr uint8_t kLineSettingsClass = 0x89, kLineSettingsRead = 0x11;

// Word reads of the memories, and word writes of one address and value.
constexpr uint8_t kWordReads[] = {0x90, 0x91, 0x94, 0x9B, 0x9D, 0x9F};
constexpr uint8_t kWordWrites[] = {0x92, 0x93, 0x96, 0x97, 0x9C, 0x9E};

bool among(const uint8_t (&classes)[6], uint8_t c0) {
  return std::find(std::begin(classes), std::end(classes), c0) != std::end(classes);
}

// The auto-focus sample reads: the camera may put a count in R1.
bool r1CarriesData(uint8_t c0, uint8_t c1) { return c0 == 0x83 && c1 >= 0x30 && c1 <= 0x33; }

// The class a reply keeps, error bits aside (bit 7 is always set in a reply).
uint8_t keptClass(uint8_t r0) { return static_cast<uint8_t>(r0 & 0x9F); }

}  // namespace

const char* verdictText(Verdict v) {
  switch (v) {
    case Verdict::Taken: return "";
    case Verdict::ArrivedBeforeSent: return "arrived before the command outstanding could be answered: passed over";
    case Verdict::RepeatedAnswer: return "repeats the answer already taken: passed over";
    case Verdict::NoLongerAwaited: return "answers a command no longer waited for: passed over";
    case Verdict::OtherClass: return "keeps another class or sub-command than the command outstanding's: passed over";
    case Verdict::AfterNoise: return "came right behind stray bytes and fits no command: passed over";
    case Verdict::HeldBroken: return "was followed right behind by bytes that are no copy of it: read out of step, dropped";
    case Verdict::NotEchoed: return "does not echo the command outstanding, whose answer always does: passed over";
    case Verdict::OutOfStep:
      return "does not echo the memory word outstanding, whose answer always does: read out of step, the line settles";
    case Verdict::TakenAtLast:
      return "no other answer came for the command outstanding in the time an answer can take: the reply passed over "
             "before was its answer, taken now";
    case Verdict::UnaskedWhileWaiting: return "answers nothing asked while a command waits to go out: passed over";
    case Verdict::ReadRefused: return "an error answer to a read: the read goes out again";
  }
  return "";
}

bool memoryWordRead(uint8_t c0) { return among(kWordReads, c0); }
bool memoryWordClass(uint8_t c0) { return among(kWordReads, c0) || among(kWordWrites, c0); }

AnswerKey answerKey(const uint8_t* c) {
  AnswerKey k{c[0], c[1], c[2], 2, 0};
  k.c3 = c[3];
  k.c4 = c[4];
  k.mustEcho = (c[0] == kLineSettingsClass && c[1] == kLineSettingsRead) || memoryWordClass(c[0]);
  if (c[0] == kRamRead || r1CarriesData(c[0], c[1])) k.parts = 1;
  if (uint16_t top = eepromTop(c[0])) {
    k.parts = 3;
    k.addressTop = top;
  } else if (isStepping(c[0], c[1])) {
    k.parts = 3;
  }
  return k;
}

bool fitsStrictly(const uint8_t* r, const AnswerKey& k) {
  if (k.parts == 0 || keptClass(r[0]) != k.c0) return false;
  if (k.parts < 2) return true;
  if (k.addressTop) {
    const unsigned asked = static_cast<unsigned>(k.c1 << 8 | k.c2);
    const unsigned echoed = static_cast<unsigned>(r[1] << 8 | r[2]);
    return echoed == asked || echoed == (asked & k.addressTop);
  }
  if (r[1] != k.c1) return false;
  return k.parts < 3 || r[2] == k.c2;
}

bool fitsLoosely(const uint8_t* r, const AnswerKey& k) {
  if (!isErrorReply(r[0])) return false;
  return (r[0] & 0x1F) == 0 || (k.parts > 0 && keptClass(r[0]) == k.c0);
}

bool echoes(const uint8_t* r, const AnswerKey& k) { return !isErrorReply(r[0]) && fitsStrictly(r, k); }

bool holdsWritten(const uint8_t* r, const uint8_t* c) {
  const bool memoryWrite = c[0] == 0x92 || c[0] == 0x93 || c[0] == 0x9C || c[0] == 0x9E;
  return !memoryWrite || isErrorReply(r[0]) || (r[3] == c[3] && r[4] == c[4]);
}

void AnswerBook::expire(int64_t now) {
  // The command outstanding is never forgotten: its answer is waited for as long as it takes.
  const size_t keep = due_ ? 1 : 0;
  while (owed_.size() > keep && now - owed_.front().at >= kOwedMs) owed_.pop_front();
}

void AnswerBook::sent(const uint8_t* c, int64_t now, int rate) {
  expire(now);
  haveCandidate_ = false;
  owed_.push_back({answerKey(c), now, rate});
  while (owed_.size() > kRemembered) owed_.pop_front();
  due_ = true;
}

void AnswerBook::released() { due_ = false; }

int64_t AnswerBook::heldBackUntil(const uint8_t* c, int64_t now) const {
  const AnswerKey next = answerKey(c);
  int64_t until = -1;
  for (const Owed& o : owed_) {
    if (now - o.at >= kOwedMs || o.key == next || o.key.c0 != next.c0) continue;
    // Either echoing the class alone: an answer to one fits the other.
    if (o.key.parts <= 1 || next.parts <= 1) until = std::max(until, o.at + kOwedMs);
  }
  return until;
}

size_t AnswerBook::match(const uint8_t* r, int rate, size_t end) const {
  // An answer sent at another line rate never arrives whole: only commands sent at this rate.
  for (size_t i = 0; i < end; ++i) {
    if (owed_[i].rate == rate && fitsStrictly(r, owed_[i].key)) return i;
  }
  for (size_t i = 0; i < end; ++i) {
    if (owed_[i].rate == rate && !owed_[i].strictOnly && fitsLoosely(r, owed_[i].key)) return i;
  }
  return owed_.size();
}

void AnswerBook::lateAnswer(const AnswerKey& key, const uint8_t* r) {
  // A copy of a late answer may come right behind it, like a copy of one taken.
  lastKey_ = key;
  std::copy(r, r + 7, lastBytes_);
  lastAt_ = judgedAt_;
  haveLast_ = true;
  copySource(r, key);
}

Verdict AnswerBook::keepIfFits(const uint8_t* r, Verdict why) {
  const Owed& outstanding = owed_.back();
  const bool fits = fitsStrictly(r, outstanding.key) || (!outstanding.strictOnly && fitsLoosely(r, outstanding.key));
  if (fits && !haveCandidate_) {
    std::copy(r, r + 7, candidate_);
    haveCandidate_ = true;
    candidateUntil_ = outstanding.at + kOwedMs;
  }
  return why;
}

const uint8_t* AnswerBook::takeCandidate(int64_t now) {
  judgedAt_ = now;
  const AnswerKey outstanding = owed_.back().key;
  // Every command before it has had its time too.
  owed_.clear();
  taken(outstanding, candidate_);
  return lastBytes_;
}

void AnswerBook::taken(const AnswerKey& key, const uint8_t* r) {
  haveCandidate_ = false;
  lastKey_ = key;
  std::copy(r, r + 7, lastBytes_);
  lastAt_ = judgedAt_;
  haveLast_ = true;
  copySource(r, key);
  due_ = false;
  answered_ = true;
}

Verdict AnswerBook::judge(const uint8_t* r, int64_t now, int rate, bool tooEarly, ReplyArrival arrival) {
  const bool afterNoise = arrival.afterNoise, behindLast = arrival.behindLast;
  judgedAt_ = now;
  expire(now);
  answered_ = false;
  outOfStep_ = false;
  const size_t n = owed_.size();
  const size_t end = due_ && tooEarly ? n - 1 : n;
  const size_t m = match(r, rate, end);
  // A copy comes back to back with its answer, and an answer to a command written after that
  // answer cannot: the same bytes right behind the answer before are its copy, whatever else they
  // fit (the class alone, a sub-command asked with other data, an error reply that keeps none).
  const bool copyOfLast = haveCopySource_ && behindLast && std::equal(r, r + 7, copySource_);
  if (due_) {
    const AnswerKey outstanding = owed_.back().key;
    // Where they fit an older command too, they may as well be the answer to a later try of the
    // command just answered, sent back to back: row 1 takes them for that, so that its answer is
    // not left to be taken for another command's.
    if (copyOfLast && !(copySourceKey_ == outstanding) && m + 1 >= n) return keepIfFits(r, Verdict::RepeatedAnswer);
    // An error reply that keeps only the class fits any command of it loosely; one that echoes
    // the command answered last in full is a copy of that answer, not this one's.
    const bool repeatsLast = haveLast_ && !(lastKey_ == outstanding) && fitsStrictly(r, lastKey_);
    if (m < n && repeatsLast && !fitsStrictly(r, owed_[m].key)) return keepIfFits(r, Verdict::RepeatedAnswer);
    // So is the same bytes as that answer, however late, where they echo that command in more
    // parts than the one they fit (a read known by its class alone): an answer of its own would
    // have to hold the very data of the other's.
    if (m < n && repeatsLast && lastKey_.parts > owed_[m].key.parts && std::equal(r, r + 7, lastBytes_))
      return keepIfFits(r, Verdict::RepeatedAnswer);
    if (m < n) {
      // Only tries in a row of the same command: with another command between them, the reply
      // is the earlier one's late answer, and the answers of those between are still to come.
      const bool askedTheSame = std::all_of(owed_.begin() + static_cast<long>(m), owed_.end(),
                                            [&](const Owed& o) { return o.key == outstanding; });
      if (!askedTheSame) lateAnswer(owed_[m].key, r);
      settleUpTo(m);  // the camera answers in order: the commands before it lost their answers
      if (!askedTheSame) return keepIfFits(r, Verdict::NoLongerAwaited);
      // The outstanding command or an earlier try of it right before: either answer will do.
      // The tries after the one answered stay owed: their answers may still come. Where those
      // would echo no more than the class, a command of the class waits until they can no longer
      // come (heldBackUntil): its own answer could not be told from theirs.
      taken(outstanding, r);
      return Verdict::Taken;
    }
    if (tooEarly) return Verdict::ArrivedBeforeSent;
    if (haveLast_ && !(lastKey_ == outstanding) && fitsStrictly(r, lastKey_)) return keepIfFits(r, Verdict::RepeatedAnswer);
    if (outstanding.mustEcho) {
      // A memory word's data can repeat its echo: every rotation of its answer has a good
      // checksum, so a frame that does not echo it may be one read out of step.
      outOfStep_ = memoryWordClass(outstanding.c0);
      return outOfStep_ ? Verdict::OutOfStep : Verdict::NotEchoed;
    }
    // A normal reply always keeps the class of the command it answers: one of another class is
    // a late answer to a command forgotten since.
    // So is one that keeps the class but answers another sub-command, where the command's answer
    // echoes its sub-command.
    if (!isErrorReply(r[0]) && (keptClass(r[0]) != outstanding.c0 || (outstanding.parts >= 2 && r[1] != outstanding.c1)))
      return Verdict::OtherClass;
    // Random bytes make a frame with a good checksum now and then: one that starts inside noise
    // and fits nothing asked is taken for no answer.
    if (afterNoise) return Verdict::AfterNoise;
    // A form the tool does not read (data where an echo was expected): the answer all the same.
    owed_.clear();
    taken(outstanding, r);
    return Verdict::Taken;
  }
  if (m < n) {
    lateAnswer(owed_[m].key, r);
    settleUpTo(m);
    return Verdict::NoLongerAwaited;
  }
  // The camera answers within kOwedMs: a reply fitting the command answered last that long after
  // is news of its own (a camera that tells a change unasked), not a repeat.
  const bool repeatsRecent = haveLast_ && now - lastAt_ < kOwedMs && fitsStrictly(r, lastKey_);
  if (copyOfLast || repeatsRecent) return Verdict::RepeatedAnswer;
  if (afterNoise) return Verdict::AfterNoise;
  copySource(r, AnswerKey{});
  return Verdict::Taken;  // came unasked: routed as any other reply
}

}  // namespace velnor
