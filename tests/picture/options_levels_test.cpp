// The level rules hide some of these controls by name; others no level ever shows.
#include <gtest/gtest.h>

#include <string>

#include "support/rig.h"

namespace {

// Gives "missing" when the form has no control of that name, otherwise "shown" or "hidden", with
// ",disabled" appended only for a disabled control; a hidden control that stays enabled reads
// plain "hidden".
std::string state(testing_rig::Rig& r, const char* name) {
  tk::Control* c = r.mw->form.find(name);
  if (!c) return "missing";
  return std::string(c->visible() ? "shown" : "hidden") + (c->enabled() ? "" : ",disabled");
}

TEST(OptionsLevels, UserLevelHidesByNameAndSomeControlsAreNeverShown) {
  struct Case {
    const char* name;
    const char* user;
    const char* debug;
  };
  // The first six rows change with the level (ATWMode is hidden but left enabled at User), the
  // next six stay hidden and disabled at both levels, and PushSW is shown at both.
  const Case cases[] = {
      {"rec_chk_dpt", "hidden,disabled", "shown"}, {"rev_chk", "hidden,disabled", "shown"},
      {"eep_no_save", "hidden,disabled", "shown"}, {"hrev_disp", "hidden,disabled", "shown"},
      {"vrev_disp", "hidden,disabled", "shown"},   {"ATWMode", "hidden", "shown"},
      {"VERSW", "hidden,disabled", "hidden,disabled"}, {"GroupBox29", "hidden,disabled", "hidden,disabled"},
      {"chromaE", "hidden,disabled", "hidden,disabled"}, {"HGain", "hidden,disabled", "hidden,disabled"},
      {"VGain", "hidden,disabled", "hidden,disabled"},   {"GroupBox54", "hidden,disabled", "hidden,disabled"},
      {"PushSW", "shown", "shown"},
  };
  // Two separate rigs, one per level, are checked against the same names.
  testing_rig::Rig user(velnor::Level::User);
  testing_rig::Rig debug(velnor::Level::Debug);
  for (const Case& c : cases) {
    EXPECT_EQ(state(user, c.name), c.user) << c.name;
    EXPECT_EQ(state(debug, c.name), c.debug) << c.name;
  }
}

}  // namespace
