#include "link/parser.h"

#include "link/frame.h"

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

int ReplyParser::fit(const uint8_t* b, int n) const {
  if (!(b[0] & 0x80)) return 0;
  if (key_.parts == 0) return 1;
  if (b[0] == key_.c0 && (key_.parts < 2 || n >= 2)) {
    bool echoed = key_.parts < 2 || b[1] == key_.c1;
    if (key_.parts >= 3 && n >= 3) echoed = echoed && b[2] == key_.c2;
    if (echoed) return 2;
  }
  // The class, with or without error bits, or an error reply that keeps no class bits at all.
  const bool classKept = ((b[0] ^ key_.c0) & 0x9F) == 0;
  return classKept || (isErrorReply(b[0]) && (b[0] & 0x1F) == 0) ? 1 : 0;
}

void ReplyParser::carryFrom(const uint8_t* reply, bool goodSum) {
  int echoing = 7, starting = 7, bit7 = 7;  // the first later byte of each kind
  for (int k = 6; k >= 1; --k) {
    const int f = fit(reply + k, 7 - k);
    if (f == 2) echoing = k;
    if (f >= 1) starting = k;
    if (reply[k] & 0x80) bit7 = k;
  }
  int k = 7;
  if (goodSum) {
    // A reply to something else, or one that may be the answer, is taken as it is; only a
    // frame that is not the answer while a later byte starts it, or one that cannot start it
    // while a later byte can, is read again.
    const int f = fit(reply, 7);
    if (f == 2) return;
    k = echoing < 7 ? echoing : (f == 1 ? 7 : starting);
  } else {
    k = echoing < 7 ? echoing : (starting < 7 ? starting : bit7);
  }
  for (int i = k; i < 7; ++i) carry_[i - k] = reply[i];
  carried_ = 7 - k;
}

}  // namespace velnor
