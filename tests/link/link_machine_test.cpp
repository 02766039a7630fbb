// The link's state machine on its own, on explicit times: which commands are ever sent again and
// on which path, how long each try waits, and how the resend time backs off.
#include <gtest/gtest.h>

#include <string>

#include "link/link_machine.h"

namespace {

using velnor::LinkMachine;
using Do = LinkMachine::Do;

struct Cmd {
  uint8_t f[7];
};
Cmd cmd(uint8_t c0, uint8_t c1 = 0, uint8_t c2 = 0) { return Cmd{{c0, c1, c2, 0, 0, 0, 0}}; }
Cmd answerTo(const Cmd& c) { return c; }  // an answer echoes the command's class and address

constexpr int kRate = 38400;

// Only a transfer's word reads and one-word writes ever go out again, whatever gives their try up:
// no answer in time, a spoiled frame, or an answer the transfer refuses.
TEST(LinkMachine, OnlyATransfersWordsAreResentOnEveryPath) {
  struct Case {
    const char* what;
    Cmd c;
    bool transfer;
    bool resent;
  };
  const Case cases[] = {
      {"EEPROM 1 read in a dump", cmd(0x90, 0x00, 0x12), true, true},
      {"EEPROM 1 write in an upload", cmd(0x92, 0x00, 0x12), true, true},
      {"DSP EEPROM read in a dump", cmd(0x9D, 0x00, 0x12), true, true},
      {"focus step in an upload", cmd(0x83, 0x92, 0x00), true, false},
      {"reset line in an upload", cmd(0x8F), true, false},
      {"EEPROM 1 read of a page", cmd(0x90, 0x00, 0x12), false, false},
  };
  for (const Case& c : cases) {
    for (int path = 0; path < 4; ++path) {
      LinkMachine m;
      m.sent(c.c.f, 0, kRate, c.transfer ? LinkMachine::Resend::Word : LinkMachine::Resend::Never, 0);
      Do d = Do::Nothing;
      if (path == 0) {  // no answer
        d = m.due(LinkMachine::kCeilingMs + 1);
      } else if (path == 1) {  // a spoiled frame, then the line falls quiet
        m.spoiled(10);
        d = m.due(10 + LinkMachine::kQuietMs);
        EXPECT_FALSE(m.settling()) << c.what;
      } else if (path == 2) {  // the answer taken is refused by the transfer: resent once the line settles
        const Cmd a = answerTo(c.c);
        EXPECT_EQ(m.reply(a.f, 5, kRate), velnor::Verdict::Taken) << c.what;
        d = m.failed(LinkMachine::Failure::OtherAnswer, 5, a.f);
        EXPECT_EQ(d, Do::Nothing) << c.what;
        EXPECT_EQ(m.settling(), c.resent) << c.what;
        d = m.due(5 + LinkMachine::kQuietMs);
      } else {  // an error answer that echoes the word in full was read in step: resent at once
        Cmd e = answerTo(c.c);
        e.f[0] |= 0x60;
        EXPECT_EQ(m.reply(e.f, 5, kRate), velnor::Verdict::Taken) << c.what;
        d = m.failed(LinkMachine::Failure::ErrorAnswer, 5, e.f);
        EXPECT_FALSE(m.settling()) << c.what;
      }
      EXPECT_EQ(d, c.resent ? Do::Resend : Do::Nothing) << c.what << ", path " << path;
      if (!c.resent) {
        EXPECT_EQ(m.deadline(), -1) << c.what << ", path " << path;
      }
    }
  }
}

// Five tries at most; the last one waits for a slow camera at least kLastTryMs; then the word is
// given up and the command is no longer due.
TEST(LinkMachine, TheLastTryWaitsLongAndTheFifthFailureGivesUp) {
  LinkMachine m;
  const Cmd c = cmd(0x90, 0x01, 0x00);
  int64_t now = 0;
  m.sent(c.f, now, kRate, LinkMachine::Resend::Word, 0);
  for (int tries = 1; tries < LinkMachine::kMaxTries; ++tries) {
    now = m.deadline();
    ASSERT_EQ(m.due(now), Do::Resend) << tries;
    m.resent(now);
  }
  EXPECT_EQ(m.tries(), LinkMachine::kMaxTries);
  EXPECT_GE(m.deadline() - now, LinkMachine::kLastTryMs);
  EXPECT_EQ(m.due(m.deadline()), Do::GiveUp);
  EXPECT_FALSE(m.due());
  EXPECT_EQ(m.reason(), LinkMachine::Failure::NoAnswer);
}

// A slow camera answers the tries queued behind a late answer back to back, and the first answer
// alone may be spoiled or an error, after which the settle discards the others: tries that only
// timed out before a sign of the camera are not lost. A word is given up after five refused
// answers, after five tries in a row with nothing, or at the tenth send; the try that may be
// the last waits for a slow camera.
TEST(LinkMachine, TriesThatOnlyTimedOutBeforeAnAnswerDoNotUseUpTheWord) {
  struct Case {
    const char* tries;  // what became of each try: T timed out, S spoiled answer, E error answer
    LinkMachine::Failure reason;
  };
  const Case cases[] = {
      {"EEEEE", LinkMachine::Failure::ErrorAnswer},      {"SSSSS", LinkMachine::Failure::BadChecksum},
      {"TTTTT", LinkMachine::Failure::NoAnswer},         {"TTTTEEEEE", LinkMachine::Failure::ErrorAnswer},
      {"TTTTSSSSS", LinkMachine::Failure::BadChecksum},  {"TTTSTTTTT", LinkMachine::Failure::NoAnswer},
      {"TTSTTSTTST", LinkMachine::Failure::NoAnswer},
  };
  for (const Case& c : cases) {
    const std::string tries = c.tries;
    LinkMachine m;
    const Cmd w = cmd(0x90, 0x02, 0xC3);
    int64_t now = 0;
    m.sent(w.f, now, kRate, LinkMachine::Resend::Word, 0);
    for (size_t k = 0; k < tries.size(); ++k) {
      // Four tries in a row timed out before this one.
      const bool mayBeLast = k >= 4 && tries.find_first_not_of('T', k - 4) >= k;
      if (mayBeLast || k + 1 == static_cast<size_t>(LinkMachine::kMaxSends)) {
        EXPECT_GE(m.deadline() - now, LinkMachine::kLastTryMs) << c.tries << ", try " << k + 1;
      }
      Do d = Do::Nothing;
      if (tries[k] == 'T') {
        now = m.deadline();
        d = m.due(now);
      } else {
        now += 10;
        if (tries[k] == 'S') {
          m.spoiled(now);
        } else {
          // Read in step (it echoes the word), so the word goes out at once; the last refusal
          // gives up at once.
          EXPECT_EQ(m.reply(cmd(0xF0, 0x02, 0xC3).f, now, kRate), velnor::Verdict::Taken) << c.tries;
          d = m.failed(LinkMachine::Failure::ErrorAnswer, now, cmd(0xF0, 0x02, 0xC3).f);
        }
        now += LinkMachine::kQuietMs;
        if (d == Do::Nothing) d = m.due(now);
      }
      if (k + 1 < tries.size()) {
        ASSERT_EQ(d, Do::Resend) << c.tries << ", try " << k + 1;
        m.resent(now);
      } else {
        EXPECT_EQ(d, Do::GiveUp) << c.tries;
        EXPECT_EQ(m.reason(), c.reason) << c.tries;
      }
    }
  }
}

// After words that answered fast the resend time is low; once tries time out it backs off, and
// the next word starts from the backed-off time until a word answered at its first try gives a
// sample again (the tries of a resent word give none).
TEST(LinkMachine, TheResendTimeStaysBackedOffForTheNextWordUntilAFirstTryAnswer) {
  LinkMachine m;
  m.newTransfer();
  int64_t now = 0;
  auto word = [&](uint16_t a) { return cmd(0x90, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)); };
  for (uint16_t a = 0; a < 20; ++a) {  // fast answers: the time converges to its floor
    const Cmd c = word(a);
    m.sent(c.f, now, kRate, LinkMachine::Resend::Word, 0);
    now += 3;
    ASSERT_EQ(m.reply(answerTo(c).f, now, kRate), velnor::Verdict::Taken);
  }
  const int low = m.resendTimeMs();
  EXPECT_EQ(low, LinkMachine::kFloorMs);
  // A word whose answers now take 80 ms: two tries time out.
  const Cmd slow = word(20);
  m.sent(slow.f, now, kRate, LinkMachine::Resend::Word, 0);
  for (int i = 0; i < 2; ++i) {
    now = m.deadline();
    ASSERT_EQ(m.due(now), Do::Resend);
    m.resent(now);
  }
  now += 80;
  ASSERT_EQ(m.reply(answerTo(slow).f, now, kRate), velnor::Verdict::Taken);
  // The next word waits the backed-off time, not the floor.
  const Cmd next = word(21);
  m.sent(next.f, now, kRate, LinkMachine::Resend::Word, 0);
  EXPECT_EQ(m.deadline() - now, 4 * low);
  // Answered at its first try: a sample, and the time follows the line again.
  now += 80;
  ASSERT_EQ(m.reply(answerTo(next).f, now, kRate), velnor::Verdict::Taken);
  EXPECT_GT(m.resendTimeMs(), 80);
  EXPECT_LT(m.resendTimeMs(), 4 * low + 80);
}

// Bytes keep the line unsettled; only a silence of kQuietMs ends the settle.
TEST(LinkMachine, TheLineSettlesOnlyAfterASilence) {
  LinkMachine m;
  const Cmd c = cmd(0x81, 0x00);
  m.sent(c.f, 0, kRate, LinkMachine::Resend::Never, 0);
  m.spoiled(5);
  for (int64_t t = 10; t < 200; t += 10) {
    m.noise(t);
    EXPECT_EQ(m.due(t + LinkMachine::kQuietMs - 1), Do::Nothing);
    EXPECT_TRUE(m.settling());
  }
  EXPECT_EQ(m.due(190 + LinkMachine::kQuietMs), Do::Nothing);
  EXPECT_FALSE(m.settling());
  EXPECT_TRUE(m.due());  // a page's command waits on for its answer
}

}  // namespace

namespace {

// A byte lost from the first of several answers queued back to back (a late answer, then the
// answers to the tries sent meanwhile) leaves each answer after it read as the same rotation of
// itself: a good checksum, no echo. For a memory word that is a frame read out of step: the line
// settles and the word goes out again, instead of every answer being passed over until the word
// is given up. A setting read whose answer does not echo it is only passed over.
TEST(LinkMachine, AFrameThatDoesNotEchoAMemoryWordIsReadOutOfStep) {
  for (bool transfer : {true, false}) {
    LinkMachine m;
    const Cmd w = cmd(0x90, 0x00, 0xC2);
    m.sent(w.f, 0, kRate, transfer ? LinkMachine::Resend::Word : LinkMachine::Resend::Read, 0);
    const Cmd rotated{{0xC2, 0x1F, 0x19, 0x00, 0x76, 0x90, 0x00}};
    EXPECT_EQ(m.reply(rotated.f, 10, kRate), velnor::Verdict::OutOfStep);
    EXPECT_TRUE(m.settling());
    m.noise(12);  // the rest of the queued answers
    EXPECT_EQ(m.due(12 + LinkMachine::kQuietMs), Do::Resend);
  }
  LinkMachine m;
  const Cmd search = cmd(0x89, 0x11);
  m.sent(search.f, 0, kRate, LinkMachine::Resend::Never, 0);
  EXPECT_EQ(m.reply(cmd(0xC2, 0x1F, 0x19).f, 10, kRate), velnor::Verdict::NotEchoed);
  EXPECT_FALSE(m.settling());
}

}  // namespace

namespace {

// A command waits to go out (draining: an auto-focus sample read of the same class was given up,
// and their answers, known by the class alone, could not be told apart). A reply that answers
// nothing asked is passed over: run through the page's handler it would be read against the
// command waiting, which is not on the line yet. The busy flag is the machine's: set while the
// command waits and while it is outstanding, a state of its own once the answer is being handled.
TEST(LinkMachine, AReplyThatAnswersNothingWhileACommandWaitsIsPassedOver) {
  LinkMachine m;
  const Cmd first = cmd(0x83, 0x30), second = cmd(0x83, 0x31);
  m.sent(first.f, 0, kRate, LinkMachine::Resend::Never, 0);
  m.released();
  EXPECT_FALSE(m.busy());
  EXPECT_TRUE(m.holdsBack(second.f, 100));
  EXPECT_TRUE(m.busy());
  EXPECT_TRUE(m.commandWaiting());
  EXPECT_EQ(m.state(), LinkMachine::State::Draining);
  EXPECT_EQ(m.reply(cmd(0x86, 0x10, 0x01).f, 200, kRate), velnor::Verdict::UnaskedWhileWaiting);
  // The same reply with nothing waiting came unasked and is routed as any other.
  LinkMachine idle;
  EXPECT_EQ(idle.reply(cmd(0x86, 0x10, 0x01).f, 200, kRate), velnor::Verdict::Taken);

  // Once the owed answers' time is up the command goes out; its answer taken leaves the flag set
  // with nothing due while the handler runs.
  EXPECT_FALSE(m.holdsBack(second.f, velnor::AnswerBook::kOwedMs + 1));
  m.sent(second.f, velnor::AnswerBook::kOwedMs + 1, kRate, LinkMachine::Resend::Never, 0);
  EXPECT_EQ(m.reply(answerTo(second).f, velnor::AnswerBook::kOwedMs + 10, kRate), velnor::Verdict::Taken);
  EXPECT_EQ(m.state(), LinkMachine::State::Handling);
  m.released();
  EXPECT_EQ(m.state(), LinkMachine::State::Idle);
}

}  // namespace
