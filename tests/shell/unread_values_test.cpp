// Controls that show a camera setting look unread from a new connection until a reply writes
// them: a page's read chain leaves unread only what the camera gives on demand.
#include <gtest/gtest.h>

#include <map>

#include "support/rig.h"

using testing_rig::Rig;

namespace {

// The shown controls of the active page that are still unread, by name, space-separated.
std::string unreadOnPage(Rig& rig) {
  std::string out;
  for (auto& c : rig.mw->form.all()) {
    if (c->unread() && c->shownOnScreen()) out += (out.empty() ? "" : " ") + c->name();
  }
  return out;
}

std::string numbered(const std::string& prefix, const std::vector<std::string>& rows, int columns) {
  std::string out;
  for (const auto& r : rows) {
    for (int k = 1; k <= columns; ++k) out += (out.empty() ? "" : " ") + prefix + std::string(1, static_cast<char>('a' + k - 1)) + r;
  }
  return out;
}

}  // namespace

TEST(UnreadValues, APageReadLeavesUnreadOnlyWhatTheCameraGivesOnDemand) {
  std::string cells = numbered("mot_", {"1", "2", "3", "4", "5", "6"}, 8);
  std::string mok;
  for (int k = 1; k <= 48; ++k) mok += std::string(k == 1 ? "" : " ") + "Mok" + (k < 10 ? "0" : "") + std::to_string(k);
  // The motion figures, the register words and the white adjustment are read by their own buttons.
  const std::map<std::string, std::string> onDemand = {
      {"Mot", cells + " " + mok},
      {"Oth", "PhOFFSET"},
      {"EEP", "dze MG67 HS06 XH6C YC65 VN73 VN74 XA6D DH6F DH70 VR75 VR76 EEPData2 EEPData3 DSPData2"},
      {"Wadj", "Wadj_In_Red Wadj_In_Blue Wadj_Out_Red Wadj_Out_Blue"},
  };
  Rig rig(velnor::Level::All);
  rig.connect();
  auto& tabs = *rig.mw->PageControl1;
  for (auto* p : tabs.pages()) {
    if (!p->tabVisible()) continue;
    rig.page(p->caption());
    auto it = onDemand.find(p->caption());
    EXPECT_EQ(unreadOnPage(rig), it == onDemand.end() ? "" : it->second) << p->caption();
  }
}

// A new connection makes every setting unread again; a reply that repeats the start value makes
// it read all the same.
TEST(UnreadValues, ANewConnectionStartsUnreadAndAnEqualValueStillCounts) {
  Rig rig(velnor::Level::All);
  rig.connect();
  rig.page("ALC");
  const tk::Control* alc = rig.mw->PageControl1->activePage();
  const auto settingsOnAlc = [&] {
    std::vector<tk::Control*> out;
    for (auto& c : rig.mw->form.all()) {
      bool onAlc = false;
      for (const tk::Control* p = c->parent(); p; p = p->parent()) onAlc = onAlc || p == alc;
      const tk::Kind k = c->kind();
      const bool setting = k == tk::Kind::CheckBox || k == tk::Kind::RadioGroup || k == tk::Kind::TrackBar ||
                           k == tk::Kind::Edit || k == tk::Kind::ComboBox || k == tk::Kind::UpDown;
      if (onAlc && setting && c->cameraValue && c->shownOnScreen()) out.push_back(c.get());
    }
    return out;
  };
  ASSERT_FALSE(settingsOnAlc().empty());
  rig.mw->connection->Trans_Create(0);
  for (auto* c : settingsOnAlc()) EXPECT_TRUE(c->unread()) << c->name();
  rig.connect();
  for (auto* c : settingsOnAlc()) EXPECT_FALSE(c->unread()) << c->name();
}
