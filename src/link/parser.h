// The byte-wise reply parser. A reply starts at a byte with bit 7 set and is seven bytes long;
// there is no other framing, so a lost byte is made up from the next frame and the checksum
// throws the result away. What happens after such a frame (the line is let settle) is the
// link's state machine's business, not the parser's.
#pragma once

#include <cstdint>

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
  // Back to Idle, forgetting a frame half received.
  void reset() {
    state_ = State::Idle;
    count_ = 0;
  }
  State state() const { return state_; }

 private:
  State state_ = State::Idle;
  int count_ = 0;
  bool complete_ = false;
  bool stray_ = false;
};

}  // namespace velnor
