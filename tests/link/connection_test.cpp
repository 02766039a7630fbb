#include <gtest/gtest.h>

#include "support/rig.h"

using testing_rig::frame;
using testing_rig::Rig;

TEST(Probe, FindsCameraAt19200OnSecondTickAndAdoptsTwoStopBits) {
  Rig rig(velnor::Level::User, 19200, 2);
  auto& status = rig.get<tk::StatusBar>("StatusBar1");
  EXPECT_EQ(status.panel(0), "Comm. Connecting");
  rig.clock.advance(1000);
  EXPECT_EQ(status.panel(0), "Try 9,600");
  EXPECT_EQ(rig.port.baud(), 9600);
  rig.clock.advance(1000);
  EXPECT_EQ(rig.port.baud(), 19200);
  rig.clock.advance(20);  // the line-settings reply is on the wire for a few milliseconds
  EXPECT_EQ(status.panel(0), "Comm. Connecting");
  rig.clock.advance(1000);  // settle: adopts 2 stop bits, reads the home page
  EXPECT_EQ(rig.get<tk::RadioGroup>("T_baud_rate").itemIndex(), 1);
  EXPECT_EQ(rig.get<tk::RadioGroup>("T_stop_bit").itemIndex(), 1);
  EXPECT_EQ(rig.port.stopBits(), 1);
  rig.clock.advance(1000);  // the tool's line settings apply a second later
  EXPECT_EQ(rig.port.stopBits(), 2);
  EXPECT_EQ(rig.get<tk::Label>("Label179").caption(), "19,200");
  auto sent = rig.take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], frame(0x89, 0x11));
  EXPECT_EQ(sent[1], frame(0x80, 0x00, 0x01));
}

TEST(Probe, NoCameraGivesUpAfterFourTicks) {
  Rig rig(velnor::Level::User);
  rig.cam.silent = true;
  auto& status = rig.get<tk::StatusBar>("StatusBar1");
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(1000);
    seen.push_back(status.panel(0));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Try 9,600", "Try 19,200", "Try 38,400", "Not Connect", "Not Connect"}));
  EXPECT_EQ(rig.port.baud(), 38400);
}

TEST(Probe, AReplyThatComesDuringTheSettleSendsNothing) {
  Rig rig(velnor::Level::User, 9600, 1);
  rig.connect();
  rig.get<tk::Button>("CancelPush").userClick();
  rig.forget();
  rig.clock.advance(1000 + 20);  // the probe is answered; the settle runs
  ASSERT_TRUE(rig.get<tk::Timer>("PONTimer2").running());
  // A home page reply that was late comes now.
  camsim::Frame late{0x80, 0x00, 0x01, 0x00, 0x0F, 0x00, 0};
  camsim::seal(late);
  rig.port.inject(std::vector<uint8_t>(late.begin(), late.end()));
  rig.clock.advance(100);
  EXPECT_EQ(rig.take(), std::vector<camsim::Frame>{frame(0x89, 0x11)});
  // The settle then starts the page's read chain from its first read.
  rig.clock.advance(1000);
  auto sent = rig.take();
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0], frame(0x80, 0x00, 0x01));
}

// After "Cancel", an answer to a command from before it can arrive while the probe waits. It is
// not the probe's answer: the stop bits shown come from the probe's own answer (one stop bit
// here), and the page is read once that answer is in.
TEST(Probe, ALateAnswerDuringTheProbeIsNotTakenForTheLineSettings) {
  Rig rig(velnor::Level::User, 9600, 1);
  rig.connect();
  ASSERT_EQ(rig.get<tk::RadioGroup>("T_stop_bit").itemIndex(), 0);
  rig.cam.silent = true;
  rig.mw->link->send(0x94, 0x03, 0, 0, 0, 1);  // its answer is held up
  rig.clock.advance(10);
  rig.cam.silent = false;
  rig.get<tk::Button>("CancelPush").userClick();
  rig.forget();
  rig.clock.advance(1000);  // the probe's first tick sends the line settings read
  camsim::Frame late{0x94, 0x03, 0x00, 0x04, 0x00, 0x00, 0};  // the register's answer, R3 bit 2 set
  camsim::seal(late);
  rig.port.inject(std::vector<uint8_t>(late.begin(), late.end()));
  rig.clock.advance(20);
  EXPECT_TRUE(rig.get<tk::Timer>("PONTimer2").running());
  rig.clock.advance(1000);  // the settle
  EXPECT_EQ(rig.get<tk::RadioGroup>("T_stop_bit").itemIndex(), 0);
  auto sent = rig.take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], frame(0x89, 0x11));
  EXPECT_EQ(sent[1], frame(0x80, 0x00, 0x01));
}

// A valid reply that does not echo the line settings read (an answer to a command forgotten
// since, or from before the rate changed) is not the search's answer: the search's own answer
// gives the stop bits, and nothing else goes out before it is in.
TEST(Probe, OnlyTheLineSettingsReadsOwnAnswerEndsTheSearch) {
  Rig rig(velnor::Level::User, 9600, 2);
  rig.cam.silent = true;
  rig.clock.advance(1000);  // the first tick sends the line settings read at 9,600
  auto inject = [&](camsim::Frame f) {
    camsim::seal(f);
    rig.port.inject(std::vector<uint8_t>(f.begin(), f.end()));
    rig.clock.advance(20);
  };
  inject({0x90, 0x02, 0x1A, 0x92, 0x92, 0x00, 0});  // an EEPROM word's answer, R3 bit 2 clear
  inject({0x80, 0x00, 0x01, 0x00, 0x0F, 0x00, 0});  // a home page read's
  EXPECT_FALSE(rig.get<tk::Timer>("PONTimer2").running());
  inject({0x89, 0x11, 0x00, 0xCE, 0x00, 0x00, 0});  // the search's answer: 2 stop bits
  EXPECT_TRUE(rig.get<tk::Timer>("PONTimer2").running());
  rig.clock.advance(1000);
  EXPECT_EQ(rig.get<tk::RadioGroup>("T_stop_bit").itemIndex(), 1);
  auto sent = rig.take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], frame(0x89, 0x11));
  EXPECT_EQ(sent[1], frame(0x80, 0x00, 0x01));
}

// Over a raw network port the rate the tool sets never reaches the server's serial port, and the
// search's first tick is answered whatever the line runs at: the line row shows the rate the
// camera says it runs at, not the tick's.
TEST(Probe, ARawNetworkLineShowsTheRateTheCameraAnsweredAt) {
  struct RawPort : camsim::LoopbackPort {
    using LoopbackPort::LoopbackPort;
    void setBaudRate(int) override {}  // the server's port keeps its own
    void setStopBits(int) override {}
    bool setsLineSettings() const override { return false; }
  };
  tk::VirtualClock clock;
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam(38400, 1);
  camsim::installFaithfulHandlers(cam);
  RawPort port(cam, clock, "tcp://10.0.0.5:2000");
  velnor::MainWindow mw(clock, dialogs, screen, port, velnor::Level::User);
  mw.FormCreate(0);
  mw.form.show();
  clock.advance(4000);
  EXPECT_EQ(mw.StatusBar1->line(), "tcp://10.0.0.5:2000 38,400 1 stop bit, as the camera says (the server's port sets the rate)");
  EXPECT_TRUE(dialogs.shown.empty());
}
