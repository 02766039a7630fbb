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

void AnswerTracker::abandon() {
  abandoned_[static_cast<size_t>(abandonedNext_)] = answerKey(outstanding_.data());
  abandonedNext_ = (abandonedNext_ + 1) % kAbandoned;
}

void AnswerTracker::sent(const uint8_t* c) {
  if (due_) abandon();
  std::copy(c, c + 7, outstanding_.begin());
  due_ = true;
}

void AnswerTracker::released() {
  if (due_) abandon();
  due_ = false;
}

void AnswerTracker::taken(const uint8_t* r) {
  if (due_) lastKey_ = answerKey(outstanding_.data());
  std::copy(r, r + 7, lastReply_.begin());
  haveLast_ = true;
  due_ = false;
}

const char* AnswerTracker::staleReason(const uint8_t* r, bool predatesCommand) const {
  const bool error = isErrorReply(r[0]);
  auto answersAbandoned = [&](const AnswerKey* unless) {
    return !error && std::any_of(abandoned_.begin(), abandoned_.end(), [&](const AnswerKey& a) {
             return !(unless && a == *unless) && echoes(r, a);
           });
  };
  if (due_) {
    if (predatesCommand) return kArrivedBeforeSent;
    // An error reply echoes nothing the tool can rely on: it answers what is outstanding.
    if (error) return nullptr;
    const AnswerKey key = answerKey(outstanding_.data());
    if (echoes(r, key)) return nullptr;
    // When the command outstanding asks for what the last one did, nothing tells the two
    // answers apart, and the reply is taken.
    if (haveLast_ && !(lastKey_ == key) && (sameBytes(r, lastReply_) || echoes(r, lastKey_))) return kRepeatedAnswer;
    if (answersAbandoned(&key)) return kNoLongerAwaited;
    return nullptr;
  }
  if (haveLast_ && (sameBytes(r, lastReply_) || echoes(r, lastKey_))) return kRepeatedAnswer;
  if (answersAbandoned(nullptr)) return kNoLongerAwaited;
  return nullptr;
}

}  // namespace velnor
