// Which word a reading transfer (a dump, a compare) asks for next, and which value it keeps.
//
// The line cannot tell by its framing alone whether a reply is the word's true answer: frames
// have no delimiter, the checksum is a sum that misses a byte lost and an equal byte added, and
// a word's data may repeat its own echo. So a word is kept only on the camera's own confirmation:
// with verifying on, the memory is read in two passes and a word stands once two of its reads,
// in separate commands, agree. A word whose reads differ has shown that the line spoils its
// answers, so one more agreeing read is not enough: it is read again after the second pass until
// one value has come twice more often than any other. A framing accident can then cost reads,
// never a wrong word. With verifying off one read is kept, as fast as the line allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velnor {

class VerifiedReads {
 public:
  // A word whose reads have not settled after this many is given up: the line is too bad to trust
  // what it says of that word.
  static constexpr int kMaxReads = 12;

  enum class Got { Next, Done, NeverAgreed };

  // Reads `words` words, indices 0..words-1, in order; verify: two passes.
  void start(size_t words, bool verify);
  // The word to read now.
  size_t current() const { return current_; }
  // The answer to the read of current(): what to do next.
  Got answered(int32_t value);
  // Where a bar of `max` steps stands: it runs once over the words, whatever the reads take.
  int barPosition(int max) const;
  int32_t value(size_t i) const { return values_[i]; }
  const std::vector<int32_t>& values() const { return values_; }
  // Reads done and planned so far (the disputed words' extra reads count on both sides).
  size_t readsDone() const { return done_; }
  size_t readsPlanned() const { return planned_; }
  bool verifying() const { return verify_; }
  // In the second pass or after it: the word's first value is known.
  bool confirming() const { return pass_ > 1; }

 private:
  struct Dispute {
    size_t word;
    std::vector<int32_t> seen;
  };
  bool advance();
  static std::optional<int32_t> settledValue(const std::vector<int32_t>& seen);
  Got step(int32_t value);
  void dispute(size_t i, std::vector<int32_t> seen);

  std::vector<int32_t> values_;
  std::vector<Dispute> disputes_;
  size_t disputeAt_ = 0;
  size_t current_ = 0;
  size_t done_ = 0, planned_ = 0;
  int pass_ = 1;  // 1, 2 (verifying), 3: the disputed words
  bool verify_ = true;
};

}  // namespace velnor
