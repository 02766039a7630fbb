// The colour decoders on replies put straight into the transfer buffer: the enabling by white
// balance mode, clamping, the detection and threshold edits, and the chain's unmatched replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

const char* const kEnablingOrder[] = {"WBAutoLv", "ATWBar", "WBOPLv", "AWBBar", "WBOPB", "AWB", "WBInLv", "WBOutLv"};

struct ModeCase {
  uint8_t mode;
  const char* color;     // item of the four-item group
  const char* wbSelect;  // item of the home page's two-item group
  const char* enabling;  // per control of kEnablingOrder: '1', '0', or '=' for left as it was
};

TEST(ColourDecode, ModeSelectsItemsAndEnablesItsControls) {
  const ModeCase cases[] = {
      {0, "0", "0", "11000000"},
      {1, "1", "1", "00111100"},
      {2, "2", "1", "0=0=0=10"},
      {3, "3", "1", "0=0=0=01"},
      {4, "3", "1", "========"},  // past the last mode: the last item, no enabling change
      {0xFF, "3", "1", "========"},
  };
  for (const ModeCase& c : cases) {
    for (bool before : {true, false}) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + (before ? " from enabled" : " from disabled"));
      OptionsRig r;
      for (const char* name : kEnablingOrder) r.rig.mw->form.find(name)->setEnabled(before);
      EXPECT_TRUE(r.decode([&] { r.colour().ColorSet(); }, 0x82, 0x00, c.mode, 0x01).empty());
      EXPECT_EQ(r.value("Color"), c.color);
      EXPECT_EQ(r.value("wb_select"), c.wbSelect);
      EXPECT_EQ(r.value("ATWMode"), "1");
      for (size_t i = 0; i < std::size(kEnablingOrder); ++i) {
        const char want = c.enabling[i] == '=' ? (before ? '1' : '0') : c.enabling[i];
        EXPECT_EQ(r.value(std::string(kEnablingOrder[i]) + ".enabled"), std::string(1, want)) << kEnablingOrder[i];
      }
    }
  }
}

TEST(ColourDecode, LevelsAndGainsBeyondTheRangeShowTheLast) {
  OptionsRig r;
  EXPECT_TRUE(r.decode([&] { r.colour().ColorATWLvSet(); }, 0x82, 0x01, 0x0C, 0x09, 0x02).empty());
  EXPECT_EQ(r.value("WBAutoLv"), "8");
  EXPECT_EQ(r.value("ATWBar"), "8");
  EXPECT_EQ(r.value("WBInLv"), "8");
  EXPECT_EQ(r.value("WBOutLv"), "2");
  EXPECT_TRUE(r.decode([&] { r.colour().ColorGainSet(); }, 0x82, 0x03, 0x03, 0xFF).empty());
  EXPECT_EQ(r.value("RYGain"), "3");
  EXPECT_EQ(r.value("Rgain"), "3");
  EXPECT_EQ(r.value("BYGain"), "8");
  EXPECT_EQ(r.value("BGain"), "8");
  EXPECT_TRUE(r.decode([&] { r.colour().ColorAWBLvSet(); }, 0x82, 0x02, 0x00).empty());
  EXPECT_EQ(r.value("WBOPLv"), "0");
  EXPECT_EQ(r.value("AWBBar"), "0");
}

TEST(ColourDecode, DetectionValuesFillTheirEditsAndTheFirstAlsoTheChroma) {
  OptionsRig r;
  auto& c = r.colour();
  EXPECT_TRUE(r.decode([&] { c.ColorIRSet(); }, 0x82, 0x10, 0x12, 0x34, 0x5A).empty());
  EXPECT_EQ(r.value("R_DET"), "1234");
  EXPECT_EQ(r.value("RA_CHROMA"), "005A");
  r.decode([&] { c.ColorIRSet(); }, 0x82, 0x16, 0xAB, 0xCD, 0x77);
  EXPECT_EQ(r.value("B_PER_Y"), "ABCD");
  EXPECT_EQ(r.value("RA_CHROMA"), "005A") << "only the first detection read carries the chroma";
  r.decode([&] { c.ColorIRSet(); }, 0x82, 0x17, 0x99, 0x99, 0x99);
  r.decode([&] { c.ColorIRSet(); }, 0x82, 0x0F, 0x99, 0x99, 0x99);
  for (const char* e : {"R_DET", "G_DET", "B_DET", "Y_DET", "IR_RPBY", "IR_RMBY", "B_PER_Y", "RA_CHROMA"}) {
    EXPECT_EQ(r.value(e).find("99"), std::string::npos) << e;
  }
}

TEST(ColourDecode, ThresholdRepliesAreChosenByTheirWholeAddress) {
  OptionsRig r;
  auto& c = r.colour();
  EXPECT_TRUE(r.decode([&] { c.ColorIREEPSet(); }, 0x91, 0x00, 0xE3, 0xBE, 0xEF).empty());
  EXPECT_EQ(r.value("IR_MAX_RMBY"), "BEEF");
  r.decode([&] { c.ColorIREEPSet(); }, 0x91, 0x01, 0xE3, 0x11, 0x11);
  r.decode([&] { c.ColorIREEPSet(); }, 0x91, 0x00, 0xE6, 0x11, 0x11);
  EXPECT_EQ(r.value("IR_MAX_RMBY"), "BEEF");
  EXPECT_EQ(r.value("IR_MAX_B_PER_Y"), "");
}

// The detection edits only show values: a person cannot type into them, and whatever is put
// there sends nothing.
TEST(ColourDecode, DetectionEditsAreDisplaysThatNeverWrite) {
  OptionsRig r;
  r.rig.connect();
  r.rig.forget();
  for (const char* e : {"R_DET", "G_DET", "B_DET", "Y_DET", "IR_RPBY", "IR_RMBY", "B_PER_Y", "RA_CHROMA"}) {
    auto& edit = r.get<tk::Edit>(e);
    EXPECT_TRUE(edit.readOnly()) << e;
    EXPECT_FALSE(edit.userType('1')) << e;
    edit.setText("1234");
  }
  r.rig.settle();
  EXPECT_TRUE(r.rig.take().empty());
}

struct ChainReply {
  uint8_t r0, r1, r2;
  std::vector<Frame> next;
};

// What the page's reply handler sends after each kind of reply, the link idle afterwards.
TEST(ColourDecode, ChainRowsAndTheRepliesThatEndIt) {
  const ChainReply cases[] = {
      {0x82, 0x03, 0x04, {frame(0x82, 0x10)}},
      {0x82, 0x12, 0x00, {frame(0x91, 0x00, 0xE2)}},
      {0x91, 0x00, 0xE5, {frame(0x82, 0x16)}},
      {0x91, 0x01, 0xE0, {frame(0x82, 0x11)}},  // threshold rows go by the address byte R2 alone
      {0x82, 0x16, 0x00, {}},                   // "Repeat" not ticked: the end
      {0x91, 0x00, 0xE6, {}},                   // not a threshold address
      {0x82, 0x80, 0x01, {}},                   // a mode write: decoded, nothing further
      {0x82, 0x81, 0x01, {}},
      {0x93, 0x00, 0xE0, {}},                   // a threshold write
      {0xA2, 0x00, 0x00, {}},                   // an error reply
  };
  for (const ChainReply& c : cases) {
    SCOPED_TRACE(std::to_string(c.r0) + " " + std::to_string(c.r1) + " " + std::to_string(c.r2));
    OptionsRig r;
    r.rig.connect();
    r.reply(c.r0, c.r1, c.r2);
    r.colour().Trans_end_Color();
    EXPECT_EQ(r.rig.take(), c.next);
    EXPECT_EQ(r.link().busy(), c.next.empty() ? 0 : 1);
  }
}

}  // namespace
