/*
 * Checks what each access level of the main window shows: which tabs appear and which one is
 * active, the level's item in the "FormType" choice, which groups are hidden or disabled, and
 * where the window opens and what its caption says. Each case builds its own rig at the level it
 * tests, so no level's window is reused for another.
 */
#include <gtest/gtest.h>

#include "support/rig.h"

using testing_rig::Rig;
using velnor::Level;

TEST(Levels, TabsShownPerLevel) {
  struct Case {
    Level level;
    const char* tabs;
    const char* active;
  } cases[] = {
      {Level::User, "EASY,EASY2,RM", "EASY"},
      {Level::All, "EASY,EASY2,ALC,BLC,Col,Fac,Len,Mot,Pos,Oth,Kiz,DSP,EEP,Tool,RM,MDP,Wadj", "EASY"},
      {Level::Factory, "Fac", "Fac"},
      {Level::Tool, "Tool", "Tool"},
      {Level::Debug, "EASY,EASY2,ALC,BLC,Col,Fac,Len,Mot,Pos,Oth,Kiz,DSP,EEP,Tool,RM,RAM,MDP,AFT,Wadj", "EASY"},
  };
  for (const Case& c : cases) {
    Rig rig(c.level);
    EXPECT_EQ(rig.mw->PageControl1->shownCaptions(), c.tabs);
    EXPECT_EQ(rig.mw->PageControl1->valueText(), c.active);
    // The item index must equal the Level's integer value, so the items of "FormType" follow the
    // order of the Level enum.
    EXPECT_EQ(rig.get<tk::RadioGroup>("FormType").itemIndex(), static_cast<int>(c.level));
    // The group "IR" is hidden at every level.
    EXPECT_FALSE(rig.get<tk::GroupBox>("GroupBox22").visible());
    EXPECT_FALSE(rig.get<tk::GroupBox>("GroupBox22").enabled());
  }
}

TEST(Levels, GroupsHiddenPerLevel) {
  Rig user(Level::User);
  for (const char* g : {"GroupBox62", "GroupBox63", "GroupBox64", "GroupBox24", "GroupBox9", "GroupBox23",
                        "GroupBox49", "GroupBox40", "GroupBox36", "GroupBox37", "GroupBox53"}) {
    auto& c = user.get<tk::Control>(g);
    // Passes only when the group is both hidden and disabled.
    EXPECT_FALSE(c.visible() || c.enabled()) << g;
  }
  Rig all(Level::All);
  EXPECT_TRUE(all.get<tk::GroupBox>("GroupBox62").visible());
  Rig tool(Level::Tool);
  for (const char* g : {"GroupBox45", "GroupBox46", "GroupBox41", "GroupBox18", "GroupBox19", "GroupBox40"}) {
    EXPECT_FALSE(tool.get<tk::Control>(g).visible()) << g;
  }
  Rig factory(Level::Factory);
  EXPECT_TRUE(factory.get<tk::GroupBox>("GroupBox45").visible());
  EXPECT_FALSE(factory.get<tk::GroupBox>("GroupBox63").visible());
}

TEST(Levels, WindowOpensTopLeftWithPortInCaption) {
  Rig rig(Level::User);
  EXPECT_EQ(rig.mw->form.left, 0);
  EXPECT_EQ(rig.mw->form.top, 0);
  EXPECT_EQ(rig.mw->form.caption(), "VELNOR Com1");
  EXPECT_EQ(velnor::levelFromName("factory"), Level::Factory);
  // Level names are matched case by case: "factory" is found, "Factory" gives no value.
  EXPECT_FALSE(velnor::levelFromName("Factory").has_value());
}
