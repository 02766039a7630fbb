// Automatic defect correction on the "Tool" page: arming the detector, whole search runs
// against the simulated detector (frames on the wire, slots stored, the report), the tests that
// stop a run, the 15-slot limit, the pause timer, error replies and the table read.
#include <gtest/gtest.h>

#include <algorithm>

#include "defect_support.h"

using namespace defect_testing;
using Pixel = camsim::DefectSim::Pixel;

namespace {

struct ToolRig : DefectRig {
  ToolRig() { show("Tool"); }
  // "Go1" then "Go2", and the whole run.
  std::vector<Frame> run() {
    act([&] { click("Go1"); });
    return act([&] { click("KizuAuto"); });
  }
  void setPeak(int position) {
    click("KPara");
    get<tk::UpDown>("KPUpDown").setPosition(position);
  }
  // As if the run had just sent the command a reply is about to answer.
  void inRun(velnor::DefectAuto::Run what) {
    autoKizu().run = what;
    autoKizu().runCommand = link().framesSent;
  }
};

std::vector<Pixel> brightDefects(uint16_t count) {
  std::vector<Pixel> out;
  for (uint16_t i = 0; i < count; ++i) {
    out.push_back({static_cast<uint16_t>(0x10 + i), static_cast<uint16_t>(0x20 + i), static_cast<uint16_t>(0x10 + i),
                   static_cast<uint16_t>(0x20 + i), static_cast<uint16_t>(0x0800 - i), 0x0800, true});
  }
  return out;
}

std::vector<Frame> passesStoring(const std::vector<Pixel>& pixels) {
  std::vector<Frame> out;
  int slot = 1;
  for (const Pixel& p : pixels) out = then(out, storingPass(slot++, p.evenX, p.evenY));
  return out;
}

}  // namespace

TEST(DefectAuto, StartUpLocksTheParametersAndGo1ArmsTheDetectorAndFreesGo2) {
  ToolRig r;
  const std::pair<const char*, const char*> locked[] = {
      {"KizuAuto.enabled", "0"}, {"KPUpDown", "1"},         {"KizuPeak", "1"},         {"KSUpDown", "0"},
      {"KPUpDown.enabled", "0"}, {"KizuPeak.enabled", "0"}, {"KSUpDown.enabled", "0"}, {"KizuSens.enabled", "0"},
      {"GroupBox20.visible", "0"}};
  for (auto& [name, value] : locked) EXPECT_EQ(r.value(name), value) << name;

  // "O" unlocks the peak only; pressed again it locks everything.
  r.click("KPara");
  EXPECT_EQ(r.value("KPUpDown.enabled") + r.value("KizuPeak.enabled") + r.value("KSUpDown.enabled") +
                r.value("KizuSens.enabled"),
            "1100");
  r.click("KPara");
  EXPECT_EQ(r.value("KPUpDown.enabled") + r.value("KizuPeak.enabled"), "00");

  r.get<tk::UpDown>("KSUpDown").setPosition(6);
  EXPECT_EQ(r.act([&] { r.click("Go1"); }), (std::vector<Frame>{frame(0x9A, 0x80, 0x01), frame(0x81, 0x81, 0x06)}));
  EXPECT_EQ(r.rig.mw->session.toolSubMode, 3);
  EXPECT_EQ(r.cam->correction, 1);
  EXPECT_EQ(r.value("KizuAuto.enabled"), "1");
}

TEST(DefectAuto, RunStoresEachDefectInTurnUntilTheNoiseFloorAndReportsTheCount) {
  ToolRig r;
  auto defects = r.cam->defects;
  auto sent = r.run();
  EXPECT_EQ(sent, then(then(passesStoring(defects), measurements()), runEnd()));
  EXPECT_EQ(r.messages(), std::vector<std::string>{"KIZU HOSEI END: KIZU=4"});
  EXPECT_EQ(r.rig.mw->session.toolSubMode, 2);
  EXPECT_EQ(r.value("KizuAuto.enabled"), "0");
  EXPECT_FALSE(r.timerRunning());
  EXPECT_FALSE(r.link().busy());
  // The camera holds the four slots, and the rows show what was stored.
  auto& eep = r.rig.cam.mem.dspEeprom;
  for (size_t i = 0; i < defects.size(); ++i) {
    EXPECT_EQ(eep[0xC0 + 2 * i], defects[i].evenX) << i;
    EXPECT_EQ(eep[0xC1 + 2 * i], 0x0400 | defects[i].evenY) << i;
  }
  EXPECT_EQ(eep[0xC8], 0);
  EXPECT_EQ(r.value("KAH") + r.value("KAV") + r.value("KAON"), "012300451");
  EXPECT_EQ(r.value("KDH") + r.value("KDV") + r.value("KDON"), "03FE00021");
  // A slot the run did not reach keeps what entering the page read from the camera.
  EXPECT_EQ(r.value("KEH") + r.value("KEON"), "00000");
}

// Each pass waits a second after the previous slot was written.
TEST(DefectAuto, PassesArePausedOneSecondApart) {
  ToolRig r;
  r.act([&] { r.click("Go1"); });
  r.rig.forget();
  r.click("KizuAuto");
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), storingPass(1, 0x123, 0x045));
  EXPECT_TRUE(r.timerRunning());
  r.rig.clock.advance(990);
  EXPECT_TRUE(r.rig.take().empty());
  r.rig.clock.advance(10);
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), storingPass(2, 0x2A0, 0x0F1));
}

TEST(DefectAuto, StopTestsEndTheRunWithTheCountSoFar) {
  struct Case {
    const char* what;
    std::vector<Pixel> defects;
    int peak;      // KPUpDown position
    int stored;    // slots written before the stop
    bool miss;
  };
  const Pixel floor = {0x155, 0x0AA, 0x1A0, 0x033, 0x0008, 0x0007, true};
  const Case cases[] = {
      {"fields 2 apart in H", {{0x123, 0x045, 0x125, 0x045, 0x0500, 0x0500, true}}, 1, 0, false},
      {"fields 2 apart in V", {{0x123, 0x045, 0x123, 0x043, 0x0500, 0x0500, true}}, 1, 0, false},
      {"level at the threshold", {{0x123, 0x045, 0x123, 0x045, 0x0040, 0x0040, true}}, 4, 0, false},
      {"level just above it", {{0x123, 0x045, 0x123, 0x045, 0x0041, 0x0041, true}}, 4, 1, false},
      {"stored defect found again",
       {{0x200, 0x100, 0x200, 0x100, 0x0400, 0x0400, true}, {0x123, 0x045, 0x124, 0x044, 0x0300, 0x0300, false}},
       1, 2, true},
      {"the origin, bright", {{0x000, 0x000, 0x000, 0x000, 0x0400, 0x0400, true}}, 1, 0, false},
  };
  for (const Case& c : cases) {
    ToolRig r;
    r.cam->defects = c.defects;
    r.cam->noise = floor;
    r.setPeak(c.peak);
    auto sent = r.run();
    std::vector<Pixel> stored(c.defects.begin(), c.defects.begin() + std::min<size_t>(c.stored, c.defects.size()));
    EXPECT_EQ(sent, then(then(passesStoring(stored), measurements()), runEnd())) << c.what;
    std::vector<std::string> shown = {"KIZU HOSEI END: KIZU=" + std::to_string(c.stored)};
    if (c.miss) shown.push_back("USE MANUAL: MISS");
    EXPECT_EQ(r.messages(), shown) << c.what;
    EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC0 + 2 * c.stored + 1], 0) << c.what;  // the slot after is untouched
  }
}

// Fifteen slots are the table: the run ends after O without a sixteenth pass. A MISS found
// by an earlier run is that run's verdict and is not reported again.
TEST(DefectAuto, FifteenSlotsEndTheRunWithoutAnotherPass) {
  ToolRig r;
  r.cam->defects = {{0x200, 0x100, 0x200, 0x100, 0x0400, 0x0400, false}};
  r.run();
  ASSERT_EQ(r.messages(), (std::vector<std::string>{"KIZU HOSEI END: KIZU=1", "USE MANUAL: MISS"}));
  r.rig.dialogs.shown.clear();

  r.cam->defects = brightDefects(20);
  auto sent = r.run();
  std::vector<Pixel> first15(r.cam->defects.begin(), r.cam->defects.begin() + 15);
  EXPECT_EQ(sent, then(passesStoring(first15), runEnd()));
  EXPECT_EQ(r.messages(), std::vector<std::string>{"KIZU HOSEI END: KIZU=15"});
  EXPECT_EQ(r.value("KOH") + r.value("KOV"), "001E002E");
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xDD], 0x042E);
}

// The operator reads the table during a pause and the reply is slow: the pause ends with the
// link busy, and the run stops where it is, silently.
TEST(DefectAuto, PauseEndingWhileTheLinkIsBusyStopsTheRun) {
  ToolRig r;
  r.act([&] { r.click("Go1"); });
  r.rig.forget();
  r.click("KizuAuto");
  r.rig.settle();
  ASSERT_TRUE(r.timerRunning());
  r.rig.cam.lateMs = 1500;
  r.rig.cam.inject(camsim::Fault::LateReply);
  r.rig.get<tk::MenuItem>("ResendLostWords").userClick();  // the slow read goes out once
  r.click("KiAuRe");
  r.finish();
  EXPECT_EQ(r.rig.take(), then(storingPass(1, 0x123, 0x045), tableReads()));
  EXPECT_FALSE(r.timerRunning());
  EXPECT_TRUE(r.messages().empty());
  EXPECT_EQ(r.value("KAV"), "0045");
}

TEST(DefectAuto, Go1AndGo2RepliesByRow) {
  struct Case {
    const char* what;
    int8_t mode;
    std::array<uint8_t, 5> reply;
    std::vector<Frame> next;
    const char* go2Enabled;
  };
  const Case cases[] = {
      {"detector armed", 3, {0x9A, 0x80, 0x01, 0, 0}, {frame(0x81, 0x81, 0x00)}, "0"},
      {"sensitivity written", 3, {0x81, 0x81, 0x00, 0, 0}, {}, "1"},
      {"error while arming", 3, {0xFA, 0x80, 0x01, 0, 0}, {}, "0"},
      {"error on the sensitivity", 3, {0xA1, 0x81, 0x00, 0, 0}, {}, "0"},
      {"measurement", 2, {0x9A, 0x02, 0x00, 0x45, 0}, {frame(0x9A, 0x03)}, "0"},
      {"error on a measurement", 2, {0xBA, 0x03, 0x00, 0x00, 0}, {}, "0"},
      {"H written", 2, {0x9A, 0x81, 0x00, 0x01, 0x23}, {frame(0x9A, 0x82, 0x00, 0x04, 0x45)}, "0"},
      {"end of the run", 2, {0x86, 0x80, 0x01, 0, 0}, {}, "0"},
      {"another class", 2, {0x81, 0x81, 0x00, 0, 0}, {}, "0"},
  };
  for (const Case& c : cases) {
    ToolRig r;
    auto& a = r.autoKizu();
    a.slot = 1;
    a.m = {0x0123, 0x0045, 0x0500, 0x0123, 0x0045};
    r.rig.mw->session.toolSubMode = c.mode;
    r.inRun(c.mode == 3 ? velnor::DefectAuto::Run::Preparing : velnor::DefectAuto::Run::Searching);
    EXPECT_EQ(r.handle([&] { a.Trans_end_Tool2(); }, c.reply), c.next) << c.what;
    EXPECT_EQ(r.link().busy(), c.next.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(r.value("KizuAuto.enabled"), c.go2Enabled) << c.what;
    EXPECT_TRUE(r.messages().empty()) << c.what;
  }
}

// The sub-mode outlives the run that set it: a reply reaching the search's handler when no run
// waits for it (none in progress, or another command sent since) only frees the link.
TEST(DefectAuto, RepliesNoRunWaitsForOnlyFreeTheLink) {
  using Run = velnor::DefectAuto::Run;
  struct Case {
    const char* what;
    int8_t mode;
    Run run;
    bool otherCommandSince;
    std::array<uint8_t, 5> reply;
  };
  const Case cases[] = {
      {"measurement after the run", 2, Run::Idle, false, {0x9A, 0x05, 0x00, 0x45, 0}},
      {"detector off after the run", 2, Run::Idle, false, {0x9A, 0x80, 0x00, 0, 0}},
      {"measurement answering another command", 2, Run::Searching, true, {0x9A, 0x01, 0x01, 0x23, 0}},
      {"detector armed after the preparation", 3, Run::Idle, false, {0x9A, 0x80, 0x01, 0, 0}},
      {"sensitivity answering another command", 3, Run::Preparing, true, {0x81, 0x81, 0x00, 0, 0}},
  };
  for (const Case& c : cases) {
    ToolRig r;
    auto& a = r.autoKizu();
    a.slot = 1;
    a.m = {0x0123, 0x0045, 0x0500, 0x0123, 0x0045};
    r.rig.mw->session.toolSubMode = c.mode;
    r.inRun(c.run);
    if (c.otherCommandSince) r.act([&] { r.click("KiAuRe"); });
    r.rig.mw->session.toolSubMode = c.mode;
    EXPECT_TRUE(r.handle([&] { a.Trans_end_Tool2(); }, c.reply).empty()) << c.what;
    EXPECT_EQ(r.link().busy(), 0) << c.what;
    EXPECT_EQ(r.value("KizuAuto.enabled"), "0") << c.what;
    EXPECT_EQ(r.value("KAH"), "0000") << c.what;
    EXPECT_EQ(a.run, Run::Idle) << c.what;
    EXPECT_TRUE(r.messages().empty()) << c.what;
  }
}

// The operator opens "Kiz" after a finished run, starts a detector read there and comes back to
// "Tool" before its answer: the "Tool" read is refused (busy), the sub-mode still routes to the
// search, and the answer must not bring the old run back, whatever slot it had reached.
TEST(DefectAuto, AFinishedRunIsNotRevivedByAReadStartedOnKiz) {
  struct Case {
    const char* what;
    uint16_t defects;
    const char* report;
  };
  const Case cases[] = {{"ended by the stop test", 4, "KIZU=4"}, {"all fifteen slots filled", 20, "KIZU=15"}};
  for (const Case& c : cases) {
    ToolRig r;
    r.cam->defects = brightDefects(c.defects);
    r.run();
    ASSERT_EQ(r.messages(), std::vector<std::string>{std::string("KIZU HOSEI END: ") + c.report}) << c.what;
    auto table = r.rig.cam.mem.dspEeprom;
    r.show("Kiz");
    r.rig.cam.lateMs = 500;
    r.rig.cam.inject(camsim::Fault::LateReply);
    r.click("KizuRead2");
    r.rig.page("Tool");
    r.finish();
    EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x9A, 0x01)}) << c.what;
    EXPECT_EQ(r.messages().size(), 1u) << c.what;
    EXPECT_EQ(r.rig.cam.mem.dspEeprom, table) << c.what;
    EXPECT_FALSE(r.link().busy()) << c.what;
  }
}

// The table has slots A..O only: a write for a slot number outside it is never sent, and a pass
// evaluated there ends the run instead of storing.
TEST(DefectAuto, SlotIndexesStayInsideTheTable) {
  for (int slot : {0, 16, 17}) {
    ToolRig r;
    auto& a = r.autoKizu();
    a.slot = slot;
    a.m = {0x0123, 0x0045, 0x0500, 0x0123, 0x0045};
    for (auto write : {&velnor::DefectAuto::Auto_Kizu_Write, &velnor::DefectAuto::Auto_Kizu_Write2}) {
      EXPECT_EQ(r.act([&] { (a.*write)(); }), std::vector<Frame>{frame(0x9A, 0x80, 0x00)}) << slot;
    }
    r.inRun(velnor::DefectAuto::Run::Searching);
    r.rig.mw->session.toolSubMode = 2;
    auto oRow = r.value("KOH") + r.value("KOV") + r.value("KOON");
    EXPECT_EQ(r.handle([&] { a.Trans_end_Tool2(); }, {0x9A, 0x05, 0x00, 0x45, 0}),
              std::vector<Frame>{frame(0x9A, 0x80, 0x00)})
        << slot;
    EXPECT_FALSE(a.writePending) << slot;
    EXPECT_EQ(r.value("KOH") + r.value("KOV") + r.value("KOON"), oRow) << slot;
  }
}

// The pause between passes ends on another page: the run is over. The detector reads are not
// sent for that page to take as its own ("Kiz" would write the next candidate over slot A).
TEST(DefectAuto, APauseEndingOnAnotherPageEndsTheRun) {
  ToolRig r;
  r.act([&] { r.click("Go1"); });
  r.rig.forget();
  r.click("KizuAuto");
  r.rig.settle();
  ASSERT_EQ(r.rig.take(), storingPass(1, 0x123, 0x045));
  r.rig.page("Kiz");
  ASSERT_TRUE(r.timerRunning());
  r.rig.forget();
  r.finish();
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.autoKizu().run, velnor::DefectAuto::Run::Idle);
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC0], 0x0123);
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC1], 0x0445);
  EXPECT_EQ(r.value("AH") + r.value("AV"), "01230045");
  EXPECT_TRUE(r.messages().empty());
}

TEST(DefectAuto, EepReadShowsTheCameraTableInEveryRow) {
  ToolRig r;
  auto& eep = r.rig.cam.mem.dspEeprom;
  eep[0xC0] = 0xFC23;  // bits above H are not shown
  eep[0xC1] = 0x0C45;  // ON and F
  eep[0xDC] = 0x03FF;
  eep[0xDD] = 0x15FF;  // ON, R and V 0x1FF
  EXPECT_EQ(r.act([&] { r.click("KiAuRe"); }), tableReads());
  EXPECT_EQ(r.rig.mw->session.toolSubMode, 5);
  const std::pair<const char*, const char*> shown[] = {
      {"KAH", "0023"}, {"KAV", "0045"}, {"KAON", "1"}, {"KAF", "1"}, {"KAR", "0"}, {"KBH", "0000"},
      {"KOH", "03FF"}, {"KOV", "01FF"}, {"KOON", "1"}, {"KOF", "0"}, {"KOR", "1"}};
  for (auto& [name, value] : shown) EXPECT_EQ(r.value(name), value) << name;
  EXPECT_EQ(r.autoKizu().tableAddress, 0x0DE);

  // An error answer: the word is read again and the table read goes on; with resends off it
  // ends the read where it is.
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  std::vector<Frame> again = tableReads();
  again.insert(again.begin(), frame(0x9D, 0x00, 0xC0));
  EXPECT_EQ(r.act([&] { r.click("KiAuRe"); }), again);
  r.rig.mw->setResends(false);
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  EXPECT_EQ(r.act([&] { r.click("KiAuRe"); }), std::vector<Frame>{frame(0x9D, 0x00, 0xC0)});
  EXPECT_FALSE(r.link().busy());
}
