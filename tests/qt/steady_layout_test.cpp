// What stays put and what the screen says: the note row above the status bar keeps its height
// whatever the note, a labelled field keeps its "send" button beside it, the line monitor fits
// beside the main window, and no internal name, blank menu item or unexplained red frame shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "qt/container_bindings.h"
#include "qt/line_monitor_window.h"
#include "qt/simulated_view.h"
#include "qt/text.h"

namespace {

struct LayoutRig : qt_testing::SimulatedView {
  LayoutRig() : SimulatedView(velnor::Level::All) { settle(5000); }
  QMainWindow* window() { return qobject_cast<QMainWindow*>(view->window(form1->form)); }
  QWidget* widgetOf(const std::string& name) { return view->widget(*form1->form.find(name)); }
  QTabWidget* tabs() {
    return dynamic_cast<velnor::qt::TabControlBinding*>(view->binding(*form1->PageControl1))->tabs();
  }
  void page(const std::string& caption) {
    form1->PageControl1->userSelect(form1->PageControl1->indexOfCaption(caption));
    settle(3000);
  }
  QRect placeOf(QWidget* w) { return QRect(w->mapTo(window(), QPoint(0, 0)), w->size()); }
};

// A note that wraps takes no room from the page: "Compare..." stays under the mouse whatever the
// note says, and a note longer than the row's two lines ends in "..." and is whole in its tooltip.
TEST(SteadyLayout, ANoteThatWrapsLeavesThePageWhereItIs) {
  LayoutRig r;
  r.page("EEP");
  for (int width : {760, 1366}) {
    r.window()->resize(width, 740);
    QApplication::processEvents();
    QWidget* compare = r.widgetOf("CompareButton");
    const QRect before = r.placeOf(compare);
    const int pageHeight = r.tabs()->currentWidget()->height();
    auto* bar = dynamic_cast<velnor::qt::StatusBarBinding*>(r.view->binding(*r.form1->StatusBar1));
    ASSERT_NE(bar, nullptr);
    const std::string path = "/home/technician/site-" + std::string(60, 'x') + "/camera-07/eeprom1-2026-12-13.dat";
    for (const std::string& note : {std::string("EEPROM 1: 1,023 words saved to ") + path + " (Resent: 1 word)",
                                    std::string(velnor::qt::kLongestAddress) + " " + std::string(400, 'w'),
                                    std::string("Short note"), std::string()}) {
      r.form1->StatusBar1->setNote(note);
      QApplication::processEvents();
      SCOPED_TRACE(std::to_string(width) + ": " + note);
      EXPECT_EQ(r.tabs()->currentWidget()->height(), pageHeight);
      EXPECT_EQ(r.placeOf(compare), before);
      const QString shown = bar->note()->text();
      if (shown != velnor::qt::q(note)) {
        EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
        EXPECT_TRUE(velnor::qt::q(note).startsWith(shown.chopped(3)));
        EXPECT_EQ(bar->note()->toolTip(), velnor::qt::q(note));
      } else {
        EXPECT_TRUE(bar->note()->toolTip().isEmpty());
      }
      // What is shown fits the label.
      const QRect room = bar->note()->contentsRect();
      const QRect needed = bar->note()->fontMetrics().boundingRect(room, Qt::TextWordWrap, shown);
      EXPECT_LE(needed.height(), room.height());
    }
  }
}

// On "MDP" each motion level's field ("+7 [82]") keeps its "send" button right beside it, at every
// width from the design's to a 1366-pixel screen's.
TEST(SteadyLayout, AMotionLevelKeepsItsSendButtonBesideIt) {
  LayoutRig r;
  r.page("MDP");
  for (int width : {760, 1000, 1366}) {
    r.window()->resize(width, 740);
    QApplication::processEvents();
    for (int l = 0; l < 10; ++l) {
      const std::string n = "mot_t_l" + std::to_string(l);
      const QRect field = r.placeOf(r.widgetOf(n));
      const QRect send = r.placeOf(r.widgetOf(n + "_s"));
      SCOPED_TRACE(std::to_string(width) + " " + n);
      EXPECT_LT(std::abs(field.center().y() - send.center().y()), field.height());
      EXPECT_GT(send.left(), field.right());
      EXPECT_LT(send.left() - field.right(), 40);
    }
  }
}

// The line monitor fits beside the 760-pixel main window on a 1366-pixel screen with its whole
// toolbar, and more or longer class names do not widen it.
TEST(SteadyLayout, TheLineMonitorFitsBesideTheMainWindow) {
  LayoutRig r;
  r.form1->form.get<tk::MenuItem>("LineMonitor1").userClick();
  velnor::qt::LineMonitorWindow* w = r.view->lineMonitor();
  ASSERT_NE(w, nullptr);
  QApplication::processEvents();
  EXPECT_LE(w->width(), 600);
  const int least = w->minimumSizeHint().width();
  EXPECT_LE(least, 600);
  w->resize(600, 420);
  QApplication::processEvents();
  QList<QWidget*> tools = {w->pauseBox(), w->filterBox(), w->errorsOnlyBox(), w->searchField()};
  for (QPushButton* b : w->findChildren<QPushButton*>()) tools << b;
  ASSERT_EQ(tools.size(), 7);
  for (QWidget* t : tools) {
    SCOPED_TRACE(t->metaObject()->className());
    EXPECT_TRUE(t->isVisible());
    EXPECT_GE(t->width(), t->minimumSizeHint().width());
    if (auto* button = qobject_cast<QAbstractButton*>(t)) {
      EXPECT_GE(t->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    EXPECT_LE(t->mapTo(w, QPoint(t->width(), 0)).x(), w->width());
  }
  for (int i = 0; i < 40; ++i) w->filterBox()->addItem(QStringLiteral("A0 a class with a very long name indeed, number %1").arg(i));
  QApplication::processEvents();
  EXPECT_EQ(w->minimumSizeHint().width(), least);
}

// The "Camera" menu has no blank item; no group, panel or file name shows a name only the code
// knows, and every check box in sight says what it is.
TEST(SteadyLayout, NoBlankMenuItemsOrInternalNamesOnScreen) {
  LayoutRig r;
  for (QAction* top : r.window()->menuBar()->actions()) {
    for (QAction* a : top->menu()->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      EXPECT_FALSE(velnor::qt::withoutAccessKey(a->text()).trimmed().isEmpty()) << "a blank item in " << top->text().toStdString();
    }
  }
  for (const char* page : {"EEP", "Col", "Fac"}) {
    r.page(page);
    QWidget* shown = r.tabs()->currentWidget();
    for (auto& c : r.form1->form.all()) {
      QWidget* w = r.view->widget(*c);
      if (!w || !w->isVisible() || !shown->isAncestorOf(w)) continue;
      SCOPED_TRACE(std::string(page) + " " + c->name());
      if (auto* box = qobject_cast<QCheckBox*>(w)) {
        EXPECT_FALSE(box->text().isEmpty());
      }
      if (c->kind() == tk::Kind::GroupBox || c->kind() == tk::Kind::Panel) {
        EXPECT_NE(c->caption(), c->name());
      }
      for (QLabel* l : w->findChildren<QLabel*>()) {
        for (const char* internal : {"Copyfname", "Comparefname", "FFileName", "GroupBox"}) {
          EXPECT_FALSE(l->text().contains(QLatin1String(internal))) << l->text().toStdString();
        }
      }
      if (auto* g = qobject_cast<QGroupBox*>(w)) {
        EXPECT_FALSE(g->title().startsWith(QStringLiteral("GroupBox")));
      }
    }
  }
}

// The title's red frame says why on hover, and the reason goes with the frame.
TEST(SteadyLayout, TheRedFrameExplainsItself) {
  LayoutRig r;
  r.page("EASY");
  auto* title = qobject_cast<QLineEdit*>(r.widgetOf("CName"));
  ASSERT_NE(title, nullptr);
  const QString plain = title->toolTip();
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, QStringLiteral("GATE_"));
  QApplication::processEvents();
  ASSERT_TRUE(r.form1->form.get<tk::Edit>("CName").invalid());
  EXPECT_EQ(title->toolTip().section('\n', 0, 0), plain.section('\n', 0, 0));
  EXPECT_TRUE(title->toolTip().contains(QStringLiteral("Red frame: the camera cannot take \"_\""))) << title->toolTip().toStdString();
  QTest::keyClick(title, Qt::Key_Backspace);
  QApplication::processEvents();
  ASSERT_FALSE(r.form1->form.get<tk::Edit>("CName").invalid());
  EXPECT_EQ(title->toolTip(), plain);
}

}  // namespace
