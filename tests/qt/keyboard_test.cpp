// The main window from the keyboard (Esc for "Cancel", F10 and Alt for the menus), the tooltips
// that name each control's setting, and the chooser's address field.
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "qt/form_view.h"
#include "qt/simulated_view.h"
#include "qt/text.h"

namespace {

struct KeyRig : qt_testing::SimulatedView {
  KeyRig() : SimulatedView(velnor::Level::All) {
    settle(5000);
    window()->activateWindow();
    QApplication::processEvents();
  }
  QMainWindow* window() { return qobject_cast<QMainWindow*>(view->window(form1->form)); }
  // Leaves a command outstanding: the camera stops answering and a page is read.
  void hangTheLink() {
    cam.silent = true;
    form1->PageControl1->userSelect(form1->PageControl1->indexOfCaption("Col"));
    clock.advance(100);
    QApplication::processEvents();
  }
};

TEST(Keyboard, EscPressesCancelUnlessAMenuHasTheKeyboardAndF10OpensTheFirstMenu) {
  KeyRig r;
  ASSERT_TRUE(QTest::qWaitForWindowActive(r.window()));
  r.hangTheLink();
  ASSERT_NE(r.form1->link->busy(), 0);
  // With the main window's own keyboard, Esc is "Cancel".
  QTest::keyClick(r.window(), Qt::Key_Escape);
  EXPECT_EQ(r.form1->link->busy(), 0);

  // The search starts again and waits on the silent camera.
  r.clock.advance(1500);
  ASSERT_NE(r.form1->link->busy(), 0);
  // F10 opens the first menu; Esc then closes that menu and leaves the command waiting.
  QTest::keyClick(r.window(), Qt::Key_F10);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->menuAction(), r.window()->menuBar()->actions().value(0));
  QTest::keyClick(menu, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_NE(r.form1->link->busy(), 0);
}

TEST(Keyboard, MenusKeepTheirCaptionsAndOpenWithAltAndTheirLetter) {
  KeyRig r;
  ASSERT_TRUE(QTest::qWaitForWindowActive(r.window()));
  QMenuBar* bar = r.window()->menuBar();
  QStringList shown;
  for (QAction* top : bar->actions()) shown << velnor::qt::withoutAccessKey(top->text());
  EXPECT_EQ(shown, QStringList({"Camera", "Option"}));

  // In each menu, every item with a caption has a key of its own.
  std::vector<QList<QAction*>> menus = {bar->actions()};
  for (QAction* top : bar->actions()) menus.push_back(top->menu()->actions());
  for (const auto& actions : menus) {
    std::set<int> keys;
    for (QAction* a : actions) {
      if (a->text().isEmpty()) continue;
      const QKeySequence k = QKeySequence::mnemonic(a->text());
      ASSERT_FALSE(k.isEmpty()) << a->text().toStdString();
      EXPECT_TRUE(keys.insert(static_cast<int>(k[0].key())).second) << a->text().toStdString();
    }
  }

  // Alt and the key of "Option" opens it.
  QAction* option = bar->actions().value(1);
  QTest::keySequence(r.window(), QKeySequence::mnemonic(option->text()));
  EXPECT_EQ(QApplication::activePopupWidget(), option->menu());
  option->menu()->close();
}

TEST(Keyboard, AccessKeysLeaveTheCaptionsWordsAsTheyAre) {
  using velnor::qt::withAccessKey;
  using velnor::qt::withoutAccessKey;
  struct Case {
    std::string caption;
    QString taken;  // keys of the items before it
    QString marked;
  } cases[] = {
      {"Option", "", "&Option"},
      {"Line Monitor", "s", "&Line Monitor"},
      {"Resend Lost Words", "sol", "&Resend Lost Words"},
      {"Save", "s", "S&ave"},  // no word start left: the next free letter
      {"Camera Mode", "c", "Camera &Mode"},  // the word's start, not an earlier "m"
      {"A & B", "", "&A && B"},
      {"", "", ""},
  };
  for (Case& c : cases) {
    const QChar key = velnor::qt::pickAccessKey(c.caption, c.taken);
    const QString text = withAccessKey(c.caption, key);
    EXPECT_EQ(text, c.marked) << c.caption;
    EXPECT_EQ(withoutAccessKey(text).toStdString(), c.caption);
  }
}

TEST(Keyboard, EverySettingsControlNamesItsSettingOnHover) {
  KeyRig r;
  EXPECT_EQ(r.view->widget(r.form1->form.get<tk::Button>("CancelPush"))->toolTip(), QStringLiteral("Cancel (CancelPush)"));
  int checked = 0;
  for (auto& c : r.form1->form.all()) {
    switch (c->kind()) {
      case tk::Kind::CheckBox:
      case tk::Kind::TrackBar:
      case tk::Kind::RadioGroup:
      case tk::Kind::ComboBox:
      case tk::Kind::Edit:
        break;
      default:
        continue;
    }
    QWidget* w = r.view->widget(*c);
    if (!w) continue;
    ++checked;
    // The note of a setting not read yet follows the name on a line of its own.
    const QString tip = w->toolTip().section('\n', 0, 0);
    EXPECT_TRUE(tip.endsWith(QStringLiteral("(") + velnor::qt::q(c->name()) + QStringLiteral(")")) || tip == velnor::qt::q(c->name()))
        << c->name() << ": " << tip.toStdString();
    // Its own caption or label, when it has one, and the group it sits in, first.
    const std::string& own = c->caption().empty() ? c->layout.label : c->caption();
    if (!own.empty()) {
      EXPECT_TRUE(tip.contains(velnor::qt::q(own))) << c->name() << ": " << tip.toStdString();
    }
    if (c->parent()->kind() == tk::Kind::GroupBox && !c->parent()->caption().empty()) {
      EXPECT_TRUE(tip.startsWith(velnor::qt::q(c->parent()->caption()))) << c->name() << ": " << tip.toStdString();
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(Keyboard, TheChoosersAddressFieldShowsAWholeAddress) {
  KeyRig r;
  auto* edit = qobject_cast<QLineEdit*>(r.view->widget(r.app->form2().get<tk::Edit>("NetAddress")));
  ASSERT_NE(edit, nullptr);
  r.view->window(r.app->form2())->show();
  QApplication::processEvents();
  edit->setText(QString::fromLatin1(velnor::qt::kLongestAddress));
  edit->setCursorPosition(0);
  // The end of the text is inside the field with the start shown: nothing scrolled out of sight.
  const QRect inside = edit->contentsRect();
  const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text());
  EXPECT_GE(inside.width() - edit->textMargins().left() - edit->textMargins().right(), textWidth);
  EXPECT_GE(edit->width(), textWidth);
}

// Typing an address, through the refusals of its unfinished forms to a whole one, moves nothing
// in the chooser: the field stays where it is and the window keeps its size, however long the
// message under the field is.
TEST(Keyboard, TypingAnAddressLeavesTheChooserStill) {
  KeyRig r;
  QWidget* chooser = r.view->window(r.app->form2());
  auto* edit = qobject_cast<QLineEdit*>(r.view->widget(r.app->form2().get<tk::Edit>("NetAddress")));
  ASSERT_NE(edit, nullptr);
  chooser->show();
  QApplication::processEvents();
  const QSize size = chooser->size();
  const QRect field(edit->mapTo(chooser, QPoint(0, 0)), edit->size());
  const std::string typed = "rfc2217://127.000.000.010:4001x";
  edit->setFocus();
  for (size_t n = 1; n <= typed.size(); ++n) {
    QTest::keyClicks(edit, QString(QChar(typed[n - 1])));
    QApplication::processEvents();
    SCOPED_TRACE(typed.substr(0, n));
    ASSERT_EQ(edit->text().toStdString(), typed.substr(0, n));
    ASSERT_EQ(chooser->size(), size);
    ASSERT_EQ(QRect(edit->mapTo(chooser, QPoint(0, 0)), edit->size()), field);
  }
  // The longest refusal is shown whole, not cut off.
  auto* message = qobject_cast<QLabel*>(r.view->widget(r.app->form2().get<tk::Label>("NetMessage")));
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->text().isEmpty());
  EXPECT_GE(message->height(), message->heightForWidth(message->width())) << message->text().toStdString();
}

}  // namespace
