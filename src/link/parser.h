// The byte-wise reply parser. A reply starts at a byte with bit 7 set and is seven bytes long;
// there is no other framing, so a lost byte is made up from the next frame and the checksum
// throws the result away.
#pragma once

#include <cstdint>

#include "link/answer.h"

namespace velnor {

class ReplyParser {
 public:
  enum class State { Idle, Body, Check };
  static constexpr int kValid = 1;
  static constexpr int kNone = -1;

  // Feeds one byte; reply bytes are stored in reply[0..6]. Returns kValid when this byte ended a
  // reply with a good checksum, 0x06 / 0x15 for an acknowledge byte while idle, else kNone.
  int feed(uint8_t b, uint8_t* reply);
  bool replyComplete() const { return complete_; }
  // The byte just fed was stray (outside any frame) and is to be shown as such.
  bool lastWasStray() const { return stray_; }
  // Back to Idle, forgetting everything on hand.
  void reset() {
    idle();
    carried_ = 0;
  }
  // Back to Idle; bytes kept for a resync stay.
  void idle() {
    state_ = State::Idle;
    count_ = 0;
  }
  State state() const { return state_; }

  // Resync: a frame dropped for its checksum is read again from one of its later bytes: the
  // first where the answer to the command outstanding starts (see expect()), else the first
  // that may start it, else the first with bit 7 set. Without it the rest of that frame is
  // stray or the start of a further frame. And a frame with a good checksum that is not that
  // answer while a later byte starts it is read out of step: every rotation of a frame has a
  // good checksum, so a run of identical replies back to back (the answers to the tries of one
  // word) read a rotation off would never fail it. Used while a transfer resends, where such
  // runs come.
  void setResync(bool on) {
    resync_ = on;
    if (!on) carried_ = 0;
  }
  // What the answer to the command outstanding echoes.
  void expect(const AnswerKey& key) { key_ = key; }
  // How well n bytes fit the start of that answer: 2 they echo the key as far as they go (two
  // bytes at least), 1 they may start it (the class, with or without error bits, or an error
  // byte that echoes nothing), 0 not.
  int fit(const uint8_t* bytes, int n) const;

 private:
  void carryFrom(const uint8_t* reply, bool goodSum);

  State state_ = State::Idle;
  int count_ = 0;
  bool complete_ = false;
  bool stray_ = false;
  bool resync_ = false;
  AnswerKey key_;  // nothing before the first command
  // Bytes of a dropped frame from which the next frame starts (resync).
  uint8_t carry_[6] = {};
  int carried_ = 0;
};

}  // namespace velnor
