#include <gtest/gtest.h>

#include "link/frame.h"
#include "link/link_machine.h"
#include "link/parser.h"
#include "support/rig.h"

using testing_rig::Rig;

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// A connected main window with a silent camera, so the test alone decides what arrives.
struct Quiet : Rig {
  Quiet() : Rig(velnor::Level::Debug) {
    connect();
    // A page whose handler sends no further read for these replies.
    mw->PageControl1->setActiveIndex(mw->PageControl1->indexOfCaption("Col"));
    cam.silent = true;
    mw->link->setBusyFlag(1);
    base = mw->link->repliesReceived;
  }
  uint64_t base = 0;
  uint64_t replies() const { return mw->link->repliesReceived - base; }
  void receive(const std::vector<uint8_t>& b, int parts = 1) {
    port.inject(b, parts);
    clock.runDue();
  }
  const std::string& panel(int i) { return get<tk::StatusBar>("StatusBar1").panel(i); }
};

}  // namespace

TEST(Frame, SendsCommandWithIdAndChecksum) {
  struct Case {
    uint8_t c0, c1, c2, c3, c4;
    int n, id;
    std::string hex;
  } cases[] = {
      {0x8F, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, "8F00 0000 0000 71"},
      {0x80, 0x00, 0x01, 0x77, 0x66, 2, 5, "8000 0100 0005 7A"},
      {0x89, 0x90, 0x12, 0x34, 0x56, 4, 255, "8990 1234 56FF 4C"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.connect();
    rig.take();
    rig.get<tk::UpDown>("IDUpDown").setPosition(c.id);
    auto& link = *rig.mw->link;
    link.buf[0] = c.c0;
    link.buf[1] = c.c1;
    link.buf[2] = c.c2;
    link.buf[3] = c.c3;
    link.buf[4] = c.c4;
    link.StxCommand(c.n);
    EXPECT_EQ(rig.get<tk::StatusBar>("StatusBar1").panel(1), c.hex);
    EXPECT_EQ(rig.get<tk::StatusBar>("StatusBar1").panel(2), "");
    EXPECT_TRUE(velnor::frameSumIsZero(link.buf));
    auto sent = rig.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(velnor::frameHex(sent[0].data()), c.hex);
    EXPECT_EQ(rig.screen.cursor(), tk::Cursor::Hourglass);
  }
}

TEST(Frame, NothingIsSentWhileBusy) {
  Rig rig;
  rig.connect();
  rig.take();
  auto& link = *rig.mw->link;
  link.setBusyFlag(1);
  std::string before = rig.get<tk::StatusBar>("StatusBar1").panel(1);
  link.buf[0] = 0x8F;
  EXPECT_EQ(link.StxCommand(0), 0);
  EXPECT_FALSE(link.send(0x81, 0x00));
  EXPECT_TRUE(rig.take().empty());
  EXPECT_EQ(rig.get<tk::StatusBar>("StatusBar1").panel(1), before);
}

TEST(Parser, ValidReplyShownAndRoutedStrayBytesAppended) {
  Quiet q;
  q.receive(bytes({0x80, 0x00, 0x41, 0x42, 0x00, 0x00, 0xFD, 0x0A, 0x0D}));
  EXPECT_EQ(q.panel(2), "8000 4142 0000 FD0A0D");
  EXPECT_EQ(q.replies(), 1u);
  EXPECT_EQ(q.screen.cursor(), tk::Cursor::Default);
}

// A spoiled frame is dropped. Noise on an idle line never leaves the tool waiting for an answer
// nobody asked for, in either mode; a command outstanding stays outstanding.
TEST(Parser, BadChecksumIsDroppedAndKeepsTheBusyFlagOnlyForACommandOutstanding) {
  for (int mode : {0, 1}) {
    for (bool outstanding : {false, true}) {
      Quiet q;
      q.get<tk::RadioGroup>("CommMode").setItemIndex(mode);
      q.mw->link->setBusyFlag(0);
      if (outstanding) q.mw->link->send(0x82, 0x00, 0, 0, 0, 1);
      q.get<tk::StatusBar>("StatusBar1").setPanel(2, "old");
      q.receive(bytes({0x80, 0x00, 0x41, 0x42, 0x00, 0x00, 0xFE}));
      EXPECT_EQ(q.panel(2), "old");
      EXPECT_EQ(q.replies(), 0u);
      EXPECT_EQ(q.mw->link->busy(), outstanding ? 1 : 0) << "mode " << mode;
      EXPECT_EQ(q.mw->link->answerDue(), outstanding) << "mode " << mode;
    }
  }
}

TEST(Parser, AcknowledgeBytesAreIgnoredAndSplitRepliesAssembled) {
  Quiet q;
  q.get<tk::StatusBar>("StatusBar1").setPanel(2, "");
  q.receive(bytes({0x06, 0x15}));
  EXPECT_EQ(q.panel(2), "");
  q.receive(bytes({0x80, 0x00, 0x41, 0x42, 0x00, 0x00, 0xFD}), 4);
  EXPECT_EQ(q.panel(2), "8000 4142 0000 FD");
  EXPECT_EQ(q.replies(), 1u);
  // Two replies in one delivery are both taken, in order.
  q.receive(bytes({0x80, 0x00, 0x41, 0x42, 0x00, 0x00, 0xFD, 0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E}));
  EXPECT_EQ(q.replies(), 3u);
  EXPECT_EQ(q.panel(2), "8100 0100 0000 7E");
}

TEST(Parser, LostByteCompletesFrameWithNextFramesStartAndTheRestIsStrayUntilTheLineIsQuiet) {
  Quiet q;
  q.get<tk::StatusBar>("StatusBar1").setPanel(2, "");
  // R3 of the first reply is lost: its R6 is taken from the next frame's R0 and fails the sum.
  q.receive(bytes({0x80, 0x00, 0x41, 0x00, 0x00, 0xFD, 0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E}));
  EXPECT_EQ(q.replies(), 0u);
  EXPECT_EQ(q.panel(2), "00010000007E");  // the rest of the next frame, shown as stray bytes
  // Until the line has been quiet, nothing is read as a frame.
  q.receive(bytes({0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E}));
  EXPECT_EQ(q.replies(), 0u);
  q.clock.advance(velnor::LinkMachine::kQuietMs + 1);
  q.receive(bytes({0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E}));
  EXPECT_EQ(q.replies(), 1u);
}

// An answer whose data hold its own echo: a copy that lost a byte, then the whole answer. Read
// on inside them, a rotation of the answer has a good checksum and echoes the command; after a
// spoiled frame nothing is read until the line is quiet, so no such frame is ever taken.
TEST(Parser, NoFrameIsFoundInsideTheBytesAfterASpoiledOne) {
  const auto answer = bytes({0x90, 0x00, 0x02, 0xDC, 0x90, 0x00, 0x02});
  const auto rotation = bytes({0x90, 0x00, 0x02, 0x90, 0x00, 0x02, 0xDC});
  std::vector<uint8_t> copyLostByte = answer;
  copyLostByte.erase(copyLostByte.begin() + 3);
  for (const auto& noise : {copyLostByte, bytes({0x85, 0x11, 0x22, 0x90, 0x00})}) {
    Quiet q;
    std::vector<uint8_t> in = noise;
    in.insert(in.end(), answer.begin(), answer.end());
    std::vector<std::vector<uint8_t>> taken;
    q.mw->link->observers.push_back([&](const velnor::LineEvent& e) {
      if (e.kind == velnor::LineKind::Reply) taken.emplace_back(e.bytes, e.bytes + 7);
    });
    q.receive(in, 3);
    for (const auto& t : taken) EXPECT_NE(t, rotation);
    EXPECT_TRUE(taken.empty());
    // The answer again after a silence is read whole.
    q.clock.advance(velnor::LinkMachine::kQuietMs + 1);
    q.receive(answer);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], answer);
  }
}
