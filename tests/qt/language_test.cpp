// The port's message boxes and the file dialogs' filter speak the person's language: the
// design's Japanese in a Japanese locale, English in any other, or as --lang says.
#include <gtest/gtest.h>

#include "link/link.h"
#include "qt/language.h"
#include "support/rig.h"
#include "toolkit/dialogs.h"
#include "toolkit/language.h"

TEST(Language, JapaneseForAJapaneseLocaleEnglishForAnyOther) {
  EXPECT_EQ(velnor::qt::languageOf(QLocale(QLocale::Japanese, QLocale::Japan)), "ja");
  EXPECT_EQ(velnor::qt::languageOf(QLocale(QLocale::English, QLocale::UnitedStates)), "en");
  EXPECT_EQ(velnor::qt::languageOf(QLocale(QLocale::German, QLocale::Germany)), "en");
  EXPECT_EQ(velnor::qt::languageOf(QLocale::c()), "en");
  EXPECT_FALSE(velnor::qt::useLanguage("fr"));
}

TEST(Language, TheBoxesAndTheFilterInEitherLanguage) {
  struct Case {
    const char* lang;
    const char* openError;
    const char* notStarted;
    const char* filter;
  };
  const Case cases[] = {
      {"en", "Open error ErrorCode = 19", "Communication has not been started.", "Data (*.dat)|*.dat|All files|*.*"},
      {"ja", "オープンエラー ErrorCode = 19", "通信が開始されていない。", "データ(*.dat)|*.dat|すべてのファイル|*.*"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(velnor::qt::useLanguage(c.lang));
    EXPECT_EQ(tk::translated(velnor::kNotOpenText), c.notStarted) << c.lang;
    EXPECT_EQ(tk::translated(tk::FileDialogSpec{}.filter.c_str()), c.filter) << c.lang;
    EXPECT_EQ(tk::translated("Camera profile (*.vpr)|*.vpr|All files|*.*"), "Camera profile (*.vpr)|*.vpr|All files|*.*");
    // Through the link, as the person sees it: a port that cannot be opened.
    testing_rig::Rig rig;
    rig.port.failNextOpen = "No such device";
    rig.mw->connection->CancelPushClick();
    rig.clock.advance(1500);
    ASSERT_FALSE(rig.dialogs.shown.empty()) << c.lang;
    EXPECT_EQ(rig.dialogs.shown[0].text, c.openError);
    EXPECT_EQ(rig.dialogs.shown[0].detail.find("No such device") != std::string::npos, true) << rig.dialogs.shown[0].detail;
  }
  velnor::qt::useLanguage("ja");
}
