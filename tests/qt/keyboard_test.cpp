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
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "qt/container_bindings.h"
#include "qt/focus.h"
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
  QTabWidget* tabs() {
    return dynamic_cast<velnor::qt::TabControlBinding*>(view->binding(*form1->PageControl1))->tabs();
  }
  QWidget* widgetOf(const std::string& name) { return view->widget(*form1->form.find(name)); }
  std::string page() { return form1->PageControl1->pages()[static_cast<size_t>(form1->PageControl1->activeIndex())]->caption(); }
  // Clicks a page's tab button as a person does.
  void clickTab(const std::string& caption) {
    for (QToolButton* b : window()->findChildren<QToolButton*>()) {
      if (b->parentWidget()->objectName() == QStringLiteral("TabRows") && b->text() == velnor::qt::q(caption)) {
        QTest::mouseClick(b, Qt::LeftButton);
        settle(100);
        return;
      }
    }
    ADD_FAILURE() << "no tab " << caption;
  }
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

// Focus stays where the person put it: the window opens with the focus on the page, a tab click
// never moves it into the camera ID (where typed digits changed the ID of every command), and a
// focus the person put in the top bar stays there.
TEST(Keyboard, APageChangeNeverMovesTheFocusIntoTheCameraId) {
  KeyRig r;
  ASSERT_TRUE(QTest::qWaitForWindowActive(r.window()));
  QWidget* id = r.widgetOf("IDEdit");
  EXPECT_NE(QApplication::focusWidget(), id);
  EXPECT_EQ(QApplication::focusWidget(), r.tabs()->currentWidget());

  for (const char* page : {"Col", "ALC", "EEP"}) {
    r.clickTab(page);
    ASSERT_EQ(r.page(), page);
    EXPECT_NE(QApplication::focusWidget(), id) << page;
    EXPECT_EQ(QApplication::focusWidget(), r.tabs()->currentWidget()) << page;
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(r.form1->IDEdit->text(), "0") << page;
  }
  // A control of the page had the focus: the page shown takes it, not a control of its own.
  r.clickTab("ALC");
  QWidget* control = velnor::qt::firstTabStop(r.tabs()->currentWidget());
  ASSERT_NE(control, nullptr);
  control->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), control);
  r.clickTab("Col");
  EXPECT_EQ(QApplication::focusWidget(), r.tabs()->currentWidget());

  // The person put the focus on the camera ID: a page change leaves it there.
  id->setFocus(Qt::MouseFocusReason);
  r.clickTab("ALC");
  EXPECT_EQ(QApplication::focusWidget(), id);
}

// Tab from the top bar goes into the page and walks its controls group by group in the order the
// page reads, each a control in sight; no stop is invisible and none holds the key.
TEST(Keyboard, TabWalksThePageInReadingOrderWithoutAnInvisibleStop) {
  KeyRig r;
  ASSERT_TRUE(QTest::qWaitForWindowActive(r.window()));
  r.clickTab("ALC");
  QWidget* page = r.tabs()->currentWidget();
  auto* content = qobject_cast<QScrollArea*>(page)->widget();
  // The groups of the page as it declares them.
  QList<QWidget*> groups;
  for (QObject* o : content->children()) {
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) groups << w;
  }
  auto groupOf = [&](QWidget* w) {
    for (qsizetype g = 0; g < groups.size(); ++g) {
      if (groups[g]->isAncestorOf(w)) return g;
    }
    return qsizetype(-1);
  };
  r.widgetOf("Exit")->setFocus(Qt::TabFocusReason);
  QWidget* before = QApplication::focusWidget();
  qsizetype lastGroup = -1;
  int onPage = 0;
  for (int n = 0; n < 200; ++n) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, before) << "Tab stayed on " << now->metaObject()->className();
    ASSERT_TRUE(now->isVisible()) << now->metaObject()->className();
    ASSERT_TRUE(now->focusPolicy() & Qt::TabFocus) << "an invisible stop: " << now->metaObject()->className();
    before = now;
    if (!page->isAncestorOf(now)) {
      if (onPage > 0) break;  // out of the page again: round the window
      continue;
    }
    ++onPage;
    const qsizetype g = groupOf(now);
    ASSERT_GE(g, 0);
    EXPECT_GE(g, lastGroup) << "Tab went back to an earlier group";
    lastGroup = g;
  }
  EXPECT_GT(onPage, 10);
  EXPECT_EQ(lastGroup, groups.size() - 1) << "Tab did not reach the page's last group";
}

// Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp back, wherever the
// focus is; the last page goes round to the first.
TEST(Keyboard, CtrlTabAndCtrlPageKeysChangePagesFromAnywhere) {
  KeyRig r;
  ASSERT_TRUE(QTest::qWaitForWindowActive(r.window()));
  QTabWidget* t = r.tabs();
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int by;
  } keys[] = {{Qt::Key_Tab, Qt::ControlModifier, +1},
              {Qt::Key_PageDown, Qt::ControlModifier, +1},
              {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
              {Qt::Key_PageUp, Qt::ControlModifier, -1}};
  for (QWidget* focus : {r.widgetOf("IDEdit"), r.widgetOf("Exit"), static_cast<QWidget*>(nullptr)}) {
    for (const Key& k : keys) {
      QWidget* at = focus ? focus : t->currentWidget();
      at->setFocus(Qt::TabFocusReason);
      const int from = t->currentIndex();
      QTest::keyClick(at, k.key, k.mods);
      r.settle(100);
      EXPECT_EQ(t->currentIndex(), (from + k.by + t->count()) % t->count())
          << (focus ? focus->metaObject()->className() : "page") << " key " << k.key;
      EXPECT_EQ(t->currentIndex(), t->indexOf(t->currentWidget()));
      EXPECT_EQ(r.form1->PageControl1->activeIndex(),
                dynamic_cast<velnor::qt::TabControlBinding*>(r.view->binding(*r.form1->PageControl1))->modelIndexOf(t->currentIndex()));
    }
  }
  // Round from the last page to the first.
  t->setCurrentIndex(t->count() - 1);
  r.settle(100);
  QTest::keyClick(t->currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(t->currentIndex(), 0);
}

// Enter in the chooser's address field presses "GO".
TEST(Keyboard, EnterInTheChoosersAddressFieldPressesGo) {
  KeyRig r;
  r.form1->form.get<tk::Button>("Exit").userClick();
  QApplication::processEvents();
  ASSERT_FALSE(r.app->form1()->form.shown());
  QWidget* chooser = r.view->window(r.app->form2());
  ASSERT_TRUE(chooser->isVisible());
  auto* edit = qobject_cast<QLineEdit*>(r.view->widget(r.app->form2().get<tk::Edit>("NetAddress")));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_NE(r.app->form1(), nullptr);
  EXPECT_TRUE(r.app->form1()->form.shown());
}

}  // namespace
