// The "Mot" page: its sixteen-read chain against the simulated camera, the detection decoder with
// its enabling rule, the replies outside the chain, and every motion write of "Mot", "EASY2" and
// the factory panel.
#include <gtest/gtest.h>

#include "motion_support.h"

using motion_rig::Frame;
using motion_rig::MotionRig;
using testing_rig::frame;

namespace {

// Cells 1, 10 and 48 are set as bit 0 of byte 0, bit 1 of byte 1 and bit 7 of byte 5; cell n is
// bit (n-1)%8 of byte (n-1)/8. Level 9 lies past the EASY2 list, area 2's height of -1 lies below
// its range, and area 3 sits at the 16-bit extremes.
void setUp(camsim::MotionSim& s) {
  s.detect = 1;
  s.level = 9;
  s.contact = 1;
  s.alarmTime = 2;
  s.osd = 1;
  s.area = {0x01, 0x02, 0x00, 0x00, 0x00, 0x80};
  s.area1H = -5;
  s.area1V = 7;
  s.area1Width = 40;
  s.area1Height = 30;
  s.intervalFix = 128;
  s.area2 = {-300, 200, 1000, -1};
  s.area3 = {32767, -32768, 0, 12};
}

}  // namespace

TEST(MotPage, ChainReadsSixteenSettingsIntoEveryCopyAndSendsNothingElse) {
  MotionRig r(velnor::Level::All, setUp);
  r.rig.page("Mot");
  // The chain sends its sixteen reads and nothing else, and it leaves the link free.
  EXPECT_EQ(r.rig.take(), motion_rig::motChain());
  EXPECT_EQ(r.link().busy(), 0);
  const std::pair<const char*, const char*> expected[] = {
      {"MoDetect", "1"},   {"MoDetectE", "1"},  {"FMotion", "1"},    {"MoLv", "9"},       {"MoLvE", "7"},
      {"MoCon", "1"},      {"MoTime", "2"},     {"MoTimeE", "2"},    {"MoOSD", "1"},      {"MoOSDE", "1"},
      {"mot_hpUD", "-5"},  {"mot_vpUD", "7"},   {"mot_wUD", "40"},   {"mot_hUD", "30"},   {"mot_it", "128"},
      {"mot_whpUD", "-300"}, {"mot_wvpUD", "200"}, {"mot_wwUD", "1000"}, {"mot_whUD", "0"},  // -1: below the range
      {"mot_rhpUD", "32767"}, {"mot_rvpUD", "-32768"}, {"mot_rwUD", "0"}, {"mot_rhUD", "12"},
      {"MoCheck01", "1"},  {"MoCheck02", "0"},  {"MoCheck10", "1"},  {"MoCheck48", "1"},  {"MoCheck47", "0"},
      {"MoCheck01E", "1"}, {"MoCheck10E", "1"}, {"MoCheck48E", "1"}, {"MoCheck09E", "0"},
      // Step 0 of the picture: the object is in A1, which is watched.
      {"mot_happen", "Happen!"}, {"mot_max_h", "A1"}, {"mot_max", "A1"},
  };
  // Each setting is checked on every page copy that shows it. Level 9 shows as 7 on "MoLvE", and a
  // height of -1 shows as 0, the bottom of its range.
  for (auto [name, value] : expected) EXPECT_EQ(r.value(name), value) << name;
}

TEST(MotPage, DetectionReplyDrivesEveryCopyAndTheEnablingOfItsDependents) {
  MotionRig r;
  r.rig.page("Mot");
  // A silent camera answers nothing, so handle() feeds each reply to the decoder by hand.
  r.rig.cam.silent = true;
  struct Case {
    uint8_t on, level, contact;
    const char *detect, *lv, *lvE, *con, *enabled;
  };
  // A detection byte past the last item shows as "1", and the dependents are enabled whenever it
  // is nonzero. A contact of 2 shows as 0, and a level of 9 shows as 7 on the shorter EASY2 list.
  const Case cases[] = {
      {0, 3, 0, "0", "3", "3", "0", "0"},
      {1, 9, 2, "1", "9", "7", "0", "1"},  // only 1 is "Normal Low"; "MAX" on the shorter list
      {1, 2, 1, "1", "2", "2", "1", "1"},
      {5, 0, 0, "1", "0", "0", "0", "1"},  // past the last item: "ON", and on it is
  };
  for (const Case& c : cases) {
    // The trace packs the case into digits; for example, on 1, level 9 and contact 2 gives 192.
    SCOPED_TRACE(c.on * 100 + c.level * 10 + c.contact);
    // The answer to the detection switch is decoded and ends there.
    auto sent = r.handle([&] { r.settings().Trans_end_Motion(); }, {0x85, 0x90, c.on}, {0x85, 0x90, c.on, c.level, c.contact});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(r.link().busy(), 0);
    for (const char* n : {"MoDetect", "MoDetectE", "FMotion"}) EXPECT_EQ(r.value(n), c.detect) << n;
    EXPECT_EQ(r.value("MoLv"), c.lv);
    EXPECT_EQ(r.value("MoLvE"), c.lvE);
    EXPECT_EQ(r.value("MoCon"), c.con);
    for (const char* n : {"MoLv", "MoLvE", "MoArea2", "MoTime", "MoTimeE"}) {
      EXPECT_EQ(r.value(std::string(n) + ".enabled"), c.enabled) << n;
    }
  }
}

TEST(MotPage, RepliesOutsideTheChainOnlyFreeTheLinkOrRereadTheArea) {
  MotionRig r;
  r.rig.page("Mot");
  r.rig.cam.silent = true;
  struct Case {
    std::array<uint8_t, 3> sent;
    std::array<uint8_t, 5> reply;
    std::vector<Frame> next;
  };
  // Answers to the area 1 writes, 0x94 and 0x95, restart the chain at the 0x12 read and so leave
  // the link busy. An answer with another class, another command or the error class 0xE5 is
  // dropped.
  const Case cases[] = {
      {{0x85, 0x94, 0}, {0x85, 0x94}, {frame(0x85, 0x12)}},  // area 1 changed: chain from the grid on
      {{0x85, 0x95, 0}, {0x85, 0x95}, {frame(0x85, 0x12)}},
      {{0x85, 0x9B, 0}, {0x85, 0x9B, 0x00, 0x05}, {}},       // the interval answer shows nothing
      {{0x85, 0x14, 0}, {0x85, 0x14}, {}},
      {{0x85, 0x91, 0}, {0x85, 0x91, 1, 7}, {}},
      {{0x85, 0x10, 0}, {0x86, 0x10, 1, 7}, {}},             // another class
      {{0x86, 0x10, 0}, {0x85, 0x10, 1, 7}, {}},             // not the command sent
      {{0x85, 0x10, 0}, {0xE5, 0x10, 1, 7}, {}},             // an error reply
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.reply[0]) << " " << int(c.reply[1]));
    // These are recorded before the reply so that the checks below can show that no reply rewrote
    // the level or the interval.
    int level = r.settings().MoLv->itemIndex();
    int interval = r.settings().mot_itUD->position();
    EXPECT_EQ(r.handle([&] { r.settings().Trans_end_Motion(); }, c.sent, c.reply), c.next);
    EXPECT_EQ(r.link().busy(), c.next.empty() ? 0 : 1);
    EXPECT_EQ(r.settings().MoLv->itemIndex(), level);
    EXPECT_EQ(r.settings().mot_itUD->position(), interval);
    // The busy flag is cleared so that the next case starts with a free link.
    r.link().clearBusy();
  }
}

TEST(MotPage, AnErrorReplyEndsTheChainWithTheLinkFree) {
  MotionRig r;
  // With resends off, the error reply ends the chain after its first read.
  r.rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  r.rig.page("Mot");
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x85, 0x10)});
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(MotionWrites, EachGestureSendsItsFrame) {
  // An interval of 127 lets one up arrow reach the top at 128, and the empty area lets the cell
  // writes below start from nothing set.
  MotionRig r(velnor::Level::All, [](camsim::MotionSim& s) {
    s.detect = 1;
    s.level = 0;
    s.osd = 0;
    s.area = {};
    s.intervalFix = 127;
  });
  auto& m = r.settings();
  auto& g = r.grid();
  // An area 1 write is followed by the chain from the area read on, which withChain appends to the
  // expected frames.
  auto withChain = [](Frame f) {
    std::vector<Frame> v = {f};
    for (const Frame& x : motion_rig::chainFromArea()) v.push_back(x);
    return v;
  };
  struct Case {
    const char* page;
    const char* what;
    std::function<void()> gesture;
    std::vector<Frame> sent;
  };
  // In this order: each page's chain shows what the cases before wrote.
  const Case cases[] = {
      {"Mot", "MoLv", [&] { m.MoLv->userSelect(4); }, {frame(0x85, 0x91, 4)}},
      {"Mot", "MoTime", [&] { m.MoTime->userSelect(2); }, {frame(0x85, 0x92, 2)}},
      {"Mot", "MoOSD", [&] { m.MoOSD->userClick(); }, {frame(0x85, 0x93, 1)}},
      {"Mot", "MoCon", [&] { m.MoCon->userSelect(1); }, {frame(0x85, 0x96, 1)}},
      {"Mot", "interval up to its top", [&] { m.mot_itUD->userUp(); }, {frame(0x85, 0x9B, 0x00, 0x80, 0x00)}},
      {"Mot", "area 1 position",
       [&] {
         // Both positions are -1 here, and each goes out as 0xFF 0xFF. The last byte is 0x00
         // because "mot_eep" is not yet ticked.
         m.mot_hpUD->setPosition(-1);
         m.mot_vpUD->userDown();
       },
       withChain(frame(0x85, 0x94, 0xFF, 0xFF, 0x00))},
      {"Mot", "area 1 size, kept",
       [&] {
         // With "mot_eep" ticked, the last byte becomes 0x01; the height goes from 0 up to 1 and
         // the width stays at 80.
         m.mot_eep->setChecked(true);
         m.mot_hUD->setPosition(0);
         m.mot_hUD->userUp();
       },
       withChain(frame(0x85, 0x95, 80, 1, 0x01))},
      {"Mot", "cells 1 and 10",
       [&] {
         // Each click sends the whole first half from the grid as it stands: after cell 1 the
         // bytes are 0x01, and after cell 10 they are 0x01 0x02.
         g.MoCheck[0]->userClick();
         r.rig.settle();
         g.MoCheck[9]->userClick();
       },
       {frame(0x85, 0x84, 0x01, 0x00, 0x00), frame(0x85, 0x84, 0x01, 0x02, 0x00)}},
      {"Mot", "cell 48", [&] { g.MoCheck[47]->userClick(); }, {frame(0x85, 0x85, 0x00, 0x00, 0x80)}},
      {"Mot", "MoDetect OFF", [&] { m.MoDetect->userSelect(0); }, {frame(0x85, 0x90, 0)}},
      {"EASY2", "MoDetectE ON", [&] { m.MoDetectE->userSelect(1); }, {frame(0x85, 0x90, 1)}},
      {"EASY2", "MoLvE MAX", [&] { m.MoLvE->userSelect(7); }, {frame(0x85, 0x91, 7)}},
      {"EASY2", "MoTimeE", [&] { m.MoTimeE->userSelect(1); }, {frame(0x85, 0x92, 1)}},
      {"EASY2", "MoOSDE", [&] { m.MoOSDE->userClick(); }, {frame(0x85, 0x93, 0)}},
      // A cell sends the whole half as the EASY2 grid holds it.
      {"EASY2", "EASY2 cell 5", [&] { g.MoCheckE[4]->userClick(); }, {frame(0x85, 0x84, 0x11, 0x02, 0x00)}},
      {"EASY2", "EASY2 cell 30", [&] { g.MoCheckE[29]->userClick(); }, {frame(0x85, 0x85, 0x20, 0x00, 0x80)}},
      {"Fac", "FMotion OFF",
       [&] {
         // FMotion's write clears the upload flag set just before it, which the check after the
         // loop confirms.
         r.rig.mw->session.facUpload = 1;
         m.FMotion->userSelect(0);
       },
       {frame(0x85, 0x90, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r.rig.page(c.page);
    EXPECT_EQ(r.act(c.gesture), c.sent);
    EXPECT_EQ(r.link().busy(), 0);
  }
  // The simulator's area combines both grids' writes: 0x11 from EASY2 cells 1 and 5, and 0x20 for
  // cell 30.
  EXPECT_EQ(r.rig.mw->session.facUpload, 0);
  EXPECT_EQ(r.sim->area, (std::array<uint8_t, 6>{0x11, 0x02, 0x00, 0x20, 0x00, 0x80}));
  EXPECT_EQ(r.sim->intervalFixFrom, 0);
  EXPECT_EQ(r.sim->area1Stored, 1);
}

TEST(MotionWrites, CellsClickedOnEasy2ReachTheMotGridOnlyWithItsNextRead) {
  MotionRig r(velnor::Level::All, [](camsim::MotionSim& s) { s.area = {}; });
  r.rig.page("EASY2");
  r.act([&] { r.grid().MoCheckE[4]->userClick(); });
  // The EASY2 click reaches the camera but does not touch the "Mot" grid, which takes the cell
  // only when "Mot" reads the area again.
  EXPECT_EQ(r.value("MoCheck05"), "0");
  r.rig.page("Mot");
  EXPECT_EQ(r.value("MoCheck05"), "1");
}

TEST(MotionWrites, NothingIsSentWhileACommandIsOutstanding) {
  MotionRig r;
  r.rig.page("Mot");
  auto& m = r.settings();
  auto& g = r.grid();
  r.rig.forget();
  // The busy flag is set by hand, so every control sees a command outstanding.
  r.link().setBusyFlag(1);
  m.MoLv->userSelect(3);
  m.MoOSD->userClick();
  m.mot_itUD->userDown();
  g.MoCheck[3]->userClick();  // the box toggles on screen all the same (it was ticked)
  g.MotDR->userClick();
  g.mot_get->userClick();
  EXPECT_TRUE(r.rig.take().empty());
  // Cell 4 has toggled off on screen even though no write went out.
  EXPECT_EQ(r.value("MoCheck04"), "0");
}
