/*
 * Drives AnswerBook through scripted exchanges and checks the verdict it gives each reply. run()
 * replays a list of steps against one fresh book and a clock counted in milliseconds, feeding it
 * sends, give-ups and replies in order, so each case states its whole history. Replies are judged
 * at 38,400 baud and compared by verdict text, and a failure names the case and step. The cases
 * cover which outstanding or given-up command a reply is matched to, and when a repeated or late
 * reply is passed over instead of taken.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/answer.h"

namespace {

using velnor::AnswerBook;

// One scripted event; an expected verdict is checked only for 'R' and 'P' steps.
struct Step {
  // 'S' a command sent, 'L' the command outstanding given up without its answer, 'R' a reply
  // received (taken unless passed over), 'P' a reply too early to answer the command outstanding
  // (on hand before it was written), 'W' time passes (bytes[0] seconds).
  char what;
  // Frame bytes in order; a shorter list is padded with zeros, so {0x81, 0x00} becomes 81 00 00 00
  // 00 00 00.
  std::vector<uint8_t> bytes;  // C0..C2 or R0..R2 (the rest is 0)
  velnor::Verdict stale = velnor::Verdict::Taken;  // for replies: the verdict expected
};

void run(const char* name, const std::vector<Step>& steps) {
  AnswerBook book;
  int64_t now = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    uint8_t f[7] = {};
    for (size_t k = 0; k < s.bytes.size(); ++k) f[k] = s.bytes[k];
    // Each step comes 10 ms after the last, so no send and reply share a timestamp; a 'W' with {6}
    // adds 6,000 more, 6,010 in all.
    now += 10;
    if (s.what == 'W') now += 1000 * s.bytes[0];
    if (s.what == 'S') book.sent(f, now, 38400);
    if (s.what == 'L') book.released();
    if (s.what == 'R' || s.what == 'P') {
      // The last argument is true only for 'P', telling the book the reply was already on hand
      // when the latest command was written.
      const velnor::Verdict v = book.judge(f, now, 38400, s.what == 'P');
      // Verdicts are compared as text so that a failure prints readable names.
      EXPECT_EQ(velnor::verdictText(v), std::string(velnor::verdictText(s.stale))) << name << ", step " << i;
    }
  }
}

TEST(AnswerRule, ARepliesGoesToTheOldestCommandItFitsAndOnlyStaleOnesArePassedOver) {
  run("a read and its answer", {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}});
  run("error replies of every form answer", {{'S', {0x86, 0x12}}, {'R', {0xE0}}, {'S', {0x94, 0x38}}, {'R', {0xA0}},
                                             {'S', {0x81, 0x10}}, {'R', {0xC0}}, {'S', {0x81, 0x30}}, {'R', {0xE1, 0x30}}});
  // The read at 0x0400 is answered as 0x0000, and that reply is still taken for the read
  // outstanding.
  run("an EEPROM read past the top answered for the wrapped address",
      {{'S', {0x90, 0x03, 0xFF}}, {'R', {0x90, 0x03, 0xFF}}, {'S', {0x90, 0x04, 0x00}}, {'R', {0x90, 0x00, 0x00}}});
  run("a wrapped answer with the same bytes as the answer just taken",
      {{'S', {0x90, 0x00, 0x00}}, {'R', {0x90, 0x00, 0x00}}, {'S', {0x90, 0x04, 0x00}}, {'R', {0x90, 0x00, 0x00}}});
  run("R1 carrying data", {{'S', {0x83, 0x30}}, {'R', {0x83, 0x7F, 0x12}}});
  run("two auto-focus reads with identical answers",
      {{'S', {0x83, 0x30}}, {'R', {0x83, 0x05, 0x11}}, {'S', {0x83, 0x31}}, {'R', {0x83, 0x05, 0x11}}});
  run("a class the tool does not know", {{'S', {0x87, 0x01}}, {'R', {0x87, 0x01}}});
  // The first read's answer arriving again is passed over, and the second read's own answer is
  // still taken after it.
  run("a repeated answer while the next read is outstanding",
      {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'S', {0x81, 0x10}}, {'R', {0x81, 0x00, 0x02}, velnor::Verdict::RepeatedAnswer},
       {'R', {0x81, 0x10, 0x01}}});
  run("the previous index of a stepping read",
      {{'S', {0x80, 0x00, 0x04}}, {'R', {0x80, 0x00, 0x04}}, {'S', {0x80, 0x00, 0x05}},
       {'R', {0x80, 0x00, 0x04}, velnor::Verdict::RepeatedAnswer}, {'R', {0x80, 0x00, 0x05}}});
  run("a repeated wrapped answer while the next word is outstanding",
      {{'S', {0x90, 0x04, 0x00}}, {'R', {0x90, 0x00, 0x00}}, {'S', {0x90, 0x04, 0x01}},
       {'R', {0x90, 0x00, 0x00}, velnor::Verdict::RepeatedAnswer}});
  run("a repeat while idle", {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'L', {}}, {'R', {0x81, 0x00, 0x02}, velnor::Verdict::RepeatedAnswer}});
  // Longer after it than an answer can take, the same bytes are news of their own.
  run("the same reply long after, while idle",
      {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'L', {}}, {'W', {6}}, {'R', {0x81, 0x00, 0x02}}});
  run("the same read again: nothing tells the answers apart",
      {{'S', {0x98, 0xD0, 0x00}}, {'R', {0x98, 0x00, 0x11}}, {'S', {0x98, 0xD0, 0x01}}, {'R', {0x98, 0x00, 0x11}}});
  // The given-up reset's late reply is not taken by the read sent after it, which then gets its
  // own answer.
  run("a reset answered late, after the next command went out",
      {{'S', {0x8F}}, {'L', {}}, {'S', {0x81, 0x00}}, {'R', {0x8F}, velnor::Verdict::NoLongerAwaited}, {'R', {0x81, 0x00, 0x01}}});
  run("a bare error answer while a command given up may still answer is that command's",
      {{'S', {0x8F}}, {'L', {}}, {'S', {0x83, 0x80}}, {'R', {0xE0}, velnor::Verdict::NoLongerAwaited}, {'R', {0x83, 0x80}}});
  // After the 6-second wait the given-up command can no longer claim the bare error reply, so the
  // reply answers the read.
  run("... until the command given up can no longer answer",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'W', {6}}, {'S', {0x81, 0x00}}, {'R', {0xE0}}});
  run("an error reply keeping the class of the command outstanding is its answer",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'S', {0x81, 0x00}}, {'R', {0xE1, 0x00}}});
  run("a late answer of another class, its command forgotten since, is no answer to the read outstanding",
      {{'S', {0x90, 0x00, 0x02}}, {'L', {}}, {'W', {6}}, {'S', {0x83, 0x06}}, {'R', {0x90, 0x00, 0x02}, velnor::Verdict::OtherClass},
       {'R', {0x83, 0x06}}});
  run("a late answer after Cancel, while idle", {{'S', {0x85, 0x10}}, {'L', {}}, {'R', {0x85, 0x10}, velnor::Verdict::NoLongerAwaited}});
  // The late reply is passed over once; the same bytes arriving later, with nothing outstanding,
  // are taken.
  run("a command given up is passed over once, then forgotten",
      {{'S', {0x90, 0x04, 0x00}}, {'L', {}}, {'S', {0x81, 0x00}}, {'R', {0x90, 0x00, 0x00}, velnor::Verdict::NoLongerAwaited},
       {'R', {0x81, 0x00}}, {'S', {0x82, 0x00}}, {'R', {0x82, 0x00}}, {'R', {0x90, 0x00, 0x00}}});
  run("... and for a bounded time",
      {{'S', {0x90, 0x04, 0x00}}, {'L', {}}, {'W', {6}}, {'R', {0x90, 0x00, 0x00}}});
  // The given-up 0x83 command is still remembered after six further probe reads were sent and
  // given up.
  run("a command given up before the probe gave its read up at many ticks",
      {{'S', {0x83, 0x06}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}},
       {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}}, {'S', {0x89, 0x11}}, {'L', {}},
       {'S', {0x89, 0x11}}, {'R', {0x83, 0x06, 0x80}, velnor::Verdict::NoLongerAwaited}, {'R', {0x89, 0x11, 0x02}}});
  run("a command given up asked again is answered",
      {{'S', {0x85, 0x10}}, {'L', {}}, {'S', {0x85, 0x10}}, {'R', {0x85, 0x10}}});
  run("a reply on hand before the command was written",
      {{'S', {0x81, 0x00}}, {'R', {0x81, 0x00, 0x02}}, {'S', {0x81, 0x10}}, {'P', {0xE0}, velnor::Verdict::ArrivedBeforeSent}});
  // The reply on hand early answers the first try of word 0x0012; the repeat that arrives after
  // 0x0013 went out is passed over.
  run("the tries of one word: an earlier try's answer is the word's, the later one's is passed over",
      {{'S', {0x90, 0x00, 0x12}}, {'S', {0x90, 0x00, 0x12}}, {'P', {0x90, 0x00, 0x12}}, {'S', {0x90, 0x00, 0x13}},
       {'R', {0x90, 0x00, 0x12}, velnor::Verdict::NoLongerAwaited}, {'R', {0x90, 0x00, 0x13}}});
  // With nothing ever sent, unrelated replies are both taken.
  run("two different replies routed while idle", {{'R', {0x81, 0x00, 0x01}}, {'R', {0x82, 0x00, 0x01}}});
}

}  // namespace
