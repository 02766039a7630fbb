// The "Tool" page's reply handler: its 39-read chain on entry, the rows that end it or start
// the lens adjust steps, and the decoding of the register answers.
#include <gtest/gtest.h>

#include "tool_support.h"

using namespace tool_testing;

namespace {

// The frames entering the page should send, in order: nine fixed reads, then the defect-table
// reads.
Frames pageChain() {
  Frames f = {frame(0x83, 0x06), frame(0x94, 0x34), frame(0x94, 0x38),
              frame(0x90, 0x01, 0x09), frame(0x90, 0x02, 0x1B), frame(0x90, 0x01, 0x18),
              frame(0x90, 0x02, 0x1C), frame(0x90, 0x02, 0x21), frame(0x90, 0x02, 0x1A)};
  // Reads the defect table one word at a time from 0xC0 through 0xDD, which is thirty frames; with
  // the nine fixed reads that makes the 39 the test expects.
  for (int a = 0xC0; a <= 0xDD; ++a) f.push_back(frame(0x9D, 0x00, static_cast<uint8_t>(a)));
  return f;
}

}  // namespace

TEST(ToolPage, EnteringThePageReadsAllOfItInOrderAndShowsTheCamerasValues) {
  ToolRig r(false);
  auto& mem = r.rig.cam.mem;
  mem.dsp[0x34] = 0x07F4;
  mem.dsp[0x38] = 0x1AF0;
  mem.eeprom1[0x109] = 0x01A5;
  mem.eeprom1[0x21B] = 0x0033;
  mem.eeprom1[0x118] = 0x0144;
  mem.eeprom1[0x21C] = 0x0011;
  mem.eeprom1[0x221] = 0x0701;
  mem.eeprom1[0x21A] = 0x2205;
  // Starts from a non-zero sub-mode so the test can show that entering the page resets it to 0 and
  // that the bias answer is then taken into the page.
  r.session().toolSubMode = 5;
  r.rig.page("Tool");

  EXPECT_EQ(r.rig.take(), pageChain());
  EXPECT_EQ(pageChain().size(), 39u);
  EXPECT_EQ(r.session().toolSubMode, 0);
  EXPECT_EQ(r.link().busy(), 0);
  // After the last defect word, 0xDD, the table address has moved one past the end, and the chain
  // stops there.
  EXPECT_EQ(r.module<velnor::DefectAuto>().tableAddress, 0xDE);
  EXPECT_EQ(r.module<velnor::WhiteClip>().whiteClipHigh, 0x07);
  EXPECT_EQ(r.session().nightColour[0], 0x07);
  EXPECT_EQ(r.session().nightColour[1], 0x22);
  const std::pair<const char*, const char*> expected[] = {
      {"IAdata", "80"},        {"WCLIPBar", "13"},     {"WCLIP", "F4"},         {"burst_level_hi", "1A"},
      {"burst_level_lo", "F0"}, {"IrRedUp", "01A5"},  {"IrRedLow", "0033"},    {"IrBlueUp", "0144"},
      {"IrBlueLow", "0011"},   {"ColorCheck", "1"},    {"IrRedUp.enabled", "1"}, {"NtoDUpDown", "5"},
      {"NtoDEd", "5"},
  };
  for (auto& [name, value] : expected) EXPECT_EQ(r.value(name), value) << name;
  // Nothing the decoders wrote went back to the camera, and no write is waiting to go.
  EXPECT_FALSE(r.get<tk::Timer>("WCLIPTimer").running());
  EXPECT_FALSE(r.get<tk::Timer>("BurstTimer").running());
  // Three seconds of virtual time pass with nothing sent, so filling the fields from the answers
  // did not start any pending write.
  EXPECT_TRUE(r.wait(3000).empty());
}

TEST(ToolPage, AnErrorReplyEndsTheChainWhereItIs) {
  ToolRig r(false);
  // The first entry fills the fields, so the check at the end can tell that the second, broken
  // entry changed nothing.
  r.rig.page("Tool");  // the fields now hold the camera's values
  r.rig.cam.mem.eeprom1[0x21B] = 0x0123;
  r.rig.cam.mem.eeprom1[0x118] = 0x0042;
  r.rig.page("EASY");
  r.rig.forget();
  r.rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  r.rig.cam.inject(camsim::Fault::ErrorReply);  // the answer to the bias read
  r.rig.page("Tool");
  // Only the first read of the chain went out; the error answer to it sent nothing further and
  // left the link free.
  EXPECT_EQ(r.rig.take(), Frames{frame(0x83, 0x06)});
  EXPECT_EQ(r.link().busy(), 0);
  // The field keeps its earlier value, not the 0x0123 put into the camera since, because the chain
  // stopped before word 0x21B was read.
  EXPECT_EQ(r.value("IrRedLow"), "00C0");
}

// The bias belongs to the page only in sub-mode 0; the chain goes on either way.
TEST(ToolPage, BiasReplyDuringALensAdjustRunLeavesTheBiasButContinuesTheChain) {
  ToolRig r;
  r.get<tk::Edit>("IAdata").setText("12");
  r.session().toolSubMode = 1;
  // In sub-mode 1 the answer's 0x55 is dropped and IAdata keeps "12". The next read still goes
  // out, and the sub-mode falls back to 0.
  EXPECT_EQ(r.handle({0x83, 0x06, 0x55, 0, 0}), Frames{frame(0x94, 0x34)});
  EXPECT_EQ(r.value("IAdata"), "12");
  EXPECT_EQ(r.session().toolSubMode, 0);

  // Now in sub-mode 0, the same answer sets IAdata to "55".
  EXPECT_EQ(r.handle({0x83, 0x06, 0x55, 0, 0}), Frames{frame(0x94, 0x34)});
  EXPECT_EQ(r.value("IAdata"), "55");
}

TEST(ToolPage, RowsThatEndTheChainOrTakeTheNextStep) {
  struct Case {
    const char* what;
    std::array<uint8_t, 5> reply;
    Frames next;
  } cases[] = {
      {"auto focus off starts the adjust run", {0x83, 0x86, 0x00, 0, 0}, {frame(0x83, 0xA1)}},
      {"adjust step 2 is followed by step 3", {0x83, 0xA2, 0x02, 0, 0}, {frame(0x83, 0xA3)}},
      {"adjust step 3 ends the run", {0x83, 0xA3, 0x03, 0, 0}, {}},
      {"bias write", {0x83, 0xA4, 0x10, 0, 0}, {}},
      {"another register", {0x94, 0x50, 0x12, 0x34, 0}, {}},
      {"threshold write", {0x93, 0x01, 0x09, 0x01, 0x23}, {}},
      {"EEPROM word outside the page", {0x90, 0x03, 0xFF, 0x01, 0x00}, {}},
      {"another class", {0x85, 0x10, 0, 0, 0}, {}},
      {"error reply", {0xE3, 0x06, 0x00, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    ToolRig r;
    EXPECT_EQ(r.handle(c.reply), c.next) << c.what;
    // The link stays busy exactly when the row sent a follow-up frame; rows that end the chain
    // free it.
    EXPECT_EQ(r.link().busy(), c.next.empty() ? 0 : 1) << c.what;
  }
}

TEST(ToolPage, TheDefectTableReadsStopAfterTheLastWord) {
  ToolRig r;
  auto& defects = r.module<velnor::DefectAuto>();
  defects.tableAddress = 0xD0;
  // A word before the last one leads straight to the read of the next address.
  EXPECT_EQ(r.handle({0x9D, 0x00, 0xD0, 0x00, 0x12}), Frames{frame(0x9D, 0x00, 0xD1)});
  defects.tableAddress = 0xDD;
  EXPECT_TRUE(r.handle({0x9D, 0x00, 0xDD, 0x00, 0x12}).empty());
  EXPECT_EQ(defects.tableAddress, 0xDE);
}

// The camera answers a register write with what the register now holds.
TEST(ToolPage, RegisterAnswersShowTheWhiteClipOrTheBurstLevels) {
  struct Case {
    std::array<uint8_t, 5> reply;
    const char* bar;
    const char* clip;
  } clips[] = {
      {{0x97, 0x34, 0x05, 0xFE, 0}, "15", "FC"}, {{0x97, 0x34, 0x05, 0x80, 0}, "0", "C0"},
      {{0x96, 0x34, 0x05, 0xFF, 0}, "16", "FF"}, {{0x94, 0x34, 0x05, 0xC0, 0}, "0", "C0"},
      {{0x97, 0x34, 0x05, 0xC7, 0}, "1", "C4"},
  };
  for (const Case& c : clips) {
    ToolRig r;
    Frames sent = r.handle(c.reply);
    // A 0x94 answer is the chain's own register read and may send the next read. Only answers of
    // the other classes must send nothing.
    if (c.reply[0] != 0x94) {
      EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(r.value("WCLIPBar"), c.bar) << int(c.reply[3]);
    EXPECT_EQ(r.value("WCLIP"), c.clip) << int(c.reply[3]);
    // Every case carries 0x05 in R2, and it always lands in the high byte. Only R3 differs, and it
    // alone drives the bar and the clip text.
    EXPECT_EQ(r.module<velnor::WhiteClip>().whiteClipHigh, 0x05);
    EXPECT_FALSE(r.get<tk::Timer>("WCLIPTimer").running());
  }
  ToolRig r;
  // The 0x38 register's two data bytes show as the high and low burst levels. Nothing is sent and
  // no timer starts.
  EXPECT_TRUE(r.handle({0x97, 0x38, 0x3C, 0x0D, 0}).empty());
  EXPECT_EQ(r.value("burst_level_hi"), "3C");
  EXPECT_EQ(r.value("burst_level_lo"), "0D");
  EXPECT_FALSE(r.get<tk::Timer>("BurstTimer").running());
}
