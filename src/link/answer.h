// Which reply answers the command outstanding. The camera's answers echo only part of the
// command (its class and sub-command, an address or an index), and a camera may answer in forms
// the tool never reads (an error reply that keeps no class, data in R1, an address it wrapped),
// so the rule is the other way round: a reply is passed over only when it is known to be stale,
// and every other reply is the answer.
#pragma once

#include <array>
#include <cstdint>

namespace velnor {

// The part of a command its answer echoes: the class, the sub-command (the RAM class echoes
// nothing but its class), and the word address of the EEPROM classes or the index of the reads
// that step through one, in C2.
struct AnswerKey {
  uint8_t c0 = 0, c1 = 0, c2 = 0;
  uint8_t parts = 0;  // 0: nothing, 1: the class, 2: and C1, 3: and C2
  bool operator==(const AnswerKey&) const = default;
};
AnswerKey answerKey(const uint8_t* command7);
// A normal reply (no error bits) that echoes every part of the key.
bool echoes(const uint8_t* reply7, const AnswerKey& key);

// Why a reply is passed over (nullptr: it is not).
inline constexpr const char* kArrivedBeforeSent = "arrived before the command outstanding was sent: passed over";
inline constexpr const char* kRepeatedAnswer = "repeats the answer already taken: passed over";
inline constexpr const char* kNoLongerAwaited = "answers a command no longer waited for: passed over";
inline constexpr const char* kHeld = "echoes nothing and an earlier answer may still come: held, taken unless another reply comes";

// What the tracker makes of a reply.
struct Verdict {
  const char* stale = nullptr;  // passed over, and why
  // An error reply that echoes nothing the tool can check, while an earlier answer may still be
  // on its way (a command given up shortly before, or an error answer just taken): it is held
  // for a moment, and taken unless another reply comes meanwhile.
  bool hold = false;
};

// The commands the link has sent and what became of them.
class AnswerTracker {
 public:
  // How long the answer to a command given up may still come; how long an error reply that
  // may be a repeat waits for another reply.
  static constexpr int64_t kOwedMs = 3000, kHoldMs = 300;

  // A command went out; one still unanswered is no longer waited for.
  void sent(const uint8_t* command7, int64_t now);
  // The busy flag was cleared without the answer ("Cancel", "Reset", the start-up, a handler).
  void released(int64_t now);
  // The reply is the answer to the command outstanding.
  void taken(const uint8_t* reply7, int64_t now);
  bool due() const { return due_; }
  const uint8_t* outstanding() const { return outstanding_.data(); }
  // The reply just taken did not settle the command (a resent word whose other tries' answers
  // are still on their way): the command waits for its answer again.
  void reopen() { due_ = true; }

  // predatesCommand: the reply's bytes were on hand before the command outstanding was written,
  // so it cannot answer it. A command given up is owed one answer: the reply found to be it is
  // passed over once.
  Verdict judge(const uint8_t* reply7, bool predatesCommand, int64_t now);

 private:
  struct Abandoned {
    AnswerKey key;
    int64_t at = 0;
    bool owed = false;
  };
  void abandon(int64_t now);
  bool consumeEchoed(const uint8_t* reply7, const AnswerKey* unless);
  bool anyOwed(int64_t now) const;
  std::array<uint8_t, 7> outstanding_{};
  bool due_ = false;
  // The command answered last and its answer.
  AnswerKey lastKey_;
  std::array<uint8_t, 7> lastReply_{};
  int64_t lastAt_ = 0;
  bool haveLast_ = false;
  // The latest commands sent and then given up without an answer.
  static constexpr int kAbandoned = 8;
  std::array<Abandoned, kAbandoned> abandoned_{};
  int abandonedNext_ = 0;
};

}  // namespace velnor
