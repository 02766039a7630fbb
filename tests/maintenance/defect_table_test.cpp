// The "Kiz" page: its read chain, the detector read with the slot write it ends in, the arrow
// moves at the picture's edges, selecting a slot, the flag boxes and the cursor, and the
// writes that are refused.
#include <gtest/gtest.h>

#include "defect_support.h"

using namespace defect_testing;

namespace {

// Slot A at (0x003, 0x045) in use, slot C with F only, slot B with F and R.
struct KizRig : DefectRig {
  explicit KizRig(uint16_t aH = 0x003, uint16_t aV = 0x0445) {
    auto& eep = rig.cam.mem.dspEeprom;
    eep[0xC0] = aH;
    eep[0xC1] = aV;
    eep[0xC3] = 0x1A05;
    eep[0xC4] = 0x0210;
    eep[0xC5] = 0x0820;
    show("Kiz");
  }
  std::vector<Frame> slotWrite(uint8_t index, uint16_t h, uint16_t flagsAndV) {
    return {frame(0x9A, 0x81, index, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h & 0xFF)),
            frame(0x9A, 0x82, index, static_cast<uint8_t>(flagsAndV >> 8), static_cast<uint8_t>(flagsAndV & 0xFF))};
  }
};

}  // namespace

TEST(DefectTable, EnteringThePageReadsTheSwitchThenTheTableAndLoadsSlotA) {
  DefectRig r;
  r.cam->correction = 1;
  r.rig.cam.mem.dspEeprom[0xC0] = 0x0003;
  r.rig.cam.mem.dspEeprom[0xC1] = 0x0445;
  r.rig.cam.mem.dspEeprom[0xC3] = 0x1A05;
  r.rig.forget();
  r.rig.page("Kiz");
  EXPECT_EQ(r.rig.take(), then({frame(0x9A, 0x00)}, tableReads()));
  const std::pair<const char*, const char*> shown[] = {
      {"KizuSet", "1"},  {"KIZU_SEL", "0"}, {"AH", "0003"},    {"AV", "0045"},     {"AON", "1"},
      {"BV", "0005"},    {"BON", "0"},      {"BF", "1"},       {"BR", "1"},        {"Kizu_x", "0003"},
      {"Kizu_y", "0045"}, {"Kizu_def", "1"}, {"Kizu_ctr", "0"}, {"Kizu_rev", "0"}, {"OH", "0000"}};
  for (auto& [name, value] : shown) EXPECT_EQ(r.value(name), value) << name;
  EXPECT_FALSE(r.link().busy());

  EXPECT_EQ(r.act([&] { r.get<tk::RadioGroup>("KizuSet").userSelect(0); }),
            std::vector<Frame>{frame(0x9A, 0x80, 0x00)});
  EXPECT_EQ(r.cam->correction, 0);
  EXPECT_EQ(r.act([&] { r.click("KizuEEP_Read"); }), tableReads());
}

// The detector's candidate goes into the chosen slot, which is written as a used defect with
// its field flags cleared.
TEST(DefectTable, KizuReadStoresTheCandidateInTheChosenSlot) {
  KizRig r;
  r.get<tk::RadioGroup>("KIZU_SEL").userSelect(1);  // B: F and R ticked
  r.cam->defects = {{0x2A0, 0x0F1, 0x2A1, 0x0F0, 0x0300, 0x02F0, true}};
  std::vector<Frame> reads;
  for (uint8_t i = 1; i <= 6; ++i) reads.push_back(frame(0x9A, i));
  EXPECT_EQ(r.act([&] { r.click("KizuRead2"); }), then(reads, r.slotWrite(1, 0x2A0, 0x04F1)));
  const std::pair<const char*, const char*> shown[] = {
      {"kin_x1", "02A0"}, {"kin_y1", "00F1"}, {"kin_p1", "0300"}, {"kin_x2", "02A1"}, {"kin_y2", "00F0"},
      {"kin_p2", "02F0"}, {"Kizu_x", "02A0"}, {"Kizu_y", "00F1"}, {"BH", "02A0"},     {"BV", "00F1"},
      {"BON", "1"},       {"BF", "0"},        {"BR", "0"},        {"Kizu_def", "1"},  {"Kizu_rev", "0"},
      {"Kizu_ctr", "0"},  {"KizuRead2.enabled", "1"}};
  for (auto& [name, value] : shown) EXPECT_EQ(r.value(name), value) << name;
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC2], 0x02A0);
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC3], 0x04F1);
}

// An error part-way leaves "Kizu Read" usable, not disabled for good.
TEST(DefectTable, ErrorDuringKizuReadEndsItAndFreesTheButton) {
  KizRig r;
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  EXPECT_EQ(r.act([&] { r.click("KizuRead2"); }), std::vector<Frame>{frame(0x9A, 0x01)});
  EXPECT_EQ(r.value("KizuRead2.enabled"), "1");
  EXPECT_EQ(r.value("Kizu_x"), "0003");
  EXPECT_FALSE(r.link().busy());
}

TEST(DefectTable, ArrowsStopAtThePictureEdgesAndWriteTheSlot) {
  struct Case {
    const char* what;
    uint16_t aH, aV;
    int step;
    const char* button;
    const char* edit;
    const char* shows;
    std::vector<Frame> sent;
  };
  KizRig sample;
  const Case cases[] = {
      {"left past 0", 0x003, 0x0445, 5, "KIZU_LEFT", "Kizu_x", "0000", sample.slotWrite(0, 0x000, 0x0445)},
      {"left by the step", 0x003, 0x0445, 2, "KIZU_LEFT", "Kizu_x", "0001", sample.slotWrite(0, 0x001, 0x0445)},
      {"right past 1022", 0x3FC, 0x0445, 5, "KIZU_RIGHT", "Kizu_x", "03FF", sample.slotWrite(0, 0x3FF, 0x0445)},
      {"right by the step", 0x3F0, 0x0445, 5, "KIZU_RIGHT", "Kizu_x", "03F5", sample.slotWrite(0, 0x3F5, 0x0445)},
      // A change of Y writes V only; at the edge nothing changes and the whole slot is written.
      {"up past 0", 0x003, 0x0403, 5, "KIZU_UP", "Kizu_y", "0000", {frame(0x9A, 0x82, 0x00, 0x04, 0x00)}},
      {"down at 511", 0x003, 0x05FF, 1, "KIZU_DOWN", "Kizu_y", "01FF", sample.slotWrite(0, 0x003, 0x05FF)},
      {"down past 510", 0x003, 0x05FC, 3, "KIZU_DOWN", "Kizu_y", "01FF", {frame(0x9A, 0x82, 0x00, 0x05, 0xFF)}},
  };
  for (const Case& c : cases) {
    KizRig r(c.aH, c.aV);
    r.get<tk::UpDown>("KIZU_STEP_UpDown").setPosition(c.step);
    EXPECT_EQ(r.act([&] { r.click(c.button); }), c.sent) << c.what;
    EXPECT_EQ(r.value(c.edit), c.shows) << c.what;
    EXPECT_EQ(r.value(std::string(c.edit) == "Kizu_x" ? "AH" : "AV"), c.shows) << c.what;
  }
  // The step wraps at both ends.
  auto& step = sample.get<tk::UpDown>("KIZU_STEP_UpDown");
  step.userDown();
  EXPECT_EQ(sample.value("KIZU_STEP"), "99");
  step.userUp();
  EXPECT_EQ(sample.value("KIZU_STEP"), "1");
}

TEST(DefectTable, SelectingASlotLoadsItWithoutWritingAndMovesTheCursor) {
  KizRig r;
  EXPECT_TRUE(r.act([&] { r.get<tk::RadioGroup>("KIZU_SEL").userSelect(2); }).empty());
  EXPECT_EQ(r.value("Kizu_x") + r.value("Kizu_y"), "02100020");
  EXPECT_EQ(r.value("Kizu_def") + r.value("Kizu_ctr") + r.value("Kizu_rev"), "010");

  EXPECT_EQ(r.act([&] { r.click("Kizu_cur"); }), std::vector<Frame>{frame(0x9A, 0x83, 0x03)});
  EXPECT_EQ(r.act([&] { r.get<tk::RadioGroup>("KIZU_SEL").userSelect(0); }), std::vector<Frame>{frame(0x9A, 0x83, 0x01)});
  EXPECT_EQ(r.value("Kizu_def") + r.value("Kizu_ctr") + r.value("Kizu_rev"), "100");
  EXPECT_EQ(r.cam->cursor, 1);
  EXPECT_EQ(r.act([&] { r.click("Kizu_cur"); }), std::vector<Frame>{frame(0x9A, 0x83, 0x00)});
}

TEST(DefectTable, FlagBoxesSetTheSlotsFlagsAndWriteIt) {
  KizRig r;
  EXPECT_EQ(r.act([&] { r.click("Kizu_rev"); }), r.slotWrite(0, 0x003, 0x1445));
  EXPECT_EQ(r.act([&] { r.click("Kizu_ctr"); }), r.slotWrite(0, 0x003, 0x1C45));
  EXPECT_EQ(r.act([&] { r.click("Kizu_def"); }), r.slotWrite(0, 0x003, 0x1845));
  EXPECT_EQ(r.value("AON") + r.value("AF") + r.value("AR"), "011");
  EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC1], 0x1845);

  // While a command is outstanding the box still follows; the next write carries it.
  r.link().setBusyFlag(1);
  r.click("Kizu_def");
  r.link().setBusyFlag(0);
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.value("AON"), "1");
  EXPECT_EQ(r.act([&] { r.click("KIZU_RIGHT"); }), r.slotWrite(0, 0x004, 0x1C45));
}

// A slot whose texts are not four hex digits is not written: the H write that starts a slot
// write, and the V write of a move up or down, are refused when either half would not parse.
TEST(DefectTable, SlotTextsThatDoNotParseAreNotWritten) {
  struct Case {
    const char* what;
    const char* h;
    const char* v;
    const char* button;
  };
  const Case cases[] = {
      {"short H", "12", "0045", "Kizu_def"},
      {"bad H", "00G3", "0045", "Kizu_rev"},
      {"bad V on a whole-slot write", "0003", "0X45", "Kizu_ctr"},
      {"short H on a move up", "12", "0045", "KIZU_UP"},
      {"bad H on a move down", "0G03", "0045", "KIZU_DOWN"},
  };
  for (const Case& c : cases) {
    KizRig r;
    r.get<tk::RadioGroup>("KIZU_SEL").userSelect(1);
    for (auto [edit, text] : {std::pair{"AH", c.h}, std::pair{"AV", c.v}}) {
      r.get<tk::Edit>(edit).userClear();
      for (const char* p = text; *p; ++p) r.get<tk::Edit>(edit).userType(*p);
    }
    r.get<tk::RadioGroup>("KIZU_SEL").userSelect(0);
    EXPECT_TRUE(r.act([&] { r.click(c.button); }).empty()) << c.what;
    EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC0], 0x0003) << c.what;
    EXPECT_EQ(r.rig.cam.mem.dspEeprom[0xC1], 0x0445) << c.what;
  }
}
