/*
 * Builds one form holding a control of every kind scripts read, on a virtual clock. It checks
 * controlValue, controlProperty and unreachableReason against tables of expected text. Each row
 * names a control; a missing value or property is std::nullopt, and a reachable control has an
 * empty reason. The reachability test builds a fresh window per row, so one row's change cannot
 * leak into the next.
 */
#include "automation/control_values.h"

#include <gtest/gtest.h>

#include "toolkit/control.h"
#include "toolkit/virtual_clock.h"

using velnor::automation::controlProperty;
using velnor::automation::controlValue;
using velnor::automation::unreachableReason;

namespace {

// One window with a control of every kind scripts read.
struct Window {
  // Declared before form because form's initializer takes &clock, and members are built in
  // declaration order.
  tk::VirtualClock clock;
  tk::Form form{"Form9", "Window", 100, 100, &clock};
  Window() {
    auto& g = form.add<tk::GroupBox>("Group", "Settings");
    g.add<tk::RadioGroup>("Radio", "Mode", std::vector<std::string>{"a", "b", "c"}, 1, 1);
    g.add<tk::RadioButton>("RadioBtn", "On", true);
    g.add<tk::CheckBox>("Check", "Enable", true);
    g.add<tk::TrackBar>("Bar", -5, 5, 2);
    auto& edit = g.add<tk::Edit>("Edit", "12");
    // The up-down is tied to the edit, and the table expects Spin to read the edit's "12" rather
    // than a position of its own.
    g.add<tk::UpDown>("Spin", 0, 99, 0, &edit);
    g.add<tk::ProgressBar>("Progress", 0, 50).setPosition(20);
    // Nothing is selected, so the table expects this combo to read "-1".
    g.add<tk::ComboBox>("Combo", std::vector<std::string>{"x", "y"});
    g.add<tk::Memo>("Memo").setLines({"one", "two"});
    g.add<tk::Label>("Label", "Level");
    g.add<tk::Button>("Button", "Go");
    g.add<tk::SpinButton>("Arrows");
    auto& panel = form.add<tk::Panel>("Panel", "Bottom");
    auto& tabs = panel.add<tk::TabControl>("Tabs");
    tabs.addPage("P1", "One").add<tk::Button>("OnOne", "1");
    tabs.addPage("P2", "Two").add<tk::Button>("OnTwo", "2");
    tabs.addPage("P3", "Three").setTabVisible(false);
    // Three panels, so properties "0" to "2" exist; panel 1 carries text and panel 0 reads as
    // empty.
    form.add<tk::StatusBar>("Status", std::vector<int>{10, 10, 10}).setPanel(1, "8100 0000 0000 7F");
    // Started here, so the table expects the timer's enabled property to read "1".
    form.add<tk::Timer>("Ticker", 100).start();
    form.add<tk::MenuItem>("Menu", "Option");
    form.show();
  }
  // Looks a control up by name and dereferences the result, so every row must name a control the
  // window holds.
  const tk::Control& operator[](const char* n) { return *form.find(n); }
};

}  // namespace

TEST(ControlValues, ValueOfEachKind) {
  Window w;
  struct Row {
    const char* name;
    std::optional<std::string> value;
  };
  // Controls with text read as that text. A memo joins its lines with '\n'. A tab control reads as
  // its active page's caption. The status bar, timer and spin button have no value.
  const Row rows[] = {
      {"Radio", "1"},      {"RadioBtn", "1"},     {"Check", "1"},         {"Bar", "2"},        {"Edit", "12"},
      {"Spin", "12"},      {"Progress", "20"},    {"Combo", "-1"},        {"Memo", "one\ntwo"}, {"Label", "Level"},
      {"Button", "Go"},    {"Group", "Settings"}, {"Panel", "Bottom"},    {"Tabs", "One"},     {"Form9", "Window"},
      {"Menu", "Option"},  {"Status", std::nullopt}, {"Ticker", std::nullopt}, {"Arrows", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(controlValue(w[r.name]), r.value) << r.name;
}

TEST(ControlValues, PropertiesAndTheKindsThatHaveThem) {
  Window w;
  // Done before the rows, so the Label row sees a disabled label.
  w.form.get<tk::Label>("Label").setEnabled(false);
  struct Row {
    const char* name;
    const char* property;
    std::optional<std::string> value;
  };
  const Row rows[] = {
      {"Label", "enabled", "0"},
      {"Button", "enabled", "1"},
      {"Button", "visible", "1"},
      {"Ticker", "enabled", "1"},  // a timer is enabled while it runs
      {"Ticker", "visible", "0"},
      {"Form9", "visible", "1"},
      {"P3", "visible", "0"},  // a page whose tab is hidden
      {"P1", "caption", "One"},
      {"Form9", "caption", "Window"},
      {"Check", "caption", "Enable"},
      {"Radio", "caption", "Mode"},
      {"Edit", "caption", std::nullopt},
      {"Bar", "caption", std::nullopt},
      {"Tabs", "tabs", "One,Two"},
      {"Panel", "tabs", std::nullopt},
      {"Bar", "min", "-5"},
      {"Bar", "max", "5"},
      {"Spin", "max", "99"},
      {"Progress", "max", "50"},
      {"Edit", "max", std::nullopt},
      {"Edit", "invalid", "0"},  // an edit without a check is never marked
      {"Label", "invalid", std::nullopt},
      {"Status", "0", ""},
      {"Status", "1", "8100 0000 0000 7F"},
      {"Status", "3", std::nullopt},
      {"Status", "01", std::nullopt},
      {"Label", "0", std::nullopt},
      {"Button", "Enabled", std::nullopt},
      {"Button", "cursor", std::nullopt},
  };
  // Lookups are exact: "01" is not panel 1 and "Enabled" is not "enabled". A property a kind lacks
  // gives nullopt rather than an empty string.
  for (const Row& r : rows) EXPECT_EQ(controlProperty(w[r.name], r.property), r.value) << r.name << "." << r.property;
}

TEST(ControlValues, WhyAControlCannotBeReached) {
  struct Row {
    const char* name;
    std::function<void(Window&)> change;
    std::string reason;
  };
  // Each row changes one thing. A hidden or disabled ancestor is named in the reason. A control on
  // a tab page is reachable only while its page is active and its tab shown.
  const std::vector<Row> rows = {
      {"Button", [](Window&) {}, ""},
      {"OnOne", [](Window&) {}, ""},
      {"Button", [](Window& w) { w.form.get<tk::Button>("Button").setVisible(false); }, "Button is hidden"},
      {"Button", [](Window& w) { w.form.get<tk::Button>("Button").setEnabled(false); }, "Button is disabled"},
      {"Button", [](Window& w) { w.form.get<tk::GroupBox>("Group").hide(); }, "Button is inside Group, which is hidden"},
      {"Button", [](Window& w) { w.form.get<tk::GroupBox>("Group").setEnabled(false); },
       "Button is inside Group, which is disabled"},
      {"OnTwo", [](Window&) {}, "OnTwo is on the page \"Two\", which is not the active page"},
      {"OnOne", [](Window& w) { w.form.get<tk::TabPage>("P1").setTabVisible(false); },
       "OnOne is on the page \"One\", whose tab is not shown"},
      {"Button", [](Window& w) { w.form.hideForm(); }, "Button is on Form9, which is not shown"},
      {"Form9", [](Window& w) { w.form.hideForm(); }, "Form9 is not shown"},
  };
  for (const Row& r : rows) {
    Window w;
    r.change(w);
    EXPECT_EQ(unreachableReason(w[r.name]), r.reason) << r.reason;
  }
}
