/*
 * Maps each user level to the tab pages it shows and the named controls it hides, and applies that
 * mapping to the main form. ruleFor picks a level's rule from a fixed table, applyLevel sets each
 * tab's visibility by page index and then hides the listed controls, and declareLevelGroups
 * creates the named groups empty so that the rules find them. levelFromName turns the five
 * lower-case names into levels.
 */
#include "shell/levels.h"

#include <vector>

#include "toolkit/control.h"

namespace velnor {
namespace {

// Hide disables the control and then hides it; HideKeepEnabled only hides it, which the User level
// uses for ATWMode.
enum class How { Hide, HideKeepEnabled };

struct Hidden {
  const char* name;
  How how;
};

struct LevelRule {
  Level level;
  std::vector<int> shownPages;  // empty with allPages: every tab stays as designed
  // true leaves every tab as it is; false shows exactly the page indices in shownPages and hides
  // the rest.
  bool allPages;
  std::vector<Hidden> hidden;
};

// Every page index from 0 to 19 except 15, 16 and 18.
const std::vector<int> kAllButMaskRamAft = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 19};

const std::vector<Hidden> kFactoryHidden = {{"GroupBox40", How::Hide}, {"GroupBox53", How::Hide},
                                            {"GroupBox63", How::Hide}, {"GroupBox64", How::Hide},
                                            {"GroupBox9", How::Hide},  {"GroupBox23", How::Hide}};

// The Tool level hides the Factory level's six groups plus five groups of the tool page, eleven in
// all.
std::vector<Hidden> toolHidden() {
  auto h = kFactoryHidden;
  for (const char* g : {"GroupBox45", "GroupBox46", "GroupBox41", "GroupBox18", "GroupBox19"}) h.push_back({g, How::Hide});
  return h;
}

const LevelRule& ruleFor(Level level) {
  // Indexed by the enum's value, so the rows must stay in the order All, User, Factory, Tool,
  // Debug to match Level's values 0 to 4, and level must be one of those five.
  static const std::vector<LevelRule> rules = {
      {Level::All, kAllButMaskRamAft, false, {}},
      {Level::User,
       {0, 1, 14},
       false,
       {{"GroupBox62", How::Hide}, {"GroupBox63", How::Hide}, {"GroupBox64", How::Hide},
        {"GroupBox24", How::Hide}, {"GroupBox9", How::Hide},  {"GroupBox23", How::Hide},
        {"GroupBox49", How::Hide}, {"MaHRev", How::Hide},     {"MaVRev", How::Hide},
        {"GroupBox40", How::Hide}, {"GroupBox36", How::Hide}, {"GroupBox37", How::Hide},
        {"GroupBox53", How::Hide}, {"rec_chk_dpt", How::Hide}, {"rev_chk", How::Hide},
        {"eep_no_save", How::Hide}, {"hrev_disp", How::Hide}, {"vrev_disp", How::Hide},
        {"VERSW", How::Hide},      {"ATWMode", How::HideKeepEnabled}}},
      {Level::Factory, {5}, false, kFactoryHidden},
      {Level::Tool, {13}, false, toolHidden()},
      {Level::Debug, {}, true, {}},
  };
  return rules[static_cast<size_t>(level)];
}

struct GroupDecl {
  const char* page;
  const char* name;
  const char* caption;
};

// A group is created only when its page exists on the form; declareLevelGroups skips the groups of
// an absent page.
const GroupDecl kLevelGroups[] = {
    {"MotionSheet", "GroupBox24", "Motion Detect"}, {"MotionSheet", "GroupBox62", "Motion Data"},
    {"MotionSheet", "GroupBox63", "Motion Area 2"}, {"MotionSheet", "GroupBox64", "Motion Area 3"},
    {"MASKSheet", "GroupBox9", "Privacy MASK 2"},   {"MASKSheet", "GroupBox23", "Privacy MASK 3"},
    {"MASKSheet", "GroupBox49", "Digital P/T/Z"},   {"IRSheet", "GroupBox40", "IR TEST"},
    {"IRSheet", "GroupBox22", "IR"},                {"AGCSheet", "GroupBox53", ""},
    {"ToolSheet", "GroupBox45", "White Clip"},      {"ToolSheet", "GroupBox46", "Burst Level"},
    {"ToolSheet", "GroupBox41", "Day/Night Parameter"}, {"ToolSheet", "GroupBox18", "Kizu Auto"},
    {"ToolSheet", "GroupBox19", "Kizu Para"},
};

}  // namespace

std::optional<Level> levelFromName(const std::string& name) {
  static const std::pair<const char*, Level> names[] = {
      {"all", Level::All}, {"user", Level::User}, {"factory", Level::Factory}, {"tool", Level::Tool}, {"debug", Level::Debug}};
  // Exact, case-sensitive comparison, so "User" or any other name gives nullopt.
  for (auto& [n, l] : names) {
    if (name == n) return l;
  }
  return std::nullopt;
}

void declareLevelGroups(tk::Form& form1) {
  for (const GroupDecl& g : kLevelGroups) {
    if (auto* page = form1.findAs<tk::TabPage>(g.page)) tk::groupOn(*page, g.name, g.caption);
  }
}

void applyLevel(Level level, tk::Form& form1, tk::TabControl& pages) {
  const LevelRule& rule = ruleFor(level);
  if (!rule.allPages) {
    const auto& all = pages.pages();
    for (size_t i = 0; i < all.size(); ++i) {
      bool shown = false;
      // Linear search of shownPages; for User's {0, 1, 14}, index 1 is shown and index 2 hidden.
      for (int s : rule.shownPages) shown = shown || s == static_cast<int>(i);
      all[i]->setTabVisible(shown);
    }
  }
  for (const Hidden& h : rule.hidden) {
    // A control of a topic this build does not have is simply absent.
    tk::Control* c = form1.find(h.name);
    if (!c) continue;
    // A HideKeepEnabled control skips this and is only made invisible below.
    if (h.how == How::Hide) c->setEnabled(false);
    c->setVisible(false);
  }
  // Every level: the page "MASK" and the group "IR" are never shown.
  if (auto* mask = form1.findAs<tk::TabPage>("MASKSheet")) mask->setTabVisible(false);
  if (auto* ir = form1.find("GroupBox22")) ir->hide();
}

}  // namespace velnor
