// The simulated camera's title class on its own: what it answers and what it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "camsim/sim_title.h"

namespace {

camsim::Frame ask(camsim::TitleSim& sim, uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0) {
  camsim::Frame cmd{0x80, c1, c2, c3, c4, 0, 0};
  camsim::Frame reply{0x80, c1, 0, 0, 0, 0, 0};
  EXPECT_TRUE(sim.answer(cmd, reply));
  return reply;
}

TEST(TitleCamera, StoresCodesAsWrittenAndRefusesPositionsOutsideTheTitle) {
  camsim::TitleSim sim;
  struct Case {
    uint8_t c1, c2, c3, c4;
    camsim::Frame reply;
  };
  const std::vector<Case> cases = {
      {0x00, 1, 0, 0, {0x80, 0x00, 1, 0x00, 0x0F, 0, 0}},        // "F" of the default title
      {0x80, 20, 0xFF, 0xFF, {0x80, 0x80, 20, 0xFF, 0xFF, 0, 0}},  // stored as it came
      {0x00, 20, 0, 0, {0x80, 0x00, 20, 0xFF, 0xFF, 0, 0}},
      {0x00, 0, 0, 0, {0xA0, 0x00, 0, 0, 0, 0, 0}},  // no position 0
      {0x80, 21, 0, 1, {0xA0, 0x80, 0, 0, 0, 0, 0}},
      {0x82, 1, 0, 0, {0x80, 0x82, 1, 1, 0, 0, 0}},  // position down, display still on
      {0x81, 0, 0, 0, {0x80, 0x81, 0, 1, 0, 0, 0}},
      {0x01, 0, 0, 0, {0x80, 0x01, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(sim, c.c1, c.c2, c.c3, c.c4), c.reply) << int(c.c1) << " " << int(c.c2);
  EXPECT_EQ(sim.codes[0], 0x000F);
}

}  // namespace
