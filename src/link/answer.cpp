#include "link/answer.h"

#include <algorithm>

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

// EEPROM 1, EEPROM 2 and the DSP EEPROM: the word address in C1..C2, echoed in R1..R2.
bool isEepromClass(uint8_t c0) { return (c0 >= 0x90 && c0 <= 0x93) || (c0 >= 0x9B && c0 <= 0x9E); }

bool isStepping(uint8_t c0, uint8_t c1) {
  return std::any_of(std::begin(kStepping), std::end(kStepping),
                     [&](const Stepping& e) { return e.c0 == c0 && e.c1 == c1; });
}

bool sameBytes(const uint8_t* a, const std::array<uint8_t, 7>& b) { return std::equal(b.begin(), b.end(), a); }

}  // namespace

AnswerKey answerKey(const uint8_t* c) {
  AnswerKey k{c[0], c[1], c[2], 2};
  if (c[0] == kRamRead) k.parts = 1;
  if (isEepromClass(c[0]) || isStepping(c[0], c[1])) k.parts = 3;
  return k;
}

bool echoes(const uint8_t* r, const AnswerKey& k) {
  if (k.parts == 0 || isErrorReply(r[0]) || r[0] != k.c0) return false;
  if (k.parts >= 2 && r[1] != k.c1) return false;
  return k.parts < 3 || r[2] == k.c2;
}

void AnswerTracker::abandon(int64_t now) {
  const AnswerKey key = answerKey(outstanding_.data());
  // The probe gives its read up at every tick: one entry per command asked, so that a command
  // given up before the probe is still known when its answer comes.
  for (Abandoned& a : abandoned_) {
    if (a.key == key) {
      a = {key, now, true};
      return;
    }
  }
  abandoned_[static_cast<size_t>(abandonedNext_)] = {key, now, true};
  abandonedNext_ = (abandonedNext_ + 1) % kAbandoned;
}

void AnswerTracker::sent(const uint8_t* c, int64_t now) {
  if (due_) abandon(now);
  std::copy(c, c + 7, outstanding_.begin());
  due_ = true;
}

void AnswerTracker::released(int64_t now) {
  if (due_) abandon(now);
  due_ = false;
}

void AnswerTracker::taken(const uint8_t* r, int64_t now) {
  if (due_) lastKey_ = answerKey(outstanding_.data());
  std::copy(r, r + 7, lastReply_.begin());
  lastAt_ = now;
  haveLast_ = true;
  due_ = false;
}

bool AnswerTracker::consumeEchoed(const uint8_t* r, const AnswerKey* unless) {
  for (Abandoned& a : abandoned_) {
    if (a.key.parts == 0 || (unless && a.key == *unless) || !echoes(r, a.key)) continue;
    a.owed = false;
    return true;
  }
  return false;
}

bool AnswerTracker::anyOwed(int64_t now) const {
  return std::any_of(abandoned_.begin(), abandoned_.end(),
                     [&](const Abandoned& a) { return a.owed && now - a.at < kOwedMs; });
}

Verdict AnswerTracker::judge(const uint8_t* r, bool predatesCommand, int64_t now) {
  const bool error = isErrorReply(r[0]);
  const bool repeatsLast = haveLast_ && sameBytes(r, lastReply_);
  if (due_) {
    if (predatesCommand) return {kArrivedBeforeSent};
    const AnswerKey key = answerKey(outstanding_.data());
    if (error) {
      // An error reply that keeps the class and sub-command of the command outstanding is its
      // answer; one that echoes nothing may be a repeat or a late answer as well.
      if (r[1] == key.c1 && (r[0] & 0x9F) == key.c0) return {};
      const bool mayBeRepeat = repeatsLast && !(lastKey_ == key) && now - lastAt_ < kHoldMs;
      return {nullptr, mayBeRepeat || anyOwed(now)};
    }
    if (echoes(r, key)) return {};
    // When the command outstanding asks for what the last one did, nothing tells the two
    // answers apart, and the reply is taken.
    if (haveLast_ && !(lastKey_ == key) && (repeatsLast || echoes(r, lastKey_))) return {kRepeatedAnswer};
    if (consumeEchoed(r, &key)) return {kNoLongerAwaited};
    return {};
  }
  if (repeatsLast || (haveLast_ && !error && echoes(r, lastKey_))) return {kRepeatedAnswer};
  if (!error && consumeEchoed(r, nullptr)) return {kNoLongerAwaited};
  return {};
}

}  // namespace velnor
