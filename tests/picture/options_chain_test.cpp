// The "Oth" page chain against the simulated camera: the frames in order, what it shows on
// every page, and which write replies the page shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

// A camera whose every option differs from what a fresh window shows.
void unusualCamera(OptionsRig& r) {
  auto& o = *r.optionsCam;
  o.presetMode = 1;
  o.s.initial = 1;
  o.s.hRev = 1;
  o.s.vRev = 0;
  o.s.nega = 1;
  o.s.phaseOn = 1;
  o.s.phase = 700;  // beyond the up-down's maximum until the camera's is read
  o.phaseMax = 900;
  o.s.gamma = 1;
  o.s.language = 2;
  o.s.runMark = 1;
  o.s.freeze = 1;
  o.s.freezeMode = 1;
  o.s.pushSw = 1;
  o.s.dayNight = 3;
  o.s.dayNightLevel = 7;
  o.s.eepNoSave = 1;
  o.s.recChkDpt = 1;
  o.s.revChk = 1;
  o.storedHRev = 1;
  o.storedVRev = 0;
}

TEST(OptionsChain, PageReadsItsNineBlocksAndEchoesNothing) {
  OptionsRig r;
  unusualCamera(r);
  r.rig.connect();
  r.rig.forget();
  r.rig.page("Oth");
  const std::vector<Frame> expected = {frame(0x86, 0x00), frame(0x86, 0x01), frame(0x86, 0x02),
                                       frame(0x86, 0x03), frame(0x86, 0x04), frame(0x86, 0x09),
                                       frame(0x86, 0x10), frame(0x86, 0x11), frame(0x86, 0x0A)};
  EXPECT_EQ(r.rig.take(), expected);
  EXPECT_EQ(r.link().busy(), 0);

  const std::vector<std::pair<std::string, std::string>> shown = {
      {"Preset", "0"},      {"Default", "1"},       {"FPreset", "1"},       {"Initial", "1"},
      {"InitialE", "1"},    {"HRev", "1"},          {"NSHRev", "1"},        {"HReverse", "1"},
      {"VRev", "0"},        {"VReverse", "0"},      {"Nega", "1"},          {"PosiNega", "1"},
      {"Phase", "1"},       {"Sync", "1"},          {"FPhase", "1"},        {"PhDisp", "0700"},
      {"PhaseUD", "700"},   {"PhaseLevel", "700"},  {"PhaseUD.enabled", "1"}, {"Gamma", "1"},
      {"GammaE", "1"},      {"Language", "2"},      {"langu_sel", "2"},     {"RunMark", "1"},
      {"Freeze", "1"},      {"FreezeE", "1"},       {"FreezeMode", "1"},    {"PushSW", "1"},
      {"Chroma", "2"},      {"chromaE", "2"},       {"DayNight", "3"},      {"FDayNight", "1"},
      {"ChromaAutoLv", "7"}, {"DayNightLv", "7"},   {"eep_no_save", "1"},   {"rec_chk_dpt", "1"},
      {"rev_chk", "1"},     {"hrev_disp.caption", "H-Reverse"}, {"vrev_disp.caption", "Not V-Reverse"},
  };
  for (const auto& [control, value] : shown) EXPECT_EQ(r.value(control), value) << control;
  EXPECT_EQ(r.get<tk::UpDown>("PhaseUD").max(), 900) << "the maximum comes from the camera";
}

TEST(OptionsChain, ReverseAndPhaseWritesAreShownOtherWritesAreNot) {
  OptionsRig r;
  r.showPage("Oth");
  auto act = [&](const char* control, int item) {
    r.rig.get<tk::RadioGroup>(control).userSelect(item);
    r.rig.settle();
    return r.rig.take();
  };
  // The unstored reverse answers with the reverse block: every copy follows.
  EXPECT_EQ(act("NSVRev", 1), std::vector<Frame>{frame(0x86, 0x89, 0x01)});
  EXPECT_EQ(r.value("VRev"), "1");
  EXPECT_EQ(r.value("VReverse"), "1");
  // A negative write is not shown again: the home page copy keeps its old item.
  EXPECT_EQ(act("Nega", 1), std::vector<Frame>{frame(0x86, 0x84, 0x01)});
  EXPECT_EQ(r.value("PosiNega"), "0");
  // A phase step answers with the phase block.
  r.rig.get<tk::Button>("PhUp").userClick();
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x86, 0x86, 0x01, 0x01)});
  EXPECT_EQ(r.value("PhDisp"), "0301");
  EXPECT_EQ(r.value("PhaseUD"), "301");
  EXPECT_EQ(act("Phase", 0), std::vector<Frame>{frame(0x86, 0x85, 0x00)});
  EXPECT_EQ(r.value("Sync"), "0");
  EXPECT_EQ(r.value("PhaseLevel.enabled"), "0");
}

}  // namespace
