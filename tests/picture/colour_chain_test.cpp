// The "Col" page chain against the simulated camera: the frames in order, what it shows, and
// the detection part started by "Get" and repeated while "Repeat" is ticked.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

// One pass of the detection part: a value, then the threshold that follows it.
std::vector<Frame> detectionPass() {
  std::vector<Frame> f;
  for (uint8_t i = 0; i < 6; ++i) {
    f.push_back(frame(0x82, static_cast<uint8_t>(0x10 + i)));
    f.push_back(frame(0x91, 0x00, static_cast<uint8_t>(0xE0 + i)));
  }
  f.push_back(frame(0x82, 0x16));
  return f;
}

// A camera whose every colour value differs from what a fresh page shows, so that each decoder
// really changes its controls (and raises their events) while the chain runs.
void unusualCamera(OptionsRig& r) {
  auto& c = *r.colourCam;
  c.mode = 1;
  c.atwMode = 2;
  c.atwLevel = 1;
  c.inLevel = 7;
  c.outLevel = 8;
  c.awbLevel = 6;
  c.ryGain = 2;
  c.byGain = 7;
  c.detection = {0x1234, 0x0001, 0xFFFF, 0x0A0B, 0x0C0D, 0x0E0F, 0x8000};
  c.chroma = 0x9C;
  const uint16_t limits[] = {0x0011, 0x2222, 0x0033, 0x4444, 0x0055, 0xFF66};
  for (int i = 0; i < 6; ++i) r.rig.cam.mem.eeprom1[0xE0 + i] = limits[i];
}

TEST(ColourChain, PageReadsSettingsThenOneDetectionPassAndEchoesNothing) {
  OptionsRig r;
  unusualCamera(r);
  r.rig.connect();
  r.rig.forget();
  r.rig.page("Col");

  std::vector<Frame> expected = {frame(0x82, 0x00), frame(0x82, 0x01), frame(0x82, 0x02), frame(0x82, 0x03)};
  for (const Frame& f : detectionPass()) expected.push_back(f);
  // Exactly the reads: none of the many control events the decoders raised sent anything.
  EXPECT_EQ(r.rig.take(), expected);
  EXPECT_EQ(r.link().busy(), 0);

  const std::vector<std::pair<std::string, std::string>> shown = {
      {"Color", "1"},          {"wb_select", "1"},      {"ATWMode", "2"},        {"WBAutoLv", "1"},
      {"ATWBar", "1"},         {"WBInLv", "7"},         {"WBOutLv", "8"},        {"WBOPLv", "6"},
      {"AWBBar", "6"},         {"RYGain", "2"},         {"Rgain", "2"},          {"BYGain", "7"},
      {"BGain", "7"},          {"R_DET", "1234"},       {"G_DET", "0001"},       {"B_DET", "FFFF"},
      {"Y_DET", "0A0B"},       {"IR_RPBY", "0C0D"},     {"IR_RMBY", "0E0F"},     {"B_PER_Y", "8000"},
      {"RA_CHROMA", "009C"},   {"IR_MIN_RPBY", "0011"}, {"IR_MAX_RPBY", "2222"}, {"IR_MIN_RMBY", "0033"},
      {"IR_MAX_RMBY", "4444"}, {"IR_MIN_B_PER_Y", "0055"}, {"IR_MAX_B_PER_Y", "FF66"},
      // One-push AWB mode: its level, bar and buttons are the ones enabled.
      {"WBOPLv.enabled", "1"}, {"AWB.enabled", "1"},   {"WBOPB.enabled", "1"},  {"WBAutoLv.enabled", "0"},
      {"ATWBar.enabled", "0"}, {"WBInLv.enabled", "0"}, {"WBOutLv.enabled", "0"},
  };
  for (const auto& [control, value] : shown) EXPECT_EQ(r.value(control), value) << control;
}

TEST(ColourChain, ModeWriteIsAnsweredWithTheModeBlockAndShown) {
  OptionsRig r;
  r.showPage("Col");
  r.rig.get<tk::RadioGroup>("Color").userSelect(3);
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x82, 0x80, 0x03)});
  EXPECT_EQ(r.value("wb_select"), "1");
  EXPECT_EQ(r.value("WBOutLv.enabled"), "1");
  EXPECT_EQ(r.value("WBAutoLv.enabled"), "0");
  // A level write is not decoded on this page, and starts no read.
  r.rig.get<tk::RadioGroup>("WBOutLv").userSelect(0);
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x82, 0x87, 0x00)});
}

TEST(ColourChain, GetReadsTheDetectionPartOnly) {
  OptionsRig r;
  r.showPage("Col");
  r.colourCam->detection[3] = 0x4321;
  r.rig.get<tk::Button>("IRGET").userClick();
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), detectionPass());
  EXPECT_EQ(r.value("Y_DET"), "4321");
}

TEST(ColourChain, RepeatLoopsUntilUntickedThenEndsAfterThePass) {
  OptionsRig r;
  r.rig.port.wireTime = true;  // each transaction takes line time, so the loop can be watched
  r.showPage("Col");
  r.rig.get<tk::CheckBox>("IRRepeat").userClick();
  EXPECT_TRUE(r.rig.take().empty()) << "ticking starts nothing";
  r.rig.get<tk::Button>("IRGET").userClick();
  r.rig.settle(300);
  EXPECT_EQ(r.link().busy(), 1) << "still looping";
  // While the loop runs every other control finds the link busy.
  r.rig.get<tk::RadioGroup>("Color").userSelect(2);
  r.colourCam->detection[0] = 0x5555;
  r.rig.settle(100);

  r.rig.get<tk::CheckBox>("IRRepeat").userClick();
  r.rig.settle();
  EXPECT_EQ(r.link().busy(), 0);
  auto sent = r.rig.take();
  const auto pass = detectionPass();
  size_t loop = 0;
  while (loop < sent.size() && sent[loop] == pass[loop % pass.size()]) ++loop;
  ASSERT_GE(loop, 3 * pass.size());
  ASSERT_EQ(loop % pass.size(), 0u) << "the loop ends at the end of a pass";
  // After it, only the page's read for the change refused while the loop ran.
  if (loop < sent.size()) {
    EXPECT_EQ(sent[loop], frame(0x82, 0x00));
  }
  EXPECT_EQ(r.value("R_DET"), "5555");
}

}  // namespace
