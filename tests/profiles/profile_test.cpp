// Camera profiles: saved from one simulated camera, applied to another through the pages as a
// person works them, and refused whole when a line is wrong.
#include <gtest/gtest.h>

#include <set>

#include "automation/idle.h"
#include "profiles/profile_file.h"
#include "profiles/profile_session.h"
#include "profiles/profile_settings.h"
#include "support/rig.h"

using testing_rig::Rig;
using namespace velnor::profiles;

namespace {

struct Camera {
  Rig rig{velnor::Level::All};
  // Silences the camera after this many waits (-1: never).
  int silentAfter = -1;
  ProfileSession session{*rig.mw,
                         [this](int64_t ms) {
                           if (silentAfter == 0) rig.cam.silent = true;
                           if (silentAfter > 0) --silentAfter;
                           for (int64_t t = 0; t < ms; ++t) {
                             rig.clock.runDue();
                             if (velnor::automation::busyReason(*rig.mw).empty() && !rig.clock.hasWorkDueNow()) return true;
                             rig.clock.advance(1);
                           }
                           return false;
                         },
                         [this] { rig.clock.runDue(); }};
  Camera() { rig.connect(); }
  Profile read() {
    auto r = session.read();
    EXPECT_TRUE(r.profile) << r.error;
    return r.profile ? *r.profile : Profile{};
  }
};

// A person's changes on several pages of camera A: title, exposure mode and level, a BLC cell,
// a motion cell, a colour gain, a picture option.
void changeSettings(Rig& rig) {
  rig.page("EASY");
  rig.get<tk::TrackBar>("AGCBar").userSlide(5);
  rig.settle();
  auto& title = rig.get<tk::Edit>("CName");
  title.userClear();
  for (char c : std::string("GATE 2")) title.userType(c);
  title.userEnter();
  rig.settle(5000);
  rig.page("ALC");
  rig.get<tk::RadioGroup>("ALC").userSelect(1);
  rig.settle();
  rig.get<tk::RadioGroup>("ALCFixLv").userSelect(3);
  rig.settle();
  rig.page("BLC");
  rig.get<tk::RadioGroup>("BLC").userSelect(1);
  rig.settle();
  rig.get<tk::CheckBox>("BLCCheck07").userClick();
  rig.settle();
  rig.page("Col");
  rig.get<tk::RadioGroup>("RYGain").userSelect(2);
  rig.settle();
  rig.page("Oth");
  rig.get<tk::RadioGroup>("Gamma").userSelect(1);
  rig.settle();
}

}  // namespace

// Save from A, apply to B, compare B with the profile: no differences, and B's memories (its
// calibration) word for word as before; no memory or register word was written.
TEST(Profile, SavedFromOneCameraAppliedToAnotherLeavesItsCalibrationAlone) {
  Camera a, b;
  changeSettings(a.rig);
  const Profile fromA = a.read();
  ASSERT_GT(fromA.entries.size(), 100u);

  // Through the text, as a file would carry it.
  Profile file = fromA;
  file.header = a.session.header("test", "2026-12-13 12:00");
  const std::string text = formatProfile(file);
  EXPECT_NE(text.find("\nEASY/CName = \"GATE 2"), std::string::npos) << text;
  EXPECT_NE(text.find("\nALC/ALC = 1\n"), std::string::npos);
  const ParsedProfile parsed = parseProfile(text, b.rig.mw->form);
  ASSERT_TRUE(parsed.profile) << parsed.error;
  EXPECT_EQ(parsed.profile->entries.size(), fromA.entries.size());

  for (size_t i = 0; i < b.rig.cam.mem.eeprom1.size(); ++i) b.rig.cam.mem.eeprom1[i] = static_cast<uint16_t>(0xC000 + i);
  const camsim::Memories calibration = b.rig.cam.mem;
  const auto differBefore = differences(*parsed.profile, b.read());
  std::string listed;
  for (const Difference& d : differBefore) listed += " " + d.control + "=" + d.wanted + "(" + d.camera + ")";
  ASSERT_GE(differBefore.size(), 8u) << listed;

  b.rig.forget();
  const ApplyReport report = b.session.apply(*parsed.profile);
  EXPECT_TRUE(report.ok()) << report.error;
  // What B's state greyed out (the BLC cells while BLC was off) became reachable once its mode
  // was applied, and already held the profile's values.
  EXPECT_GE(report.written(), 8);
  EXPECT_LE(report.written(), static_cast<int>(differBefore.size()));
  for (const ApplyRow& r : report.rows) {
    EXPECT_TRUE(r.outcome == ApplyRow::Unchanged || r.outcome == ApplyRow::Verified) << r.control << " " << outcomeText(r.outcome);
  }
  // Reads of registers run in the pages' chains; nothing writes a memory, a register or the
  // defect table.
  const std::set<uint8_t> writes = {0x92, 0x93, 0x96, 0x97, 0x98, 0x9A, 0x9C, 0x9E};
  for (const camsim::Frame& f : b.rig.take()) EXPECT_FALSE(writes.count(f[0])) << "a memory or register write";
  EXPECT_TRUE(differences(*parsed.profile, b.read()).empty());
  EXPECT_EQ(b.rig.cam.mem.eeprom1, calibration.eeprom1);
  EXPECT_EQ(b.rig.cam.mem.eeprom2, calibration.eeprom2);
  EXPECT_EQ(b.rig.cam.mem.dspEeprom, calibration.dspEeprom);
}

// A camera that stops answering half-way: the report says what was written and what was not,
// and nothing is called verified that was not read back.
TEST(Profile, ACameraThatStopsAnsweringIsReportedSettingBySetting) {
  Camera a, b;
  changeSettings(a.rig);
  const Profile fromA = a.read();
  b.silentAfter = 6;
  const ApplyReport report = b.session.apply(fromA);
  EXPECT_FALSE(report.ok());
  EXPECT_NE(report.error.find("stopped answering"), std::string::npos) << report.error;
  int notWritten = 0;
  for (const ApplyRow& r : report.rows) {
    EXPECT_NE(r.outcome, ApplyRow::Verified) << r.control;
    notWritten += r.outcome == ApplyRow::NotWritten;
  }
  EXPECT_GT(notWritten, 0);
}

// Any fault refuses the whole profile, naming its line.
TEST(Profile, ABadLineRefusesTheWholeProfile) {
  Rig rig(velnor::Level::All);
  const tk::Form& form = rig.mw->form;
  const std::string good = "# a profile\nEASY/SENSBar = 3\n";
  struct Case {
    std::string line, says;
  };
  const Case cases[] = {
      {"EASY/AGCBar = 9", "line 3: AGCBar: 9 is outside 0..8"},
      {"EASY/AGCBar 3", "line 3: not a setting"},
      {"EASY/NoSuchControl = 1", "line 3: \"NoSuchControl\" is not a setting"},
      {"Fac/FAES = 1", "line 3: \"Fac\" holds calibration"},
      {"EASY/ALC = 1", "line 3: \"ALC\" is on the page \"ALC\", not \"EASY\""},
      {"EASY/SENSBar = 4", "line 3: \"SENSBar\" is set twice"},
      {"BLC/BLCCheck01 = 2", "line 3: BLCCheck01: a check box takes 1 or 0"},
      {"ALC/ALC = FIX", "line 3: ALC: \"FIX\" is not a number"},
      {"EASY/CName = \"GATE_2\"", "line 3: CName: the camera cannot take"},
      {"EASY/CName = \"unterminated", "line 3: no closing quote"},
      {"EASY/CName = \"123456789012345678901\"", "longer than the 20 characters"},
      {"EASY/CName = GATE 2", "line 3: a value with blanks"},
  };
  for (const Case& c : cases) {
    const ParsedProfile p = parseProfile(good + c.line + "\n", form);
    EXPECT_FALSE(p.profile) << c.line;
    EXPECT_NE(p.error.find(c.says), std::string::npos) << c.line << " -> " << p.error;
  }
  const ParsedProfile ok = parseProfile(good + "EASY/CName = \"Say \\\"hi\\\"\"\n", form);
  ASSERT_TRUE(ok.profile) << ok.error;
  // The title is held padded to its twenty characters, as the camera holds it.
  EXPECT_EQ(ok.profile->entries.back().value, "Say \"hi\"            ");
  EXPECT_EQ(ok.profile->header, std::vector<std::string>{"a profile"});
}

// Every control the settings table names exists, on its page, and no page of calibration or raw
// access is among the settings pages.
TEST(Profile, TheSettingsTableNamesControlsOnTheirPages) {
  Rig rig(velnor::Level::All);
  for (const SettingsPage& page : settingsPages()) {
    for (const std::string& cal : calibrationPages()) EXPECT_NE(cal, page.caption);
    const int index = rig.mw->PageControl1->indexOfCaption(page.caption);
    ASSERT_GE(index, 0) << page.caption;
    const tk::Control* sheet = rig.mw->PageControl1->pages()[static_cast<size_t>(index)];
    for (const std::string& name : page.controls) {
      const tk::Control* c = rig.mw->form.find(name);
      ASSERT_NE(c, nullptr) << name;
      bool on = false;
      for (const tk::Control* p = c; p; p = p->parent()) on = on || p == sheet;
      EXPECT_TRUE(on) << name << " is not on " << page.caption;
    }
  }
}
