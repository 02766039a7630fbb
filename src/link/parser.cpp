#include "link/parser.h"

namespace velnor {

int ReplyParser::feed(uint8_t b, uint8_t* reply) {
  complete_ = false;
  stray_ = false;
  if (carried_ > 0) {
    // The bytes are taken up only now, so that the dropped frame stays in reply[] to be shown.
    for (int i = 0; i < carried_; ++i) reply[i] = carry_[i];
    count_ = carried_;
    carried_ = 0;
    state_ = count_ == 6 ? State::Check : State::Body;
  }
  switch (state_) {
    case State::Idle:
      if (b == 0x06 || b == 0x15) return b;
      if (b & 0x80) {
        reply[0] = b;
        count_ = 1;
        state_ = State::Body;
      } else {
        stray_ = true;
      }
      return kNone;
    case State::Body:
      reply[count_++] = b;
      if (count_ == 6) state_ = State::Check;
      return kNone;
    case State::Check: {
      reply[6] = b;
      count_ = 7;
      state_ = State::Idle;
      complete_ = true;
      unsigned sum = 0;
      for (int i = 0; i < 7; ++i) sum += reply[i];
      const bool goodSum = (sum & 0xFF) == 0;
      if (resync_) carryFrom(reply, goodSum);
      if (carried_ > 0) return kNone;
      return goodSum ? kValid : kNone;
    }
  }
  return kNone;
}

bool ReplyParser::mayStartAnswer(uint8_t b) const {
  if (expected_ == 0) return (b & 0x80) != 0;
  // The class echoed, with or without error bits, or an error byte that echoes nothing.
  return ((b ^ expected_) & 0x9F) == 0 || b == 0xA0 || b == 0xC0 || b == 0xE0;
}

void ReplyParser::carryFrom(const uint8_t* reply, bool goodSum) {
  int k = 1;
  while (k < 7 && !mayStartAnswer(reply[k])) ++k;
  if (goodSum) {
    // A reply to something else is taken as it is; only a frame whose start cannot be the
    // answer while a later byte can is read again.
    if (mayStartAnswer(reply[0]) || k == 7) return;
  } else if (k == 7) {
    k = 1;
    while (k < 7 && !(reply[k] & 0x80)) ++k;
  }
  for (int i = k; i < 7; ++i) carry_[i - k] = reply[i];
  carried_ = 7 - k;
}

}  // namespace velnor
