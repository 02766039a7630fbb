#include <gtest/gtest.h>

#include "toolkit/control.h"
#include "toolkit/virtual_clock.h"

namespace {
struct Counted {
  tk::VirtualClock clock;
  tk::Form form{"F", "F", 100, 100, &clock};
  int events = 0;
  void count() { ++events; }
};
}  // namespace

// Setting a value from code raises the same event as a person, only when the value changes.
TEST(Toolkit, EventRuleForEveryValueKind) {
  Counted t;
  auto& rg = t.form.add<tk::RadioGroup>("rg", "RG", std::vector<std::string>{"a", "b", "c"});
  rg.onClick = [&] { t.count(); };
  rg.setItemIndex(1);
  rg.setItemIndex(1);
  EXPECT_EQ(t.events, 1);
  rg.setItemIndex(7);  // beyond the last item: the last item
  EXPECT_EQ(rg.itemIndex(), 2);
  EXPECT_EQ(t.events, 2);

  auto& cb = t.form.add<tk::CheckBox>("cb", "CB");
  cb.onClick = [&] { t.count(); };
  cb.setChecked(false);
  cb.setChecked(true);
  cb.userClick();
  EXPECT_EQ(t.events, 4);

  auto& tb = t.form.add<tk::TrackBar>("tb", 0, 31);
  tb.onChange = [&] { t.count(); };
  tb.setPosition(40);  // clamped
  EXPECT_EQ(tb.position(), 31);
  tb.setPosition(99);
  EXPECT_EQ(t.events, 5);

  auto& ed = t.form.add<tk::Edit>("ed", "", 2);
  int edits = 0;
  ed.onChange = [&] { ++edits; };
  auto& ud = t.form.add<tk::UpDown>("ud", 0, 255, 0, &ed);
  int clicks = 0;
  ud.onClick = [&](bool) { ++clicks; };
  ud.setPosition(5);  // rewrites the buddy (its change), never the up-down's click
  EXPECT_EQ(ed.text(), "5");
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(clicks, 0);
  ud.userUp();
  EXPECT_EQ(ed.text(), "6");
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ed.userType('1'));
  EXPECT_FALSE(ed.userType('2'));  // full at its maximum length
  EXPECT_EQ(ud.position(), 61);
}

TEST(Toolkit, EditTypingAndUpDownWrap) {
  Counted t;
  auto& ed = t.form.add<tk::Edit>("ed", "", 4);
  std::vector<std::string> seen;
  ed.onChange = [&] { seen.push_back(ed.text()); };
  for (char c : std::string("03ffX")) ed.userType(c);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "03", "03f", "03ff"}));
  ed.setReadOnly(true);
  EXPECT_FALSE(ed.userClear());

  auto& buddy = t.form.add<tk::Edit>("b", "");
  auto& ud = t.form.add<tk::UpDown>("ud", 1, 239, 239, &buddy);
  ud.wrap = true;
  ud.userUp();
  EXPECT_EQ(ud.position(), 1);
  ud.userDown();
  EXPECT_EQ(ud.position(), 239);
  buddy.userEditText("17");  // the position follows a number typed into the buddy
  EXPECT_EQ(ud.position(), 17);
  buddy.userEditText("x");
  EXPECT_EQ(ud.position(), 239);
  ud.setRange(1, 100);  // a narrower range moves the position and the buddy shows it
  EXPECT_EQ(ud.position(), 100);
  EXPECT_EQ(buddy.text(), "100");
}

TEST(Toolkit, ComboFromCodeIsSilentTabsAndReachability) {
  Counted t;
  auto& combo = t.form.add<tk::ComboBox>("c", std::vector<std::string>{"x", "y"});
  combo.onChange = [&] { t.count(); };
  combo.setItemIndex(1);
  EXPECT_EQ(t.events, 0);
  combo.userSelect(0);
  EXPECT_EQ(t.events, 1);

  auto& tabs = t.form.add<tk::TabControl>("tabs");
  auto& p0 = tabs.addPage("P0", "A");
  auto& p1 = tabs.addPage("P1", "B");
  auto& btn = p1.add<tk::Button>("btn", "Go");
  t.form.show();
  EXPECT_FALSE(btn.reachable());  // on a page that is not active
  int changes = 0;
  tabs.onChange = [&] { ++changes; };
  EXPECT_TRUE(tabs.userSelect(1));
  EXPECT_TRUE(btn.reachable());
  tabs.setActiveIndex(0);  // from code: no change event
  EXPECT_EQ(changes, 1);
  p0.setTabVisible(false);  // hiding the active tab moves to the next shown one
  EXPECT_EQ(tabs.activeIndex(), 1);
  EXPECT_FALSE(tabs.userSelect(0));
  p1.setEnabled(false);
  EXPECT_FALSE(btn.reachable());
}

TEST(Toolkit, TimersRunOnTheVirtualClock) {
  Counted t;
  auto& timer = t.form.add<tk::Timer>("T", 1000);
  timer.onTimer = [&] {
    t.count();
    if (t.events == 3) timer.stop();
  };
  timer.start();
  t.clock.advance(999);
  EXPECT_EQ(t.events, 0);
  t.clock.advance(10000);
  EXPECT_EQ(t.events, 3);
  timer.start();
  timer.start();  // a restart counts from now, once
  t.clock.advance(1000);
  EXPECT_EQ(t.events, 4);
}

#include <regex>

#include "toolkit/paths.h"

TEST(Toolkit, OfferedFileNamesKeepOnlyLettersDigitsAndDashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"EEPROM 1", "EEPROM_1_"}, {"DSP (send)", "DSP_send_"}, {"line monitor", "line_monitor_"}, {"", ""}};
  for (auto [what, stem] : cases) {
    std::string name = tk::datedFileName(what, "dat");
    EXPECT_TRUE(std::regex_match(name, std::regex(std::string(stem) + R"(\d{4}-\d\d-\d\d\.dat)"))) << name;
  }
}
