// The "Camera Status" group: "GET" runs six reads under the EEP page's status sub-mode and
// fills the group and its copies on "Fac" and "EASY"; the firmware version table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

TEST(CameraStatus, GetReadsSixBlocksAndFillsTheGroupAndItsCopies) {
  OptionsRig r;
  auto& o = *r.optionsCam;
  o.alarm = 1;
  o.motion = 0;
  o.night = 3;
  o.boardPosition = 7;
  o.boardHNotRev = 0;
  o.boardVNotRev = 2;
  o.ntsc = 0;
  o.lowResolution = 1;
  o.menu = 1;
  o.switchMode = 1;
  o.s.colorBar = 1;
  // The word's high byte, 3, is the version byte that the table in FirmwareVersionTable turns into
  // the V-02 text expected below.
  r.rig.cam.mem.eeprom1[0x3FF] = 0x0300;
  r.showPage("EEP");
  // The sub-mode starts at 0 so the next check proves that the click itself sets it, before any
  // reply is settled.
  r.rig.mw->session.eepSubMode = 0;

  r.get<tk::Button>("GetStatus").userClick();
  EXPECT_EQ(r.rig.mw->session.eepSubMode, velnor::CameraStatus::kStatusSubMode);
  r.rig.settle();
  // Five 0x86 reads and then the read of EEPROM 1 word 0x3FF, in this order; the chain sends each
  // read only after the answer to the one before.
  const std::vector<Frame> expected = {frame(0x86, 0x05), frame(0x86, 0x06), frame(0x86, 0x07),
                                       frame(0x86, 0x12), frame(0x86, 0x13), frame(0x90, 0x03, 0xFF)};
  EXPECT_EQ(r.rig.take(), expected);
  EXPECT_EQ(r.link().busy(), 0);

  // The pairs TV and Label255, Resolution and Label256, SW_Menu and C_Menu, and SW_Mode and C_SW
  // must show the same text. A boardVNotRev of 2 still reads as NOT REVERSE.
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"Label_ALARM", "ALARM"},       {"Label_motion", "NOT DETECT"},  {"Label_IR", "NIGHT"},
      {"Board_Position", "007"},      {"Board_h_rev", "REVERSE"},      {"Board_v_rev", "NOT REVERSE"},
      {"TV", "PAL"},                  {"Label255", "PAL"},             {"Resolution", "LOW"},
      {"Label256", "LOW"},            {"SW_Menu", "ON"},               {"C_Menu", "ON"},
      {"SW_Mode", "Z/F Key"},         {"C_SW", "Z/F Key"},             {"SW_Ver", "ON"},
      {"Label_Ver", "ZARTIN V-02 R-01 2005.09"},
  };
  for (const auto& [label, text] : shown) EXPECT_EQ(r.value(label), text) << label;
}

// With the busy flag set, the click must return before touching the session, so no frame goes out.
TEST(CameraStatus, GetWhileBusyChangesNothingNotEvenTheSubMode) {
  OptionsRig r;
  r.showPage("EEP");
  r.rig.mw->session.eepSubMode = 0;
  r.link().setBusyFlag(1);
  r.get<tk::Button>("GetStatus").userClick();
  EXPECT_EQ(r.rig.mw->session.eepSubMode, 0);
  EXPECT_TRUE(r.rig.take().empty());
}

TEST(CameraStatus, AnErrorReplyEndsTheChainWithWhatItHadWritten) {
  OptionsRig r;
  r.showPage("EEP");  // entering the page has run the chain once already
  auto& s = r.status();
  const std::string position = r.value("Board_Position");
  r.reply(0x86, 0x05, 0x01, 0x01, 0x00);
  s.Trans_end_cs();
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x86, 0x06)});
  // 0x86 | 0x40 is the refused form of the second read. The chain stops there and clears busy. The
  // first block's motion byte stays decoded, and Board_Position keeps its earlier text.
  r.reply(0x86 | 0x40, 0x06, 0x09);
  s.Trans_end_cs();
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_EQ(r.value("Label_motion"), "DETECT");
  EXPECT_EQ(r.value("Board_Position"), position);
}

TEST(CameraStatus, FirmwareVersionTable) {
  // Bytes 1 to 3 have names; 0, 4 and 0xFF all fall back to UnKnown.
  const std::pair<uint8_t, const char*> versions[] = {
      {0, "UnKnown"},
      {1, "ZARTIN SAMPLE 2005.05"},
      {2, "ZARTIN V-01 R-01 2005.07"},
      {3, "ZARTIN V-02 R-01 2005.09"},
      {4, "UnKnown"},
      {0xFF, "UnKnown"},
  };
  OptionsRig r;
  for (const auto& [byte, text] : versions) {
    // The byte goes in the fourth frame byte of a 0x90 reply for address 0x3FF, which CSSet6
    // decodes.
    EXPECT_TRUE(r.decode([&] { r.status().CSSet6(); }, 0x90, 0x03, 0xFF, byte, 0x00).empty());
    EXPECT_EQ(r.value("Label_Ver"), text) << int(byte);
  }
}

}  // namespace
