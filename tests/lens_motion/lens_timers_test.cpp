/*
 * Tests the lens page's timed sends on virtual time against the simulated camera. The tracking bar
 * and its up-down only mark a value; the "TrackTimer" sends the latest one as a single 0xB1 write
 * on its next tick, passes over ticks while the link is busy, and stops once there is nothing new
 * to send. The current-zoom check box starts a ten-second zoom read poll, which stops for good
 * when a tick finds the link still waiting.
 */
#include <gtest/gtest.h>

#include "lens_support.h"

using namespace lens_testing;

namespace {
// Only the tracking writes count, so the reads that other gestures start do not upset the
// comparisons.
std::vector<Frame> trackValues(const std::vector<Frame>& sent) { return only(sent, 0x83, {0xB1}); }
}  // namespace

TEST(LensTimers, DraggedTrackingBarSendsAtMostOncePerTick) {
  LensRig r;
  r.cam->trackMode = 2;
  r.show("Len");
  auto& bar = r.get<tk::TrackBar>("TrackBar1");
  // Three slides inside one tick send nothing yet; they leave the up-down and the four-digit edit
  // at the last position.
  for (int p : {10, 20, 30}) bar.userSlide(p);
  EXPECT_EQ(r.get<tk::UpDown>("TrackUpDown").position(), 30);
  EXPECT_EQ(r.get<tk::Edit>("TrackEd").text(), "0030");
  // The tick falls 500 ms after the first slide. At 499 ms the slide to 40 is only marked, and at
  // 500 ms that latest value goes out alone, followed by 0x01.
  r.rig.clock.advance(499);
  bar.userSlide(40);  // a drag going on does not put the tick off
  EXPECT_EQ(trackValues(r.rig.take()), std::vector<Frame>{});
  r.rig.clock.advance(1);
  EXPECT_EQ(trackValues(r.rig.take()), std::vector<Frame>{lensFrame(0xB1, 40, 0x01)});
  r.rig.settle();
  bar.userSlide(50);
  r.rig.clock.advance(500);
  r.rig.settle();
  EXPECT_EQ(trackValues(r.rig.take()), std::vector<Frame>{lensFrame(0xB1, 50, 0x01)});
  // With no new value the later ticks send nothing and the timer stops itself, and the simulated
  // camera keeps the last value sent.
  r.rig.clock.advance(5000);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});
  EXPECT_FALSE(r.get<tk::Timer>("TrackTimer").running());
  EXPECT_EQ(r.cam->trackValue, 50);

  // The up-down moves the bar and goes out the same way.
  r.get<tk::UpDown>("TrackUpDown").userUp();
  EXPECT_EQ(bar.position(), 51);
  r.rig.clock.advance(500);
  EXPECT_EQ(trackValues(r.rig.take()), std::vector<Frame>{lensFrame(0xB1, 51, 0x01)});
}

TEST(LensTimers, TrackingTickWaitsForAnIdleLink) {
  LensRig r;
  r.cam->trackMode = 2;
  r.show("Len");
  r.get<tk::TrackBar>("TrackBar1").userSlide(99);
  // The zoom speed answer arrives 1200 ms late, so the ticks at 500 and 1000 ms are passed over
  // with the timer still running, and the 1500 ms tick is the first that finds the link idle.
  r.nextReplyLate(1200);
  r.get<tk::RadioGroup>("ZoSpd").userSelect(0);  // busy over the ticks at 500 and 1000 ms
  r.rig.clock.advance(1499);
  EXPECT_EQ(trackValues(r.rig.take()), std::vector<Frame>{});
  EXPECT_TRUE(r.get<tk::Timer>("TrackTimer").running());
  r.rig.clock.advance(1);
  EXPECT_EQ(trackValues(r.rig.take()), std::vector<Frame>{lensFrame(0xB1, 99, 0x01)});
}

TEST(LensTimers, CurrentCheckPollsTheZoomEveryTenSeconds) {
  LensRig r;
  r.show("EASY");
  auto& check = r.get<tk::CheckBox>("CurrentCheck");
  check.userClick();
  auto zoomReads = [&](int ms) {
    r.rig.clock.advance(ms);
    return only(r.rig.take(), 0x83, {0x00}).size();
  };
  // The first poll comes a full ten seconds after the click, not at once, and after that one comes
  // each ten seconds until the box is unticked.
  EXPECT_EQ(zoomReads(9999), 0u);
  EXPECT_EQ(zoomReads(1), 1u);
  EXPECT_EQ(zoomReads(10000), 1u);
  check.userClick();
  EXPECT_EQ(zoomReads(30000), 0u);
}

TEST(LensTimers, ZoomPollingStopsForGoodOnABusyTick) {
  LensRig r;
  r.show("EASY");
  auto& check = r.get<tk::CheckBox>("CurrentCheck");
  auto& timer = r.get<tk::Timer>("LensTimer1");
  check.userClick();
  // With resends off, the dropped read is never sent again and the link stays busy, so the tick at
  // 20000 ms stops the timer while the box stays ticked.
  r.get<tk::MenuItem>("ResendLostWords").userClick();  // the poll's read goes out once
  r.rig.cam.inject(camsim::Fault::DropReply);  // the first poll's answer never comes
  r.rig.clock.advance(10000);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{lensFrame(0x00)});
  r.rig.clock.advance(10000);
  EXPECT_FALSE(timer.running());
  EXPECT_TRUE(check.checked());
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});

  // Freeing and reconnecting the link does not restart the timer, so 30 seconds pass with nothing
  // sent.
  r.get<tk::Button>("CancelPush").userClick();  // the link comes back; the polling does not
  r.rig.connect();
  r.rig.forget();
  r.rig.clock.advance(30000);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});
}
