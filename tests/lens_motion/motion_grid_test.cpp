// The motion grid: cell names and the sampling map, "Read" / "Diff" / "Diff Read" against the
// simulated camera's moving picture, the data and happen decoders, and sampling with "quick"
// and "Repeat".
#include <gtest/gtest.h>

#include "motion_support.h"
#include "toolkit/value_text.h"

using motion_rig::Frame;
using motion_rig::MotionRig;
using testing_rig::frame;
namespace cells = velnor::motion_cells;
namespace am = velnor::area_map;

namespace {

std::string shown(int32_t v) { return velnor::text::sdec4Long(static_cast<uint32_t>(v)); }

std::vector<Frame> dataRun(uint8_t sub) {
  std::vector<Frame> f;
  for (uint8_t k = 0; k < 48; ++k) f.push_back(frame(0x85, sub, k));
  f.push_back(frame(0x85, 0x22));
  return f;
}

}  // namespace

TEST(MotionCells, NamesAndTheReversedSamplingMap) {
  const std::pair<int, const char*> names[] = {{0, "A1"}, {7, "H1"}, {8, "A2"}, {9, "B2"}, {47, "H6"}, {48, "  "}, {255, "  "}};
  for (auto [k, name] : names) EXPECT_EQ(cells::cellName(k), name) << k;

  struct Case {
    std::vector<int> numbers;  // 1..48
    int row;
    uint8_t byte;
  };
  const Case cases[] = {{{1}, 0, 0x80}, {{8}, 0, 0x01}, {{10}, 1, 0x40}, {{41, 48}, 5, 0x81}, {{1}, 1, 0x00}};
  for (const Case& c : cases) {
    am::Cells in;
    for (int n : c.numbers) in.set(static_cast<size_t>(n - 1));
    EXPECT_EQ(cells::samplingByte(in, c.row), c.byte);
    am::Cells back;
    cells::setSamplingRow(back, c.row, c.byte);
    EXPECT_EQ(cells::samplingByte(back, c.row), c.byte);
    EXPECT_EQ(am::rowByte(back, c.row), am::rowByte(in, c.row));  // the same cells, other bit order
  }
}

TEST(MotionData, ReadThenDiffShowsTheChangeSinceThePreviousRead) {
  MotionRig r;
  r.rig.page("Mot");
  auto& g = r.grid();
  EXPECT_EQ(r.act([&] { g.MotDR->userClick(); }), dataRun(0x20));
  ASSERT_EQ(r.sim->step, 1u);
  for (int k = 0; k < 48; ++k) EXPECT_EQ(g.mot_cell[k]->text(), shown(camsim::motionValue(k, 1))) << k;
  EXPECT_EQ(r.value("mot_b1"), "0300");  // the object is in B1 at step 1
  EXPECT_EQ(r.value("mot_happen"), "Happen!");
  EXPECT_EQ(r.value("mot_max_h"), "B1");

  // With "Diff" ticked the next run shows each cell's change.
  g.mot_diff->userClick();
  EXPECT_TRUE(r.act([&] { g.MotDR->userClick(); }) == dataRun(0x20));
  for (int k = 0; k < 48; ++k) {
    EXPECT_EQ(g.mot_cell[k]->text(), shown(camsim::motionValue(k, 2) - camsim::motionValue(k, 1))) << k;
  }
  EXPECT_EQ(r.value("mot_b1"), "-180");
  EXPECT_EQ(r.value("mot_c1"), "0180");
  EXPECT_EQ(r.value("mot_max_h"), "C1");

  // Unticking shows the values themselves again, sending nothing.
  EXPECT_TRUE(r.act([&] { g.mot_diff->userClick(); }).empty());
  for (int k = 0; k < 48; ++k) EXPECT_EQ(g.mot_cell[k]->text(), shown(camsim::motionValue(k, 2))) << k;
  EXPECT_EQ(r.value("mot_max"), " ");
}

TEST(MotionData, DiffReadShowsTheCamerasDifferencesWithoutKeepingThem) {
  MotionRig r;
  r.rig.page("Mot");
  auto& g = r.grid();
  r.act([&] { g.MotDR->userClick(); });  // step 1, kept
  EXPECT_EQ(r.act([&] { g.MotDD->userClick(); }), dataRun(0x21));
  for (int k = 0; k < 48; ++k) {
    EXPECT_EQ(g.mot_cell[k]->text(), shown(camsim::motionValue(k, 2) - camsim::motionValue(k, 1))) << k;
  }
  // The tables still hold the "Read" run: previous all 0, current step 1.
  g.mot_diff->userClick();
  for (int k = 0; k < 48; ++k) EXPECT_EQ(g.mot_cell[k]->text(), shown(camsim::motionValue(k, 1))) << k;
}

TEST(MotionData, DataAndHappenRepliesDecodeAndChooseTheNextRead) {
  MotionRig r;
  r.rig.page("Mot");
  r.rig.cam.silent = true;
  auto& m = r.settings();
  auto& g = r.grid();
  auto& tables = r.rig.mw->session.motionData;
  auto run = [&](uint8_t c1, std::array<uint8_t, 5> reply) {
    return r.handle([&] { m.Trans_end_Motion(); }, {0x85, c1, reply[2]}, reply);
  };

  EXPECT_EQ(run(0x20, {0x85, 0x20, 5, 0xFF, 0xF6}), std::vector<Frame>{frame(0x85, 0x20, 6)});
  EXPECT_EQ(r.value("mot_f1"), "-010");
  EXPECT_EQ(tables[0][5], -10);
  r.link().clearBusy();
  // The last cell is followed by the happen read, not by a cell 48.
  EXPECT_EQ(run(0x21, {0x85, 0x21, 47, 0x00, 0x07}), std::vector<Frame>{frame(0x85, 0x22)});
  EXPECT_EQ(r.value("mot_h6"), "0007");
  EXPECT_EQ(tables[0][47], 0);  // a difference read is only shown
  r.link().clearBusy();
  // A cell past the grid is shown nowhere and kept nowhere; the run ends with the happen read.
  tables[0][0] = 77;
  const std::string a1 = r.value("mot_a1");
  EXPECT_EQ(run(0x20, {0x85, 0x20, 60, 0x12, 0x34}), std::vector<Frame>{frame(0x85, 0x22)});
  EXPECT_EQ(tables[0][0], 77);
  EXPECT_EQ(r.value("mot_a1"), a1);
  r.link().clearBusy();

  // "Diff" ticked: a cell that read 100 before and 130 now shows 0030.
  g.mot_diff->setChecked(true);
  tables[1][3] = 100;
  run(0x20, {0x85, 0x20, 3, 0x00, 130});
  EXPECT_EQ(r.value("mot_d1"), "0030");
  r.link().clearBusy();

  struct Happen {
    std::array<uint8_t, 3> r2r3r4;
    const char *happen, *hmax, *max;
  };
  const Happen cases[] = {{{9, 47, 1}, "Happen!", "B2", "H6"}, {{48, 200, 2}, " ", "  ", "  "}, {{0, 0, 0}, " ", "A1", "A1"}};
  for (const Happen& c : cases) {
    EXPECT_TRUE(run(0x22, {0x85, 0x22, c.r2r3r4[0], c.r2r3r4[1], c.r2r3r4[2]}).empty());
    EXPECT_EQ(r.value("mot_happen"), c.happen);
    EXPECT_EQ(r.value("mot_max_h"), c.hmax);
    EXPECT_EQ(r.value("mot_max"), c.max);
    EXPECT_EQ(r.link().busy(), 0);
  }
}

TEST(MotionSampling, GetSendsTheChosenCellsQuickOrNormalAndShowsTheAnswer) {
  MotionRig r;
  r.rig.page("Mot");
  auto& g = r.grid();
  EXPECT_EQ(r.act([&] { g.mot_get->userClick(); }),
            (std::vector<Frame>{frame(0x85, 0x9C, 0xFF, 0xFF, 8), frame(0x85, 0x9D, 0xFF, 0xFF, 8),
                                frame(0x85, 0x9E, 0xFF, 0xFF, 8)}));
  const uint32_t step = r.sim->step;
  for (int k = 0; k < 48; ++k) EXPECT_EQ(g.Mok[k]->checked(), camsim::motionValue(k, step) >= 8) << k;

  // Normal form, only the first cell, another threshold.
  g.mot_it_fix->userClick();
  for (int k = 1; k < 48; ++k) g.Mos[k]->userClick();
  g.mot_ivUD->setPosition(100);
  EXPECT_EQ(r.act([&] { g.mot_get->userClick(); }),
            (std::vector<Frame>{frame(0x85, 0x98, 0x80, 0x00, 100), frame(0x85, 0x99, 0x00, 0x00, 100),
                                frame(0x85, 0x9A, 0x00, 0x00, 100)}));
  const uint32_t s = r.sim->step;
  EXPECT_EQ(g.Mok[0]->checked(), (camsim::motionValue(0, s) + camsim::motionValue(0, s - 1)) / 2 >= 100);
  for (int k = 1; k < 48; ++k) EXPECT_FALSE(g.Mok[k]->checked()) << k;
}

TEST(MotionSampling, RepeatRunsUntilUntickedOrAnErrorReply) {
  MotionRig r;
  r.rig.page("Mot");
  auto& g = r.grid();
  r.rig.forget();
  g.mot_rep->userClick();
  g.mot_get->userClick();
  r.rig.clock.advance(200);
  auto sent = r.rig.take();
  ASSERT_GE(sent.size(), 9u);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(int{sent[i][1]}, static_cast<int>(0x9C + i % 3)) << i;

  // Unticked, the run ends with its third frame.
  g.mot_rep->userClick();
  r.rig.settle();
  sent = r.rig.take();
  EXPECT_LE(sent.size(), 3u);
  if (!sent.empty()) {
    EXPECT_EQ(int{sent.back()[1]}, 0x9E);
  }
  r.rig.clock.advance(200);
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.link().busy(), 0);

  // Ticked again: an error reply stops the run, the box stays ticked.
  g.mot_rep->userClick();
  g.mot_get->userClick();
  r.rig.clock.advance(50);
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  r.rig.clock.advance(50);
  r.rig.take();
  r.rig.clock.advance(200);
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_TRUE(g.mot_rep->checked());
}
