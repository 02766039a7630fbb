#include <gtest/gtest.h>

#include "camsim/sim_lens.h"
#include "camsim/sim_positions.h"

namespace {

camsim::Frame send(camsim::LensSim& lens, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0) {
  camsim::Frame cmd{0x83, c1, c2, c3, c4, 0, 0}, reply{0x83, c1, 0, 0, 0, 0, 0};
  EXPECT_TRUE(lens.answer(cmd, reply));
  return reply;
}

}  // namespace

// The simulated lens moves the way the commands say, and answers each write with the layout
// of its group's read.
TEST(LensSim, PositionsFollowTheCommands) {
  camsim::LensSim lens;
  lens.zoomSpeed = 0;  // steps of 5
  struct Step {
    uint8_t c1, c2, c3;
    int zoom, focus;
  };
  const Step steps[] = {
      {0x81, 0, 0, 5, 300},        // tele starts
      {0x01, 0, 0, 10, 300},       // and keeps moving with each command
      {0x82, 0, 0, 15, 300},       // stop
      {0x00, 0, 0, 15, 300},
      {0x8B, 0x01, 0xD0, 464, 300},  // direct
      {0x91, 0x00, 0x04, 460, 300},  // steps
      {0x90, 0x00, 0x01, 461, 300},
      {0x8B, 0x7F, 0xFF, 1115, 300},  // clamped to the tele end
      {0x8D, 5, 10, 557, 300},       // scale point 5 of 10
      {0x8C, 0xFF, 0xF6, 557, -10},  // negative focus
      {0x8E, 10, 10, 557, 1400},     // focus scale end
      {0x84, 0, 0, 557, 1400},       // far at the end does not pass it
      {0x83, 0, 0, 557, 1385},       // near (focus speed +2: steps of 15)
      {0x85, 0, 0, 557, 1370},
      {0x93, 0x00, 0x70, 557, 1258},
  };
  for (const Step& s : steps) {
    send(lens, s.c1, s.c2, s.c3);
    EXPECT_EQ(lens.zoom, s.zoom) << std::hex << int(s.c1);
    EXPECT_EQ(lens.focus, s.focus) << std::hex << int(s.c1);
  }
  auto zoomReply = send(lens, 0x80);
  EXPECT_EQ(zoomReply[2] << 8 | zoomReply[3], lens.zoom);
  auto focusReply = send(lens, 0x8C, 0xFF, 0x9C);  // -100, the near end
  EXPECT_EQ(focusReply[2], 0xFF);
  EXPECT_EQ(focusReply[3], 0x9C);
}

TEST(LensSim, AutoFocusFollowsTheZoomAndWritesAnswerWithTheirGroup) {
  camsim::LensSim lens;
  auto af = send(lens, 0x86, 1);
  EXPECT_EQ(af[2], 1);
  EXPECT_EQ(lens.focus, lens.bestFocus());
  send(lens, 0x8B, 0x03, 0x68);
  EXPECT_EQ(lens.focus, lens.bestFocus());
  lens.trackMode = 2;
  auto track = send(lens, 0xB1, 200, 1);
  EXPECT_EQ(track[2], 2);
  EXPECT_EQ(track[3], 200);
  send(lens, 0x89);  // one push
  EXPECT_EQ(lens.focus, lens.focusMin + (lens.focusMax - lens.focusMin) * 200 / 255);
  auto speeds = send(lens, 0x95, 9);
  EXPECT_EQ(speeds[2], 2);
  EXPECT_EQ(speeds[3], 4);
  camsim::Frame cmd{0x83, 0xA1, 0, 0, 0, 0, 0}, reply{};
  EXPECT_FALSE(lens.answer(cmd, reply));  // not a lens command: the camera's generic answer
}

TEST(LensSim, WindowKeepsItsRegistersAndPositionsMoveTheLens) {
  camsim::Camera cam;
  auto positions = camsim::installPositionSim(cam);
  auto lens = camsim::installLensSim(cam, positions);
  send(*lens, 0xC0, 0xB8, 0x36, 0x00);  // X -72, Y 54, W 256
  auto window = send(*lens, 0x20);
  EXPECT_EQ(window[2], 0xB8);
  EXPECT_EQ(window[3], 0x36);
  EXPECT_EQ(window[4], 0x00);
  EXPECT_EQ(cam.mem.dsp[0x67], 256);
  EXPECT_EQ(cam.mem.dsp[0x6C], 0xFFB8);
  send(*lens, 0xC1);
  EXPECT_EQ(cam.mem.dsp[0x67], 8);
  EXPECT_EQ(cam.mem.dsp[0x6C], 0);

  positions->presets[0] = {123, 0xFFF6};
  camsim::Frame go{0x84, 0x82, 1, 0, 0, 0, 0}, reply{0x84, 0x82, 0, 0, 0, 0, 0};
  positions->answer(go, reply);
  EXPECT_EQ(lens->zoom, 123);
  EXPECT_EQ(lens->focus, -10);
}
