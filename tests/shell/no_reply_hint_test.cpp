#include <gtest/gtest.h>

#include "shell/no_reply_hint.h"
#include "support/rig.h"

using testing_rig::Rig;

namespace {

const std::string& hint(Rig& rig) { return rig.mw->StatusBar1->note(); }

// A person selects the tab; unlike Rig::page this lets no time pass.
void select(Rig& rig, const std::string& caption) {
  rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption(caption));
  rig.clock.runDue();
}

// A page's read is sent again when its answer does not come; these cases are about what the hint
// says when an answer stays away, so each read goes out once (menu "Option": resends off).
void resendsOff(Rig& rig) { rig.mw->form.get<tk::MenuItem>("ResendLostWords").userClick(); }

}  // namespace

TEST(NoReplyHint, ShowsAfterTwoSecondsAndCancelRemovesIt) {
  Rig rig;
  rig.connect();
  resendsOff(rig);
  std::vector<std::string> panels = {rig.mw->StatusBar1->panel(0), rig.mw->StatusBar1->panel(1)};
  rig.cam.inject(camsim::Fault::DropReply);
  select(rig, "ALC");
  rig.clock.advance(1990);
  EXPECT_EQ(hint(rig), "");
  rig.clock.advance(20);
  EXPECT_EQ(hint(rig), "No reply from the camera: check the cable, then press Cancel");
  // The hint is beside the three panels, not in them.
  EXPECT_EQ(rig.mw->StatusBar1->panelCount(), 3);
  EXPECT_EQ(rig.mw->StatusBar1->panel(0), panels[0]);
  EXPECT_EQ(rig.mw->link->busy(), 1);
  rig.mw->connection->CancelPushClick();
  EXPECT_EQ(hint(rig), "");
  rig.connect();
  EXPECT_EQ(hint(rig), "");
  EXPECT_FALSE(rig.get<tk::Timer>("NoReplyTimer").running());
}

TEST(NoReplyHint, ALateValidReplyRemovesItAndABadOneDoesNot) {
  Rig rig;
  rig.connect();
  resendsOff(rig);
  rig.cam.lateMs = 3000;
  rig.cam.inject(camsim::Fault::LateReply);
  select(rig, "ALC");
  rig.clock.advance(2500);
  EXPECT_EQ(hint(rig), velnor::kNoReplyHint);
  // A reply with a wrong checksum is no reply, and the hint says what came.
  rig.port.inject({0x81, 0x10, 0, 0, 0, 0, 0x00});
  rig.clock.advance(10);
  EXPECT_EQ(hint(rig), velnor::kDamagedRepliesHint);
  rig.clock.advance(600);
  rig.settle();
  EXPECT_EQ(hint(rig), "");
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

TEST(NoReplyHint, NeverShowsForAnsweredCommandsOrReset) {
  Rig rig;
  rig.connect();
  rig.page("Col");
  rig.mw->connection->ResetClick();  // no reply is awaited
  rig.clock.advance(5000);
  EXPECT_EQ(hint(rig), "");
  EXPECT_FALSE(rig.get<tk::Timer>("NoReplyTimer").running());
}

TEST(NoReplyHint, ShowsWhenNoCameraAnswersTheProbe) {
  Rig rig;
  rig.cam.silent = true;
  rig.clock.advance(4000);
  EXPECT_EQ(rig.mw->StatusBar1->panel(0), "Not Connect");
  rig.clock.advance(1000);
  EXPECT_EQ(hint(rig), velnor::kNoReplyHint);
  rig.cam.silent = false;
  rig.mw->connection->CancelPushClick();
  EXPECT_EQ(hint(rig), "");
  rig.connect();
  EXPECT_EQ(rig.mw->StatusBar1->panel(0), "Comm. Connecting");
  EXPECT_EQ(hint(rig), "");
}

// The hint shows whenever the busy flag has stayed set for two seconds: a reply passed over as
// stale does not stop the count (nor restore the cursor); a bad checksum on an idle line sets no
// flag in "1:1" mode and so starts no count.
TEST(NoReplyHint, CountsOnThroughAPassedOverReplyAndNeverForNoiseWhileIdle) {
  Rig rig;
  rig.connect();
  resendsOff(rig);
  rig.page("Col");
  rig.cam.inject(camsim::Fault::DropReply);
  rig.page("ALC");  // its first read gets no answer
  rig.clock.advance(1000);
  // A repeat of the last "Col" answer: not the answer, passed over.
  const auto& last = rig.mw->monitor;
  camsim::Frame repeat{};
  for (size_t i = last->size(); i-- > 0;) {
    const auto& e = last->at(i);
    if (e.kind == velnor::LineKind::Reply && e.bytes[0] == 0x82) {
      std::copy(e.bytes, e.bytes + 7, repeat.begin());
      break;
    }
  }
  ASSERT_EQ(repeat[0], 0x82);
  rig.port.inject(std::vector<uint8_t>(repeat.begin(), repeat.end()));
  rig.clock.advance(10);
  EXPECT_EQ(rig.screen.cursor(), tk::Cursor::Hourglass);
  rig.clock.advance(1000);
  EXPECT_EQ(hint(rig), velnor::kNoReplyHint);
  EXPECT_EQ(rig.mw->link->busy(), 1);

  rig.mw->connection->CancelPushClick();
  rig.connect();
  ASSERT_EQ(rig.mw->link->busy(), 0);
  // Noise on an idle line sets no flag and starts no count: no answer is awaited.
  rig.port.inject({0x81, 0x10, 0, 0, 0, 0, 0x00});
  rig.clock.advance(10);
  EXPECT_EQ(rig.mw->link->busy(), 0);
  rig.clock.advance(2000);
  EXPECT_EQ(hint(rig), "");
}

// The hint names the cause: nothing came, only damaged frames came, or the port is gone.
TEST(NoReplyHint, SaysWhyNothingUsableCame) {
  {
    Rig rig;
    rig.connect();
    resendsOff(rig);
    rig.cam.inject(camsim::Fault::BadChecksum);
    select(rig, "ALC");
    rig.clock.advance(2100);
    EXPECT_EQ(hint(rig), velnor::kDamagedRepliesHint);
  }
  {
    Rig rig;
    rig.connect();
    rig.cam.inject(camsim::Fault::DropReply);
    select(rig, "ALC");
    rig.port.unplug();
    rig.clock.advance(2100);
    EXPECT_EQ(hint(rig), velnor::kPortClosedHint);
    rig.mw->connection->CancelPushClick();
    EXPECT_EQ(hint(rig), "");
  }
  {
    // The camera answered, and the page goes no further ("Wadj" reads nothing and handles no
    // reply): nothing is outstanding, so the cable is not the matter.
    Rig rig;
    rig.connect();
    select(rig, "Wadj");
    rig.port.inject({0x81, 0x00, 0x01, 0x02, 0x03, 0x04, 0x75});
    rig.clock.advance(2100);
    EXPECT_EQ(rig.mw->link->busy(), 1);
    EXPECT_EQ(rig.mw->link->machine().state(), velnor::LinkMachine::State::Handling);
    EXPECT_EQ(hint(rig), velnor::kLeftBusyHint);
    rig.mw->connection->CancelPushClick();
    EXPECT_EQ(hint(rig), "");
  }
}

// The tool's own line panel says where the camera is reached and with which settings, and that
// the line failed.
TEST(LinePanel, ShowsTheDeviceTheSettingsFoundAndAFailure) {
  Rig rig;
  rig.connect();
  const std::string device = rig.mw->link->port().deviceName();
  const std::string rate = rig.get<tk::Label>("Label179").caption();
  EXPECT_EQ(rig.mw->StatusBar1->line(), device + " " + rate + " 1 stop bit");
  rig.port.unplug();
  select(rig, "ALC");
  rig.clock.advance(100);
  EXPECT_EQ(rig.mw->StatusBar1->line(), device + " disconnected: press Cancel");
}
