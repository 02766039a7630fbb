/*
 * Reads a reply one byte per call, going from Idle to Body to Check and testing the seven-byte sum
 * on the last byte.
 */
#include "link/parser.h"

namespace velnor {

int ReplyParser::feed(uint8_t b, uint8_t* reply) {
  // Both flags are cleared on every call, so they describe only this byte.
  complete_ = false;
  stray_ = false;
  switch (state_) {
    case State::Idle:
      // Acknowledge bytes count only while Idle; inside a frame they are data.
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
      // All seven bytes, checksum included, must sum to 0 modulo 256.
      for (int i = 0; i < 7; ++i) sum += reply[i];
      return (sum & 0xFF) == 0 ? kValid : kNone;
    }
  }
  return kNone;
}

}  // namespace velnor
