// The 48-cell area map and the "BLC" page: its read chain against the simulated camera, and
// how its write replies are handled.
#include <gtest/gtest.h>

#include "exposure_support.h"
#include "picture/area_map.h"

using picture_rig::ExposureRig;
using picture_rig::Frame;
using testing_rig::frame;
namespace am = velnor::area_map;

// Cells are numbered 1..48. Cells 1..24 form half 0 and 25..48 form half 1, three bytes each,
// eight cells per byte with the lowest-numbered cell in bit 0. For example, cell 10 is the second
// cell of byte 1, giving 0x02, and cell 48 is the top bit of half 1's last byte, giving 0x80.
TEST(AreaMap, CellsPackRowByRowWithTheLeftColumnInBitZero) {
  struct Case {
    std::vector<int> cells;
    am::HalfBytes first, second;
  };
  const Case cases[] = {
      {{1, 10}, {0x01, 0x02, 0x00}, {0x00, 0x00, 0x00}},
      {{8}, {0x80, 0x00, 0x00}, {0x00, 0x00, 0x00}},
      {{48}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}},
      {{24, 25}, {0x00, 0x00, 0x80}, {0x01, 0x00, 0x00}},
      {{}, {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    am::Cells cells;
    // The bitset is 0-based, so cell n is bit n - 1.
    for (int n : c.cells) cells.set(static_cast<size_t>(n - 1));
    EXPECT_EQ(am::packHalf(cells, 0), c.first);
    EXPECT_EQ(am::packHalf(cells, 1), c.second);
  }
  am::Cells all;
  // Every bit set packs to 0xFF in all six bytes.
  all.set();
  EXPECT_EQ(am::packHalf(all, 0), (am::HalfBytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(am::packHalf(all, 1), (am::HalfBytes{0xFF, 0xFF, 0xFF}));
}

TEST(AreaMap, UnpackingAHalfRoundTripsAndLeavesTheOtherHalfAlone) {
  am::Cells cells;
  cells.set(0);  // cell 1, first half
  // Writes cells 25..48 only; cell 1, set above, stays set.
  am::unpackHalf(cells, 1, {0xA5, 0x3C, 0x81});
  EXPECT_TRUE(cells.test(0));
  EXPECT_EQ(am::packHalf(cells, 1), (am::HalfBytes{0xA5, 0x3C, 0x81}));
  EXPECT_TRUE(cells.test(24));   // cell 25: bit 0 of 0xA5
  EXPECT_FALSE(cells.test(25));  // cell 26
  EXPECT_TRUE(cells.test(47));   // cell 48: bit 7 of 0x81
  // Clearing half 0 drops cell 1 and leaves the half-1 bytes as they were.
  am::unpackHalf(cells, 0, {0x00, 0x00, 0x00});
  EXPECT_FALSE(cells.test(0));
  EXPECT_EQ(am::packHalf(cells, 1), (am::HalfBytes{0xA5, 0x3C, 0x81}));
}

TEST(BacklightPage, ChainReadsSettingsAndBothHalvesIntoBothGridsAndSendsNothingElse) {
  ExposureRig r;
  r.cam->blc = 1;
  r.cam->blcLevel = 5;
  r.cam->peak = 1;
  // Six bytes: the first three come back as half 0 and the last three as half 1, read by 0x31 and
  // 0x32 after 0x30.
  r.cam->blcArea = {0x01, 0x02, 0x80, 0x00, 0x10, 0xFF};
  r.rig.connect();
  r.rig.forget();
  r.rig.page("BLC");
  EXPECT_EQ(r.rig.take(), (std::vector<Frame>{frame(0x81, 0x30), frame(0x81, 0x31), frame(0x81, 0x32)}));
  EXPECT_EQ(r.link().busy(), 0);
  // The on/off value shows in both BLC and BLCE, and the level in both BLCLv and BLCSensBar.
  for (auto [name, value] : {std::pair{"BLC", "1"}, {"BLCE", "1"}, {"BLCLv", "5"}, {"BLCSensBar", "5"}, {"PEAK", "1"},
                             {"BLCArea.enabled", "1"}, {"BLCPanel.enabled", "1"}}) {
    EXPECT_EQ(r.value(name), value) << name;
  }
  // Both grids are filled from the same replies.
  for (const am::Grid* grid : {&r.backlight().BLCCheck, &r.backlight().BLCCheckE}) {
    am::Cells cells = am::read(*grid);
    EXPECT_EQ(am::packHalf(cells, 0), (am::HalfBytes{0x01, 0x02, 0x80}));
    EXPECT_EQ(am::packHalf(cells, 1), (am::HalfBytes{0x00, 0x10, 0xFF}));
  }
}

TEST(BacklightPage, OnOffReplyIsDecodedOtherWriteRepliesOnlyFreeTheLink) {
  ExposureRig r;
  r.cam->blc = 1;
  r.rig.connect();
  r.rig.page("BLC");
  // The off write is just 0x81 0xB0 with no value byte; its reply is decoded, turning BLCE off and
  // disabling BLCLv.
  EXPECT_EQ(r.act([&] { r.rig.get<tk::RadioGroup>("BLC").userSelect(0); }), std::vector<Frame>{frame(0x81, 0xB0)});
  EXPECT_EQ(r.value("BLCE"), "0");
  EXPECT_EQ(r.value("BLCLv.enabled"), "0");
  EXPECT_EQ(r.act([&] { r.rig.get<tk::RadioGroup>("BLCLv").userSelect(2); }),
            std::vector<Frame>{frame(0x81, 0xB1, 0x02)});
  EXPECT_EQ(r.value("BLCSensBar"), "3");  // the level reply is not shown
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(BacklightPage, AnErrorReplyEndsTheChainWithTheLinkFree) {
  ExposureRig r;
  r.rig.connect();
  r.rig.forget();
  r.rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  // The first reply comes back as an error, so no further read is sent and the link is freed.
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  r.rig.page("BLC");
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x81, 0x30)});
  EXPECT_EQ(r.link().busy(), 0);
}
