// The simulated camera's option, mark, key and colour classes: each command's answer and the
// state it leaves, as a sequence of (command, reply R2..R4) rows on one camera.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "camsim/sim_colour.h"
#include "camsim/sim_options.h"

namespace {

// The first five command bytes, and the reply bytes 2..4 expected back; reply bytes 0 and 1 must
// echo the command's first two.
struct Step {
  std::array<uint8_t, 5> cmd;  // C0..C4
  std::array<uint8_t, 3> reply;  // R2..R4
};

// Each step becomes a seven-byte frame whose last two bytes start at zero and are filled by
// camsim::seal, and is sent at the camera's own baud rate.
void run(camsim::Camera& cam, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    camsim::Frame cmd{s.cmd[0], s.cmd[1], s.cmd[2], s.cmd[3], s.cmd[4], 0, 0};
    camsim::seal(cmd);
    auto a = cam.receive(cmd.data(), cmd.size(), cam.baud());
    // ASSERT_EQ returns from run on a reply of the wrong length, so the rows after it go
    // unchecked.
    ASSERT_EQ(a.bytes.size(), 7u);
    // Set after the length check, so the hex trace of the first three command bytes labels only
    // the echo and reply checks.
    SCOPED_TRACE(testing::Message() << std::hex << int(s.cmd[0]) << " " << int(s.cmd[1]) << " " << int(s.cmd[2]));
    EXPECT_EQ(a.bytes[0], s.cmd[0]);
    EXPECT_EQ(a.bytes[1], s.cmd[1]);
    EXPECT_EQ((std::array<uint8_t, 3>{a.bytes[2], a.bytes[3], a.bytes[4]}), s.reply);
  }
}

// With phaseMax at 400 and the phase starting at 300: up 10 gives 310 = 0x0136, down 3 gives 307 =
// 0x0133, and the step past the maximum answers the cap 400 = 0x0190, which the 0x85 and 0x03
// reads then report.
TEST(OptionsSim, PhaseStepsPositionsAndLimits) {
  camsim::Camera cam;
  auto o = camsim::installOptionsSim(cam);
  o->phaseMax = 400;
  run(cam, {
               {{0x86, 0x86, 0x01, 0x0A}, {1, 0x01, 0x36}},  // up 10 from 300
               {{0x86, 0x86, 0x00, 0x03}, {1, 0x01, 0x33}},  // down 3
               {{0x86, 0x86, 0x00, 0x20}, {1, 0x00, 0x20}},  // a position
               {{0x86, 0x86, 0x02, 0x00}, {1, 0x01, 0x90}},  // past the maximum
               {{0x86, 0x85, 0x00}, {0, 0x01, 0x90}},
               {{0x86, 0x03}, {0x01, 0x90, 0}},
               {{0x86, 0x87, 0x12, 0x34}, {0x12, 0x34, 0}},
           });
}

// The 0x0A read answers 0,0,0 after the 0x88 write alone and starts with 1 only once 0x8F has been
// sent; the later 0x89 write leaves that read's second byte at 0.
TEST(OptionsSim, ReverseStoredOnlyBySaveOrTheStoredWrites) {
  camsim::Camera cam;
  camsim::installOptionsSim(cam);
  run(cam, {
               {{0x86, 0x88, 0x01}, {1, 0, 0}},
               {{0x86, 0x0A}, {0, 0, 0}},
               {{0x86, 0x8F}, {1, 0, 0}},
               {{0x86, 0x89, 0x01}, {1, 1, 0}},
               {{0x86, 0x84, 0x01}, {1, 1, 1}},
               {{0x86, 0x0A}, {1, 0, 0}},
               {{0x86, 0x83, 0x00}, {1, 0, 1}},
               {{0x86, 0x0A}, {1, 0, 0}},
           });
}

// After 0x8A writes 1, an "Enter" (0x80 0x00) with the mode off answers zeros and the 0x04 read
// still starts with 1; once 0x80 0x02 0x01 turns the mode on, the next "Enter" makes that read
// start with 0.
TEST(OptionsSim, PresetRestoresOnlyWhenAsked) {
  camsim::Camera cam;
  auto o = camsim::installOptionsSim(cam);
  run(cam, {
               {{0x86, 0x8A, 0x01}, {1, 0, 1}},
               {{0x86, 0x80, 0x00}, {0, 0, 0}},  // "Enter" with the preset mode off: nothing
               {{0x86, 0x04}, {1, 0, 1}},
               {{0x86, 0x80, 0x02, 0x01}, {1, 0, 0}},
               {{0x86, 0x80, 0x00}, {1, 0, 0}},
               {{0x86, 0x04}, {0, 0, 1}},
           });
}

TEST(OptionsSim, DayNightStatusKeysAndMark) {
  camsim::Camera cam;
  camsim::installOptionsSim(cam);
  run(cam, {
               {{0x86, 0xA0, 0x00}, {0, 4, 0}},
               {{0x86, 0x05}, {0, 0, 1}},  // night
               {{0x86, 0xA0, 0x02}, {2, 4, 0}},
               {{0x86, 0x05}, {0, 0, 1}},  // automatic keeps the state
               {{0x86, 0xC0, 0x01}, {0, 0, 1}},
               {{0x89, 0x80, 0x01}, {0, 1, 0}},  // "Enter" opens the menu
               {{0x86, 0x12}, {0, 1, 0}},
               {{0x89, 0x80, 0x00}, {0, 0, 0}},
               {{0x89, 0x11}, {0x02, 0xCA, 0}},  // line settings keep their own answer
               {{0x8A, 0x80, 0x01}, {1, 0, 0}},
               {{0x8A, 0x83, 0x05, 0x01}, {21, 12, 0}},
               {{0x8A, 0x86, 0x20, 0x01}, {21, 0, 0}},
           });
  // The last 0x89 0x80 row carried 0x00, and lastKey still holds 0x00 after the rows that follow
  // it.
  EXPECT_EQ(cam.lastKey, 0x00);
}

TEST(ColourSim, WritesAnswerWithTheirReadBlock) {
  camsim::Camera cam;
  auto c = camsim::installColourSim(cam);
  // Set before any command, so the 0x85 write answers with it, 6, as its first reply byte.
  c->onePushLevel = 6;
  run(cam, {
               {{0x82, 0x80, 0x01}, {1, 0, 0}},
               {{0x82, 0x88, 0x02}, {1, 2, 0}},
               {{0x82, 0x86, 0x07}, {4, 7, 4}},
               {{0x82, 0x85}, {6, 0, 0}},
               {{0x82, 0x84, 0x03}, {4, 3, 0}},
               {{0x82, 0x10}, {0x03, 0x12, 0x3C}},
               {{0x82, 0x16}, {0x00, 0x52, 0}},
               {{0x91, 0x00, 0xE5}, {0xE5, 0x00, 0x90}},
           });
}

}  // namespace
