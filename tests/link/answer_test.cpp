#include <gtest/gtest.h>

#include <vector>

#include "link/answer.h"

namespace {

using velnor::AnswerTracker;

struct Step {
  // 'S' a command sent, 'L' the busy flag released without its answer, 'R' a reply received
  // (taken unless stale or held), 'P' a reply received whose bytes were on hand before the last
  // send, 'H' a reply that must be held, 'W' time passes (bytes[0] seconds).
  char what;
  std::vector<uint8_t> bytes;  // C0..C2 or R0..R2 (the rest is 0)
  const char* stale = nullptr;  // for replies: the reason expected (nullptr: the answer)
};

void run(const char* name, const std::vector<Step>& steps) {
  AnswerTracker t;
  int64_t now = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    uint8_t f[7] = {};
    for (size_t k = 0; k < s.bytes.size(); ++k) f[k] = s.bytes[k];
    now += 10;
    if (s.what == 'W') now += 1000 * s.bytes[0];
    if (s.what == 'S') t.sent(f, now);
    if (s.what == 'L') t.released(now);
    if (s.what == 'R' || s.what == 'P' || s.what == 'H') {
      const velnor::Verdict v = t.judge(f, s.what == 'P', now);
      EXPECT_EQ(v.stale ? std::string(v.stale) : "answer", s.stale ? std::string(s.stale) : "answer")
          << name << ", step " << i;
      EXPECT_EQ(v.hold, s.what == 'H') << name << ", step " << i;
      if (!v.stale && !v.hold) t.taken(f, now);
    }
  }
}

TEST(AnswerRule, OnlyRepliesKnownToBeStaleArePassedOver) {
  using velnor::kArrivedBeforeSent;
  using velnor::kNoLongerAwaited;
  using velnor::kRepeatedAnswer;
  run("a read and its answer", {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}});
  run("error replies of every form answer", {{'S', {0x86, 0x12}}, {'R', {0xE0}}, {'S', {0x94, 0x38}}, {'R', {0xA0}},
                                             {'S', {0x81, 0x10}}, {'R', {0xC0}}, {'S', {0x81, 0x30}}, {'R', {0xE1, 0x30}}});
  run("an EEPROM read past the top answered for the wrapped address",
      {{'S', {0x90, 0x03, 0xFF}}, {'R', {0x90, 0x03, 0xFF}}, {'S', {0x90, 0x04, 0x00}}, {'R', {0x90, 0x00, 0x00}}});
  run("R1 carrying data", {{'S', {0x83, 0x30}}, {'R', {0x83, 0x7F, 0x12}}});
  run("a class the tool does not know", {{'S', {0x87, 0x01}}, {'R', {0x87, 0x01}}});
  run("a repeated answer while the next read is outstanding",
      {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'S', {0x81, 0x10}}, {'R', {0x81, 0x00, 0x02}, kRepeatedAnswer},
       {'R', {0x81, 0x10, 0x01}}});
  run("the previous index of a stepping read",
      {{'S', {0x80, 0x00, 0x04}}, {'R', {0x80, 0x00, 0x04}}, {'S', {0x80, 0x00, 0x05}},
       {'R', {0x80, 0x00, 0x04}, kRepeatedAnswer}, {'R', {0x80, 0x00, 0x05}}});
  run("a repeated wrapped answer is the same bytes",
      {{'S', {0x90, 0x04, 0x00}}, {'R', {0x90, 0x00, 0x00}}, {'S', {0x90, 0x04, 0x01}},
       {'R', {0x90, 0x00, 0x00}, kRepeatedAnswer}});
  run("a repeat while idle", {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'L', {}}, {'R', {0x81, 0x00, 0x02}, kRepeatedAnswer}});
  run("the same read again: nothing tells the answers apart",
      {{'S', {0x98, 0xD0, 0x00}}, {'R', {0x98, 0x00, 0x11}}, {'S', {0x98, 0xD0, 0x01}}, {'R', {0x98, 0x00, 0x11}}});
  run("a reset answered late, after the next command went out",
      {{'S', {0x8F}}, {'L', {}}, {'S', {0x81, 0x00}}, {'R', {0x8F}, kNoLongerAwaited}, {'R', {0x81, 0x00, 0x01}}});
  run("a late answer after Cancel, while idle", {{'S', {0x85, 0x10}}, {'L', {}}, {'R', {0x85, 0x10}, kNoLongerAwaited}});
  run("a command given up before the probe gave its read up at many ticks",
      {{'S', {0x83, 0x06}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}},
       {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}},
       {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}},
       {'S', {0x89, 0x11}}, {'R', {0x83, 0x06, 0x80}, kNoLongerAwaited}, {'R', {0x89, 0x11, 0x02}}});
  run("an abandoned command asked again is answered",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'S', {0x85, 0x10}}, {'R', {0x85, 0x10}}});
  run("a reply on hand before the command was written",
      {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'S', {0x81, 0x10}}, {'P', {0xE0}, kArrivedBeforeSent}});
  run("two different replies routed while idle", {{'R', {0x81, 0x00, 0x01}}, {'R', {0x82, 0x00, 0x01}}});
  run("an error reply that echoes nothing while a given-up command may still answer is held",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'S', {0x81, 0x00}}, {'H', {0xE0}}});
  run("... until the given-up command can no longer answer",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'W', {4}}, {'S', {0x81, 0x00}}, {'R', {0xE0}}});
  run("a repeated error reply right behind the first is held",
      {{'S', {0x86, 0x12}}, {'R', {0xE0}}, {'S', {0x81, 0x00}}, {'H', {0xE0}}});
  run("an error reply keeping the class of the command outstanding is its answer",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'S', {0x81, 0x00}}, {'R', {0xE1, 0x00}}});
}

}  // namespace
