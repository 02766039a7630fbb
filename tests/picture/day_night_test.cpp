// "Day/Night Parameter": the four thresholds written when typed or stepped, the colour check
// and the night-to-day margin written with the high bytes the camera last reported, and the
// colour check's answer switching the thresholds on and off.
#include <gtest/gtest.h>

#include "maintenance/tool_support.h"

using namespace tool_testing;

// Switches to the Tool tab by its caption without rig.page, so no read has reported a high byte.
// The writes below therefore carry 0x01 for the colour check and 0x19 for the margin.
TEST(DayNight, BeforeAnyReadTheColourCheckAndMarginCarryTheShippedHighBytes) {
  ToolRig r(false);
  r.rig.mw->PageControl1->setActiveIndex(r.rig.mw->PageControl1->indexOfCaption("Tool"));
  r.session().toolSubMode = 3;
  EXPECT_EQ(r.act([&] { r.get<tk::RadioGroup>("ColorCheck").userSelect(1); }),
            Frames{frame(0x93, 0x02, 0x21, 0x01, 0x01)});
  // A sent write returns toolSubMode to 0, so it is set to 3 again before the next write.
  EXPECT_EQ(r.session().toolSubMode, 0);
  r.session().toolSubMode = 3;
  EXPECT_EQ(r.act([&] { r.get<tk::UpDown>("NtoDUpDown").userUp(); }), Frames{frame(0x93, 0x02, 0x1A, 0x19, 0x01)});
  EXPECT_EQ(r.session().toolSubMode, 0);
}

TEST(DayNight, WritesCarryTheHighBytesTheCameraReported) {
  ToolRig r(false);
  // The words at 0x221 (colour check) and 0x21A (margin); the page read shows the margin's low
  // byte 8 and keeps both high bytes.
  r.rig.cam.mem.eeprom1[0x221] = 0x4401;
  r.rig.cam.mem.eeprom1[0x21A] = 0x5508;
  r.rig.page("Tool");
  EXPECT_EQ(r.value("NtoDUpDown"), "8");
  // Both steps send the high byte 0x55 from the read, followed by the new low byte.
  EXPECT_EQ(r.act([&] { r.get<tk::UpDown>("NtoDUpDown").userUp(); }), Frames{frame(0x93, 0x02, 0x1A, 0x55, 0x08)});
  EXPECT_EQ(r.act([&] { r.get<tk::UpDown>("NtoDUpDown").userDown(); }), Frames{frame(0x93, 0x02, 0x1A, 0x55, 0x07)});
  // The camera answers the colour check write with the word it now holds.
  EXPECT_EQ(r.act([&] { r.get<tk::RadioGroup>("ColorCheck").userSelect(0); }),
            Frames{frame(0x93, 0x02, 0x21, 0x44, 0x02)});
  // The reply word 0x4402 has low byte 2, not 1, so the threshold edits and their spin buttons are
  // disabled.
  EXPECT_EQ(r.value("IrRedUp.enabled"), "0");
  EXPECT_EQ(r.value("IrBlueLowSP.enabled"), "0");
}

TEST(DayNight, ColourCheckWordSwitchesTheThresholdsOnlyWhenItsLowByteIsOne) {
  // Only a low byte of exactly 1 switches the thresholds on: 0x0101 does, while 0x0102, 0x0100 and
  // 0x01FF do not, whatever the high byte.
  const std::pair<uint16_t, const char*> words[] = {{0x0101, "1"}, {0x0102, "0"}, {0x0100, "0"}, {0x01FF, "0"}};
  for (auto [word, on] : words) {
    ToolRig r(false);
    r.rig.cam.mem.eeprom1[0x221] = word;
    r.rig.page("Tool");
    EXPECT_EQ(r.value("ColorCheck"), on) << word;
    for (const char* c : {"IrRedUp", "IrRedLow", "IrBlueUp", "IrBlueLow", "IrRedUpSP", "IrRedLowSP", "IrBlueUpSP",
                          "IrBlueLowSP"}) {
      // The ColorCheck item and the enabled state of all eight threshold controls follow the same
      // rule.
      EXPECT_EQ(r.value(std::string(c) + ".enabled"), on) << c << " " << word;
    }
  }
}

TEST(DayNight, AThresholdIsWrittenWhenItsFourthHexDigitIsTyped) {
  ToolRig r;
  auto& e = r.get<tk::Edit>("IrBlueLow");
  // The clear itself is not checked; it only leaves the edit empty for the typing.
  r.act([&] { e.userClear(); });
  EXPECT_TRUE(r.act([&] { e.userType('0'); e.userType('1'); e.userType('2'); }).empty());
  // Written as 0x93 0x02 at address 0x1C with the word's two bytes, and the camera's EEPROM word
  // then holds it.
  EXPECT_EQ(r.act([&] { e.userType('F'); }), Frames{frame(0x93, 0x02, 0x1C, 0x01, 0x2F)});
  EXPECT_EQ(r.rig.cam.mem.eeprom1[0x21C], 0x012F);
  // A typing slip is not written.
  EXPECT_TRUE(r.retype("IrRedUp", "01G0").empty());
  // Lower-case hex digits are accepted. IrRedUp and IrBlueUp write with 0x01 at addresses 0x09 and
  // 0x18, and IrRedLow and IrBlueLow with 0x02 at 0x1B and 0x1C.
  EXPECT_EQ(r.retype("IrRedLow", "00a5"), Frames{frame(0x93, 0x02, 0x1B, 0x00, 0xA5)});
  EXPECT_EQ(r.retype("IrBlueUp", "0147"), Frames{frame(0x93, 0x01, 0x18, 0x01, 0x47)});
}

TEST(DayNight, SpinButtonsStepWithinTheirLimitsAndWriteEachStep) {
  // Limits traced from the rows: IrRedUp and IrBlueLow top out at 0x0200, IrBlueUp and IrRedLow at
  // 0x0150, and all bottom out at 0x0000. A step at a limit writes nothing, while a value above
  // the top, such as 0300, still steps down by one to 02FF.
  struct Case {
    const char* edit;
    int dir;
    const char* from;
    const char* to;
    Frames sent;
  } cases[] = {
      {"IrRedUp", +1, "01FF", "0200", {frame(0x93, 0x01, 0x09, 0x02, 0x00)}},
      {"IrRedUp", +1, "0200", "0200", {}},
      {"IrBlueUp", +1, "0150", "0150", {}},
      {"IrRedLow", +1, "014F", "0150", {frame(0x93, 0x02, 0x1B, 0x01, 0x50)}},
      {"IrRedLow", +1, "0150", "0150", {}},
      {"IrBlueLow", +1, "0200", "0200", {}},
      {"IrBlueLow", -1, "0001", "0000", {frame(0x93, 0x02, 0x1C, 0x00, 0x00)}},
      {"IrBlueUp", -1, "0000", "0000", {}},
      {"IrRedUp", -1, "0300", "02FF", {frame(0x93, 0x01, 0x09, 0x02, 0xFF)}},
      // A text that is not hex starts again from 0000 upwards and is never stepped down into
      // the top of the word.
      {"IrRedUp", +1, "0G", "0000", {frame(0x93, 0x01, 0x09, 0x00, 0x00)}},
      {"IrBlueUp", -1, "0G", "0G", {}},
  };
  for (const Case& c : cases) {
    ToolRig r;
    r.get<tk::Edit>(c.edit).setText(c.from);
    auto& spin = r.get<tk::SpinButton>(std::string(c.edit) + "SP");
    r.rig.settle();
    EXPECT_EQ(r.act([&] { c.dir > 0 ? spin.userUp() : spin.userDown(); }), c.sent) << c.edit << " " << c.from;
    EXPECT_EQ(r.value(c.edit), c.to) << c.edit << " " << c.from;
  }
}

TEST(DayNight, NothingIsWrittenWhileTheLinkIsBusy) {
  ToolRig r;
  // The link is busy before any gesture, so every control below finds it in use.
  r.link().setBusyFlag(1);
  r.session().toolSubMode = 2;
  r.rig.forget();
  r.get<tk::RadioGroup>("ColorCheck").userSelect(0);
  r.get<tk::UpDown>("NtoDUpDown").userUp();
  r.get<tk::Edit>("IrRedUp").userEditText("0111");
  EXPECT_TRUE(r.rig.take().empty());
  // No write went out, so toolSubMode keeps the 2 set above, unlike after a sent write.
  EXPECT_EQ(r.session().toolSubMode, 2);
}
