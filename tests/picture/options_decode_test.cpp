// The system option and mark decoders on replies put straight into the transfer buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/options_support.h"

using options_rig::OptionsRig;

namespace {

TEST(OptionsDecode, PresetReadAlwaysFallsBackToCancel) {
  OptionsRig r;
  // Preset is moved to item 1 beforehand. The preset read must still put it back to 0, set Default
  // and FPreset to 1 and clear InitialE.
  r.quietly([&] { r.get<tk::RadioGroup>("Preset").setItemIndex(1); });
  EXPECT_TRUE(r.decode([&] { r.options().OtherSet(); }, 0x86, 0x00, 0x01, 0x00).empty());
  EXPECT_EQ(r.value("Preset"), "0");
  EXPECT_EQ(r.value("Default"), "1");
  EXPECT_EQ(r.value("FPreset"), "1");
  EXPECT_EQ(r.value("InitialE"), "0");
}

// Expected texts for one mode byte. chroma is checked on Chroma and chromaE, dayNight on DayNight.
// The last two give FDayNight after the decode, when it started at item 1 and when it started at
// item 0.
struct DayNightCase {
  uint8_t mode;
  const char* chroma;
  const char* dayNight;
  const char* factory;  // FDayNight, starting from "EXT" and from "AUTO"
  const char* factoryFromAuto;
};

TEST(OptionsDecode, DayNightModeOnEveryPageAndTheFactoryPanelOnlyForAutoAndExt) {
  // Traced: Chroma takes the mode up to 2 and DayNight up to 3, so mode 9 gives 2 and 3. Only
  // modes 2 and 3 move FDayNight, to 0 and 1. Modes 0, 1 and 9 leave it where it started.
  const DayNightCase cases[] = {
      {0, "0", "0", "1", "0"}, {1, "1", "1", "1", "0"}, {2, "2", "2", "0", "0"},
      {3, "2", "3", "1", "1"}, {9, "2", "3", "1", "0"},
  };
  for (const DayNightCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    OptionsRig r;
    auto& s = r.options();
    r.quietly([&] { r.get<tk::RadioGroup>("FDayNight").setItemIndex(1); });
    EXPECT_TRUE(r.decode([&] { s.DayNightSet(); }, 0x86, 0x10, c.mode, 0x0B).empty());
    EXPECT_EQ(r.value("Chroma"), c.chroma);
    EXPECT_EQ(r.value("chromaE"), c.chroma);
    EXPECT_EQ(r.value("DayNight"), c.dayNight);
    EXPECT_EQ(r.value("FDayNight"), c.factory);
    // The level byte 0x0B is 11 and clamps to item 8.
    EXPECT_EQ(r.value("ChromaAutoLv"), "8");
    EXPECT_EQ(r.value("DayNightLv"), "8");
    r.quietly([&] { r.get<tk::RadioGroup>("FDayNight").setItemIndex(0); });
    r.decode([&] { s.DayNightSet(); }, 0x86, 0x10, c.mode, 0x00);
    EXPECT_EQ(r.value("FDayNight"), c.factoryFromAuto);
  }
}

TEST(OptionsDecode, PhaseBlockSignMaximumAndEnabling) {
  OptionsRig r;
  auto& s = r.options();
  // Bytes 0xFF 0x85 read as a signed 16-bit value give 65413 - 65536 = -123 for PhDisp. The
  // leading 0 turns phase off and disables both phase controls.
  EXPECT_TRUE(r.decode([&] { s.OtherSet3(); }, 0x86, 0x02, 0x00, 0xFF, 0x85).empty());
  EXPECT_EQ(r.value("PhDisp"), "-123");
  EXPECT_EQ(r.value("PhaseUD"), "624") << "a position past the maximum shows the maximum";
  EXPECT_EQ(r.value("PhaseUD.enabled"), "0");
  EXPECT_EQ(r.value("PhaseLevel.enabled"), "0");
  EXPECT_EQ(r.value("Phase"), "0");

  // A position read before the camera's larger maximum shows in full once the maximum comes.
  r.decode([&] { s.OtherSet3(); }, 0x86, 0x02, 0x01, 0x02, 0xBC);
  EXPECT_EQ(r.value("PhDisp"), "0700");
  EXPECT_EQ(r.value("PhaseUD"), "624");
  EXPECT_EQ(r.value("PhaseLevel.enabled"), "1");
  // 0x0384 is 900, so the new maximum lets PhaseUD show the full 700.
  EXPECT_TRUE(r.decode([&] { s.OtherSet4(); }, 0x86, 0x03, 0x03, 0x84).empty());
  EXPECT_EQ(r.get<tk::UpDown>("PhaseUD").max(), 900);
  EXPECT_EQ(r.value("PhaseUD"), "700");
  // A smaller maximum cuts the position shown.
  r.decode([&] { s.OtherSet4(); }, 0x86, 0x03, 0x01, 0x00);
  EXPECT_EQ(r.value("PhaseUD"), "256");
  EXPECT_EQ(r.value("PhaseLevel"), "256");
}

TEST(OptionsDecode, ReverseTicksForAnyValueAndItemsClamp) {
  OptionsRig r;
  auto& s = r.options();
  // The H reverse byte 2 is nonzero and ticks every H copy. The negative byte 5 clamps to item 1
  // on PosiNega.
  EXPECT_TRUE(r.decode([&] { s.OtherSet2(); }, 0x86, 0x01, 0x02, 0x00, 0x05).empty());
  EXPECT_EQ(r.value("HReverse"), "1");
  EXPECT_EQ(r.value("HRev"), "1");
  EXPECT_EQ(r.value("NSHRev"), "1");
  EXPECT_EQ(r.value("VReverse"), "0");
  EXPECT_EQ(r.value("PosiNega"), "1");
  // In the stored reverse reply, H byte 0 gives the "Not" caption and V byte 7 counts as set.
  r.decode([&] { s.ReverseSet(); }, 0x86, 0x0A, 0x00, 0x07);
  EXPECT_EQ(r.value("hrev_disp.caption"), "Not H-Reverse");
  EXPECT_EQ(r.value("vrev_disp.caption"), "V-Reverse");
}

TEST(OptionsDecode, GainsFreezeAndTheRest) {
  OptionsRig r;
  auto& s = r.options();
  // 0x0D is 13 and clamps to 12 on both H gain controls. The V gain of 5 fits and is shown as it
  // is.
  EXPECT_TRUE(r.decode([&] { s.APCSet(); }, 0x86, 0x08, 0x0D, 0x05).empty());
  EXPECT_EQ(r.value("HGain"), "12");
  EXPECT_EQ(r.value("HGainBar"), "12");
  EXPECT_EQ(r.value("VGain"), "5");
  EXPECT_EQ(r.value("VGainBar"), "5");
  // Bytes 1, 0, 1 land on FreezeE, FreezeMode and PushSW in that order.
  EXPECT_TRUE(r.decode([&] { s.FreezeSet(); }, 0x86, 0x09, 0x01, 0x00, 0x01).empty());
  EXPECT_EQ(r.value("FreezeE"), "1");
  EXPECT_EQ(r.value("FreezeMode"), "0");
  EXPECT_EQ(r.value("PushSW"), "1");
  EXPECT_TRUE(r.decode([&] { s.OtherSet5(); }, 0x86, 0x04, 0x01, 0x02, 0x01).empty());
  EXPECT_EQ(r.value("GammaE"), "1");
  EXPECT_EQ(r.value("langu_sel"), "2");
  EXPECT_EQ(r.value("RunMark"), "1");
  // rec_chk_dpt follows the middle 0 byte, while eep_no_save and rev_chk follow the outer 1 bytes.
  EXPECT_TRUE(r.decode([&] { s.OtherSet6(); }, 0x86, 0x11, 0x01, 0x00, 0x01).empty());
  EXPECT_EQ(r.value("eep_no_save"), "1");
  EXPECT_EQ(r.value("rec_chk_dpt"), "0");
  EXPECT_EQ(r.value("rev_chk"), "1");
  EXPECT_TRUE(r.decode([&] { s.BLUESet(); }, 0x86, 0x13, 0x01, 0x01).empty());
  EXPECT_EQ(r.value("BlueBack"), "1");
  EXPECT_EQ(r.value("ColorBar"), "1");
  EXPECT_TRUE(r.decode([&] { r.mark().MarkSet(); }, 0x8A, 0x00, 0x02).empty());
  EXPECT_EQ(r.value("Mark"), "1") << "2 or more shows \"ON\"";
}

}  // namespace
