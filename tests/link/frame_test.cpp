#include <gtest/gtest.h>

#include "link/frame.h"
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
    mw->link->busy = 1;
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
  link.busy = 1;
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

TEST(Parser, BadChecksumIsDroppedAndSetsBusyOnlyInOneToOneMode) {
  for (int mode : {0, 1}) {
    Quiet q;
    q.get<tk::RadioGroup>("CommMode").setItemIndex(mode);
    q.mw->link->busy = 0;
    q.get<tk::StatusBar>("StatusBar1").setPanel(2, "old");
    q.receive(bytes({0x80, 0x00, 0x41, 0x42, 0x00, 0x00, 0xFE}));
    EXPECT_EQ(q.panel(2), "old");
    EXPECT_EQ(q.replies(), 0u);
    EXPECT_EQ(q.mw->link->busy, mode == 0 ? 1 : 0) << "mode " << mode;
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

TEST(Parser, LostByteCompletesFrameWithNextFramesStart) {
  Quiet q;
  // R3 of the first reply is lost: its R6 is taken from the next frame's R0 and fails the sum.
  q.receive(bytes({0x80, 0x00, 0x41, 0x00, 0x00, 0xFD, 0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E}));
  EXPECT_EQ(q.replies(), 0u);
  // The parser is idle again: the next whole frame is taken.
  q.receive(bytes({0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E}));
  EXPECT_EQ(q.replies(), 1u);
}

TEST(Parser, ResyncFindsTheRepliesBehindADroppedFrame) {
  // Answers to upload lines, with bytes that have bit 7 set inside them; the second holds its
  // own class byte in its data.
  const auto reply = bytes({0x92, 0x01, 0x51, 0xAF, 0x99, 0x00, 0xD4});
  const auto classInData = bytes({0x92, 0x02, 0x52, 0xE4, 0x92, 0x00, 0xA4});
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
    std::vector<uint8_t> before;  // what comes ahead of three copies of the answer
    int designedRotations;        // copies read a rotation off without resync
  };
  const Case cases[] = {
      // The tail of a burst takes the first copy's start.
      {"burst tail", reply, bytes({0x85, 0x11, 0x22}), 2},
      // An earlier copy lost a byte: its frame ends inside the next one.
      {"copy with a lost byte", reply, bytes({0x92, 0x01, 0x51, 0xAF, 0x00, 0xD4}), 2},
      // The tail of a copy arrives after the parser was set back to Idle (a resend): read from
      // AF, the first copy's bytes complete a frame with a good sum.
      {"tail of a copy", reply, bytes({0xAF, 0x99, 0x00, 0xD4}), 3},
      // A copy with a flipped bit: read again from its class byte in the data, the next frame
      // starts with the class too, but does not echo the address.
      {"flipped bit, class in the data", classInData, bytes({0x9A, 0x02, 0x52, 0xE4, 0x92, 0x00, 0xA4}), 0},
      {"clean", reply, {}, 0},
  };
  for (const Case& c : cases) {
    for (bool resync : {false, true}) {
      velnor::ReplyParser p;
      p.setResync(resync);
      const uint8_t command[7] = {0x92, c.answer[1], c.answer[2], c.answer[3], c.answer[4], 0, 0};
      p.expect(velnor::answerKey(command));
      uint8_t r[7] = {};
      std::vector<uint8_t> in = c.before;
      for (int i = 0; i < 3; ++i) in.insert(in.end(), c.answer.begin(), c.answer.end());
      int exact = 0, rotations = 0;
      for (uint8_t b : in) {
        if (p.feed(b, r) != velnor::ReplyParser::kValid) continue;
        ++(std::equal(c.answer.begin(), c.answer.end(), r) ? exact : rotations);
      }
      const std::string what = std::string(c.what) + (resync ? ", resync" : ", designed");
      EXPECT_EQ(rotations, resync ? 0 : c.designedRotations) << what;
      if (resync || c.designedRotations == 0) {
        EXPECT_EQ(exact, 3) << what;
      }
    }
  }
}

// Resync never drops an error reply, in any form a camera words it, even after noise and with
// the class byte in its data.
TEST(Parser, ResyncTakesAnErrorReplyOfEveryForm) {
  const camsim::Frame answer = {0x92, 0x02, 0x52, 0xE4, 0x92, 0x00, 0xA4};
  for (camsim::ErrorForm form : camsim::kErrorForms) {
    const camsim::Frame error = camsim::errorReply(answer, form);
    velnor::ReplyParser p;
    p.setResync(true);
    p.expect(velnor::answerKey(answer.data()));
    std::vector<uint8_t> in = bytes({0x85, 0x11, 0x22});  // the tail of a burst
    for (int i = 0; i < 2; ++i) in.insert(in.end(), error.begin(), error.end());
    uint8_t r[7] = {};
    int taken = 0;
    for (uint8_t b : in) {
      if (p.feed(b, r) != velnor::ReplyParser::kValid) continue;
      EXPECT_TRUE(std::equal(error.begin(), error.end(), r)) << velnor::frameHex(r);
      ++taken;
    }
    EXPECT_EQ(taken, 2) << velnor::frameHex(error.data());
  }
}
