// The "ALC" page: its read chain with the iris monitor against the simulated camera, the
// re-reads after its writes, the rows that end the chain, the register edits' entry rule and
// the monitor loop while "Repeat" is ticked.
#include <gtest/gtest.h>

#include "exposure_support.h"

using picture_rig::ExposureRig;
using picture_rig::Frame;
using testing_rig::frame;

namespace {

// One pass of the monitor: 18 transactions.
std::vector<Frame> monitorPass() {
  // Frame order of one pass: 0x70, 0x71, six 0x72 reads with index 0..5, 0x73, then nine 0x94
  // register reads. That makes eighteen in all, the count the Repeat test cycles over.
  std::vector<Frame> f = {frame(0x81, 0x70), frame(0x81, 0x71)};
  for (uint8_t i = 0; i < 6; ++i) f.push_back(frame(0x81, 0x72, i));
  f.push_back(frame(0x81, 0x73));
  for (uint8_t reg : {0x03, 0xEC, 0xED, 0xF5, 0xE3, 0xEE, 0xF7, 0xF8, 0xFB}) f.push_back(frame(0x94, reg));
  return f;
}

// Takes a by value so the result is built on that copy and returned without touching the caller's
// vector.
std::vector<Frame> join(std::vector<Frame> a, const std::vector<Frame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Connected with the ALC page open and its read traffic dropped, so each act() returns only what
// its gesture sends.
struct AlcRig : ExposureRig {
  AlcRig() {
    rig.connect();
    rig.page("ALC");
    rig.forget();
  }
  tk::Edit& edit(const char* name) { return rig.get<tk::Edit>(name); }
};

}  // namespace

TEST(AlcPage, ChainReadsTheTriplesThenTheMonitorIntoAllEditsAndSendsNothingElse) {
  ExposureRig r;
  // The camera values are set before connect, so the page's first read chain reports them.
  r.cam->alcMode = 1;
  r.cam->alcFix = 6;
  r.cam->aesMode = 1;
  r.cam->aesFix = 7;
  r.cam->lightQuantity = {0x0001, 0x0020, 0x0300, 0x4000, 0xABCD, 0xFFFF};
  // Three of the nine monitor registers are given values; E3 and EC are left unset and show 0000.
  r.rig.cam.mem.dsp[0x03] = 0x0102;
  r.rig.cam.mem.dsp[0xF5] = 0x1234;
  r.rig.cam.mem.dsp[0xFB] = 0xBEEF;
  r.rig.connect();
  r.rig.forget();
  r.rig.page("ALC");
  // Opening the page sends 0x10 and 0x20, then one full monitor pass, and nothing else.
  EXPECT_EQ(r.rig.take(), join({frame(0x81, 0x10), frame(0x81, 0x20)}, monitorPass()));
  EXPECT_EQ(r.link().busy(), 0);
  const std::pair<const char*, const char*> expected[] = {
      {"ALC", "1"},      {"ALCFixLv", "6"},  {"ALCFixLv.enabled", "1"}, {"ALCAutoLv.enabled", "0"},
      {"AES", "1"},      {"AESFixLv", "7"},  {"AESFixLv.enabled", "1"}, {"Ialc", "5A"},
      {"Iaes", "0123"},  {"Istatus", "10"},  {"Icpcmax", "0200"},       {"IK0", "0001"},
      {"IK1", "0020"},   {"IK2", "0300"},    {"IK3", "4000"},           {"IK4", "ABCD"},
      {"IK5", "FFFF"},   {"IKN", "0222"},    {"Iduty", "33"},           {"I03", "0102"},
      {"IF5", "1234"},   {"IFB", "BEEF"},    {"IE3", "0000"},           {"IEC", "0000"},
  };
  // Values are compared as control text; ".enabled" names read the enabled state as "1" or "0".
  for (auto& [name, value] : expected) EXPECT_EQ(r.value(name), value) << name;
}

TEST(AlcPage, WritesReReadTheRestOfThePage) {
  AlcRig r;
  // A level write is followed by the 0x20 read and a monitor pass. The AES mode write below also
  // re-reads 0x10 first, and the cpc stop write re-reads nothing.
  EXPECT_EQ(r.act([&] { r.rig.get<tk::RadioGroup>("ALCAutoLv").userSelect(2); }),
            join({frame(0x81, 0x91, 0x02), frame(0x81, 0x20)}, monitorPass()));
  EXPECT_EQ(r.act([&] { r.rig.get<tk::RadioGroup>("AES").userSelect(1); }),
            join({frame(0x81, 0xA0, 0x01), frame(0x81, 0x10), frame(0x81, 0x20)}, monitorPass()));
  // AES mode 1 leaves AESFixLv enabled after the re-read.
  EXPECT_EQ(r.value("AESFixLv.enabled"), "1");
  EXPECT_EQ(r.act([&] { r.rig.get<tk::CheckBox>("Icpcstop").userClick(); }), std::vector<Frame>{frame(0x81, 0xF0, 0x01)});
}

TEST(AlcPage, RowsThatContinueOrEndTheChainAndTheEditsTheyWrite) {
  struct Case {
    const char* what;
    std::array<uint8_t, 5> reply;
    std::vector<Frame> next;
    const char* mark;    // the text the reply's value shows as
    const char* writes;  // the only edit showing it afterwards, or none
  };
  // Each reply's value bytes show as four hex digits, e.g. 0x51 0x61 as "5161", and the check
  // looks for that text in the group's edits. Index 4 reads index 5, index 5 moves on to 0x73, and
  // index 7 is outside 0..5 so it ends the chain without writing an edit. Register 0xFB, the last
  // of the nine, ends the chain while Repeat is unticked, and register 0x10, not among them, ends
  // it unwritten.
  const Case cases[] = {
      {"light index 4", {0x81, 0x72, 0x04, 0x51, 0x61}, {frame(0x81, 0x72, 0x05)}, "5161", "IK4"},
      {"light index 5", {0x81, 0x72, 0x05, 0x52, 0x62}, {frame(0x81, 0x73)}, "5262", "IK5"},
      {"light index 7", {0x81, 0x72, 0x07, 0x53, 0x63}, {}, "5363", nullptr},
      {"last register without Repeat", {0x94, 0xFB, 0x54, 0x64, 0x00}, {}, "5464", "IFB"},
      {"register outside the table", {0x94, 0x10, 0x55, 0x65, 0x00}, {}, "5565", nullptr},
      {"register write", {0x96, 0xF5, 0x56, 0x66, 0x00}, {}, "5666", nullptr},
      {"cpc stop", {0x81, 0xF0, 0x01, 0x57, 0x67}, {}, "5767", nullptr},
      {"error reply", {0xA1, 0x70, 0x58, 0x68, 0x00}, {}, "6800", nullptr},
  };
  AlcRig r;
  std::vector<tk::Edit*> iris;
  // Collects the edits of GroupBox81 in child order; the count below pins them at 21.
  for (tk::Control* c : r.rig.get<tk::GroupBox>("GroupBox81").children()) {
    if (c->kind() == tk::Kind::Edit) iris.push_back(static_cast<tk::Edit*>(c));
  }
  ASSERT_EQ(iris.size(), 21u);
  for (const Case& c : cases) {
    // handle() puts the reply in the buffer, runs the page's reply handler and returns what it
    // sent.
    EXPECT_EQ(r.handle([&] { r.alc().Trans_end_ALC(); }, c.reply), c.next) << c.what;
    // The link stays busy only when a further read went out.
    EXPECT_EQ(r.link().busy(), c.next.empty() ? 0 : 1) << c.what;
    std::vector<std::string> showing;
    for (tk::Edit* e : iris) {
      if (e->text() == c.mark) showing.push_back(e->name());
    }
    EXPECT_EQ(showing, c.writes ? std::vector<std::string>{c.writes} : std::vector<std::string>{}) << c.what;
    // Settles between cases so a read started by one row is answered before the next.
    r.rig.settle();
  }
}

TEST(AlcPage, RegisterEditWritesOnceOnTheFourthHexDigitAndNeverForATypingSlip) {
  AlcRig r;
  tk::Edit& f5 = r.edit("IF5");
  // Clearing the register edit sends nothing.
  EXPECT_TRUE(r.act([&] { f5.userClear(); }).empty());
  EXPECT_TRUE(r.act([&] { f5.userType('1'); f5.userType('2'); }).empty());
  // The fourth hex digit sends the register write 0x96 0xF5 with the two bytes of the typed word.
  EXPECT_EQ(r.act([&] { f5.userType('3'); f5.userType('4'); }), std::vector<Frame>{frame(0x96, 0xF5, 0x12, 0x34)});
  EXPECT_EQ(r.rig.cam.mem.dsp[0xF5], 0x1234);
  EXPECT_TRUE(r.act([&] { f5.userType('5'); }).empty());  // full
  f5.userClear();
  // "12G4" has four characters but G is not a hex digit, so nothing is written and the register
  // keeps 0x1234.
  EXPECT_TRUE(r.act([&] { for (char ch : std::string("12G4")) f5.userType(ch); }).empty());
  EXPECT_EQ(r.rig.cam.mem.dsp[0xF5], 0x1234);
}

TEST(AlcPage, RepeatLoopsTheMonitorUntilUntickedThenFinishesThePass) {
  AlcRig r;
  r.rig.port.wireTime = true;  // each transaction takes line time, so the loop can be watched
  auto& repeat = r.rig.get<tk::CheckBox>("IRepeat");
  EXPECT_TRUE(r.act([&] { repeat.userClick(); }).empty());  // ticking alone starts nothing

  // IGET starts the monitor, which keeps going while Repeat is ticked.
  r.rig.get<tk::Button>("IGET").userClick();
  r.rig.clock.advance(500);
  auto running = r.rig.take();
  // More than three passes arrive within 500 ms, each frame matching the pass at the same position
  // modulo 18.
  ASSERT_GT(running.size(), 3 * monitorPass().size());
  for (size_t i = 0; i < running.size(); ++i) EXPECT_EQ(running[i], monitorPass()[i % 18]) << i;
  // The link is never free for a person meanwhile: this write is dropped, and once the loop
  // ends the page is read again, so the control shows the camera's level.
  auto& autoLv = r.rig.get<tk::RadioGroup>("ALCAutoLv");
  const int cameraLevel = autoLv.itemIndex();
  // Selects the other item, which would be a write if the link were free.
  autoLv.userSelect(cameraLevel == 1 ? 0 : 1);

  // Unticking stops the loop once the current pass is finished.
  repeat.userClick();
  r.rig.settle();
  auto rest = r.rig.take();
  EXPECT_EQ(r.link().busy(), 0);
  // The pass under way runs to its end.
  const size_t finish = (18 - running.size() % 18) % 18;
  ASSERT_GE(rest.size(), finish);
  for (size_t i = 0; i < finish; ++i) EXPECT_EQ(rest[i], monitorPass()[(running.size() + i) % 18]) << i;
  // Gives time for the page read that follows the loop; the level control then shows the camera's
  // value again, since the dropped write never reached it.
  r.rig.clock.advance(1000);
  r.rig.settle();
  EXPECT_EQ(autoLv.itemIndex(), cameraLevel);
  r.rig.take();
  // Another second with nothing sent shows that neither the monitor nor the page read repeats.
  r.rig.clock.advance(1000);
  EXPECT_TRUE(r.rig.take().empty()) << "the loop or the page read went on";
}
