/*
 * Walks a reading transfer through its words: answered() keeps or checks each reply through
 * step(), and advance() picks the next word. It goes once over all words, again from word 0 when
 * verifying, then over each disputed word until its reads settle. A second-pass mismatch queues a
 * dispute holding both values, and each dispute or unsettled extra read adds to the planned count
 * that the bar divides by.
 */
#include "maintenance/verified_reads.h"

#include <algorithm>

namespace velnor {

// The value read at least twice more often than any other, if one is.
std::optional<int32_t> VerifiedReads::settledValue(const std::vector<int32_t>& seen) {
  // Counts each value's reads, keeping the top count and the best count of any other value:
  // {5,7,5,5} gives 3 and 1, so 5 is returned; {5,7,5} gives 2 and 1, so nothing is.
  std::optional<int32_t> best;
  long first = 0, second = 0;
  for (int32_t v : seen) {
    const long n = std::count(seen.begin(), seen.end(), v);
    if (n > first) {
      if (!best || *best != v) second = first;
      first = n;
      best = v;
    } else if (n > second && (!best || *best != v)) {
      second = n;
    }
  }
  if (first - second >= 2) return best;
  return std::nullopt;
}

void VerifiedReads::start(size_t words, bool verify) {
  values_.assign(words, -1);
  disputes_.clear();
  disputeAt_ = 0;
  current_ = 0;
  done_ = 0;
  verify_ = verify;
  planned_ = verify ? 2 * words : words;
  pass_ = 1;
}

void VerifiedReads::dispute(size_t i, std::vector<int32_t> seen) {
  // A word already waiting in the queue is not queued twice, and each new dispute plans exactly
  // one more read.
  for (size_t d = disputeAt_; d < disputes_.size(); ++d) {
    if (disputes_[d].word == i) return;
  }
  disputes_.push_back({i, std::move(seen)});
  ++planned_;
}

// Moves on to the next read; false when none is left.
bool VerifiedReads::advance() {
  if (pass_ < 3 && current_ + 1 < values_.size()) {
    ++current_;
    return true;
  }
  if (pass_ == 1 && verify_ && !values_.empty()) {
    pass_ = 2;
    current_ = 0;
    return true;
  }
  if (pass_ < 3) {
    pass_ = 3;
  } else {
    ++disputeAt_;
  }
  if (disputeAt_ >= disputes_.size()) return false;
  // In pass 3, current_ stays on this word while step() keeps answering Next without advancing.
  current_ = disputes_[disputeAt_].word;
  return true;
}

VerifiedReads::Got VerifiedReads::answered(int32_t value) { return step(value); }

int VerifiedReads::barPosition(int max) const {
  if (planned_ == 0) return max;
  return static_cast<int>(std::min<int64_t>(max, static_cast<int64_t>(done_) * max / static_cast<int64_t>(planned_)));
}

VerifiedReads::Got VerifiedReads::step(int32_t value) {
  ++done_;
  const size_t i = current_;
  if (pass_ == 1) {
    values_[i] = value;
  } else if (pass_ == 2) {
    if (value != values_[i]) dispute(i, {values_[i], value});
  } else {
    Dispute& d = disputes_[disputeAt_];
    d.seen.push_back(value);
    if (const auto leader = settledValue(d.seen)) {
      values_[i] = *leader;
    } else {
      if (static_cast<int>(d.seen.size()) >= kMaxReads) return Got::NeverAgreed;
      ++planned_;
      return Got::Next;  // the same word once more
    }
  }
  return advance() ? Got::Next : Got::Done;
}

}  // namespace velnor
