// The application's windows through the view: the chooser, "GO", the main window's frame and
// pages, the push-switch panel from the menu, the hourglass, and a fresh main window after Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <cmath>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "qt/text.h"
#include "qt/view.h"
#include "shell/app.h"
#include "support/rig.h"

namespace {

class AppView : public ::testing::Test {
 protected:
  explicit AppView(velnor::Level level = velnor::Level::User) {
    camsim::installFaithfulHandlers(cam);
    velnor::AppOptions options;
    options.level = level;
    options.openPort = [this](int) { return std::make_unique<camsim::LoopbackPort>(cam, clock); };
    options.describePort = [](int n) { return "/dev/ttyS" + std::to_string(n - 1); };
    app = std::make_unique<velnor::App>(clock, dialogs, screen, std::move(options));
    view = std::make_unique<velnor::qt::View>(*app);
  }
  ~AppView() override {
    view.reset();
    app.reset();
  }

  void go() {
    auto* goButton = qobject_cast<QPushButton*>(view->widget(app->form2().get<tk::Button>("Com_Port_Go")));
    ASSERT_NE(goButton, nullptr);
    goButton->click();
    ASSERT_NE(app->form1(), nullptr);
  }
  QMainWindow* form1Window() { return qobject_cast<QMainWindow*>(view->window(app->form1()->form)); }
  QTabWidget* pageControl() { return qobject_cast<QTabWidget*>(view->widget(*app->form1()->PageControl1)); }

  tk::VirtualClock clock;
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam;
  std::unique_ptr<velnor::App> app;
  std::unique_ptr<velnor::qt::View> view;
};

QStringList tabCaptions(QTabWidget* t) {
  QStringList s;
  for (int i = 0; i < t->count(); ++i) s << t->tabText(i);
  return s;
}

TEST_F(AppView, GoOpensTheMainWindowAtTheTopLeftWithTheUserPages) {
  QWidget* chooser = view->window(app->form2());
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->windowTitle(), "VELNOR");
  EXPECT_FALSE(view->window(app->form3())->isVisible());

  go();
  QMainWindow* w = form1Window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "VELNOR Com1");
  EXPECT_EQ(w->pos(), QPoint(0, 0));
  EXPECT_EQ(w->size(), QSize(760, 618));
  EXPECT_EQ(tabCaptions(pageControl()), QStringList({"EASY", "EASY2", "RM"}));

  // The status bar's three panels, and the link's progress shown in them.
  auto panels = w->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_GE(panels.size(), 3);
  EXPECT_GE(panels[0]->width(), 110);
  EXPECT_GE(panels[1]->width(), 280);
  EXPECT_GE(panels[2]->width(), 288);
  clock.advance(4000);
  QApplication::processEvents();
  EXPECT_EQ(panels[0]->text(), "Comm. Connecting");
  EXPECT_EQ(panels[1]->text().toStdString(), app->form1()->StatusBar1->panel(1));
  EXPECT_FALSE(panels[1]->text().isEmpty());
}

TEST_F(AppView, TheHourglassShowsWhileACommandIsOutstanding) {
  go();
  cam.silent = true;
  clock.advance(1000);  // the first probe read goes out and gets no answer
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  app->form1()->form.get<tk::Button>("CancelPush").userClick();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AppView, TheSwitchMenuShowsThePushSwitchPanel) {
  go();
  QAction* sw = nullptr;
  for (QAction* top : form1Window()->menuBar()->actions()) {
    if (top->menu()) {
      for (QAction* a : top->menu()->actions()) {
        if (velnor::qt::withoutAccessKey(a->text()) == "SW") sw = a;  // the caption, its key aside
      }
    }
  }
  ASSERT_NE(sw, nullptr);
  sw->trigger();
  EXPECT_TRUE(view->window(app->form3())->isVisible());
}

TEST_F(AppView, AfterExitGoBuildsAFreshMainWindow) {
  go();
  QPointer<QWidget> first = form1Window();
  app->form1()->form.get<tk::Button>("Exit").userClick();
  EXPECT_FALSE(first->isVisible());
  go();
  EXPECT_TRUE(first.isNull());  // the old window's widgets are gone with it
  ASSERT_NE(form1Window(), nullptr);
  EXPECT_TRUE(form1Window()->isVisible());
  // The new window is live: a model change reaches its widgets.
  app->form1()->StatusBar1->setPanel(0, "checked");
  auto panels = form1Window()->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  EXPECT_EQ(panels[0]->text(), "checked");
}

class DebugLevelView : public AppView {
 protected:
  DebugLevelView() : AppView(velnor::Level::Debug) {}
};

// Every tab is in sight at the design size: the tabs wrap onto more rows rather than hiding
// behind scroll arrows, and a click on one shows its page, as a click on a tab would.
TEST_F(DebugLevelView, EveryTabIsInSightAndAClickShowsItsPage) {
  go();
  clock.advance(4000);
  QTabWidget* tabs = pageControl();
  QMainWindow* w = form1Window();
  auto* rows = w->findChild<QWidget*>(QStringLiteral("TabRows"));
  ASSERT_NE(rows, nullptr);
  QApplication::processEvents();
  const QList<QToolButton*> buttons = rows->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), tabs->count());
  for (int i = 0; i < buttons.size(); ++i) {
    QToolButton* b = buttons[i];
    EXPECT_EQ(b->text(), tabs->tabText(i));
    EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
    const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
    EXPECT_TRUE(w->rect().contains(r)) << b->text().toStdString() << " lies outside the window";
  }
  EXPECT_GT(rows->height(), buttons.first()->height()) << "the tabs fit one row: the test shows nothing";
  buttons.last()->click();
  clock.advance(2000);
  QApplication::processEvents();
  EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
  EXPECT_EQ(app->form1()->PageControl1->activePage()->caption(), tabs->tabText(tabs->count() - 1).toStdString());
  for (int i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->isChecked(), i == tabs->count() - 1);
}

// Every page at the design size: the page area fills the window, and no page is wider than the
// window (tall pages scroll). With VELNOR_SCREENSHOT_DIR set, each page is saved as a PNG.
TEST_F(DebugLevelView, EveryPageFitsTheWindowWidthAtTheDesignSize) {
  go();
  clock.advance(4000);
  QTabWidget* tabs = pageControl();
  ASSERT_EQ(tabs->count(), 19);
  QMainWindow* w = form1Window();
  EXPECT_GT(tabs->height(), 618 / 2);
  QString dir = qEnvironmentVariable("VELNOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    view->window(app->form2())->grab().save(dir + "/chooser.png");
    app->form3().show();
    view->window(app->form3())->grab().save(dir + "/switch-panel.png");
  }
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    clock.advance(2000);
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(tabs->currentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width())
        << "page " << tabs->tabText(i).toStdString() << " is wider than the window";
    if (!dir.isEmpty()) w->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir).arg(i, 2, 10, QChar('0')).arg(tabs->tabText(i)));
  }
}

// Resizing never moves a group: from the design width the design's four columns only stretch,
// and from a 1366-pixel screen's width eight columns keep their groups' places and widths
// however wide the window grows. Maximised on a 1366x768 screen, every page but the home page
// fits without scrolling.
TEST_F(DebugLevelView, PagesStayPutAsTheWindowGrowsAndFitAWideScreen) {
  go();
  clock.advance(4000);
  QTabWidget* tabs = pageControl();
  QMainWindow* w = form1Window();
  // Each shown group's column and column count on the four-column grid.
  auto columns = [&](QScrollArea* scroll) {
    const double pitch = (scroll->widget()->width() - 12 + 6) / 4.0;
    std::vector<std::pair<long, long>> out;
    for (QObject* o : scroll->widget()->children()) {
      auto* g = qobject_cast<QWidget*>(o);
      if (g && g->isVisible()) out.emplace_back(std::lround((g->x() - 6) / pitch), std::lround((g->width() + 6) / pitch));
    }
    return out;
  };
  auto rects = [](QScrollArea* scroll) {
    std::vector<QRect> out;
    for (QObject* o : scroll->widget()->children()) {
      auto* g = qobject_cast<QWidget*>(o);
      if (g && g->isVisible()) out.push_back(g->geometry());
    }
    return out;
  };
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    const std::string page = tabs->tabText(i).toStdString();
    auto* scroll = qobject_cast<QScrollArea*>(tabs->currentWidget());
    ASSERT_NE(scroll, nullptr);
    std::vector<std::pair<long, long>> atDesign;
    for (int width : {760, 1000, 1300}) {
      w->resize(width, 618);
      QApplication::processEvents();
      if (width == 760) atDesign = columns(scroll);
      EXPECT_EQ(columns(scroll), atDesign) << page << " at " << width;
    }
    w->resize(1366, 740);
    QApplication::processEvents();
    const std::vector<QRect> wide = rects(scroll);
    if (page != "EASY") {
      EXPECT_LE(scroll->widget()->heightForWidth(scroll->viewport()->width()), scroll->viewport()->height()) << page;
    }
    w->resize(1920, 1040);
    QApplication::processEvents();
    EXPECT_EQ(rects(scroll), wide) << page;
  }
}

}  // namespace

// From "GO" until a reply writes them, the settings on the page are drawn faded, with a tip that
// says why; the camera's values then draw as usual.
TEST_F(AppView, SettingsLookUnreadUntilTheCameraGivesThem) {
  go();
  std::vector<QWidget*> unread;
  for (auto& c : app->form1()->form.all()) {
    if (c->unread() && c->shownOnScreen() && view->widget(*c)) unread.push_back(view->widget(*c));
  }
  ASSERT_GT(unread.size(), 5u);
  for (QWidget* w : unread) {
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    ASSERT_NE(fade, nullptr) << w->objectName().toStdString();
    EXPECT_LT(fade->opacity(), 0.5);
    EXPECT_TRUE(w->toolTip().contains("Not read from the camera")) << w->objectName().toStdString();
  }
  clock.advance(8000);
  QApplication::processEvents();
  for (QWidget* w : unread) {
    EXPECT_EQ(w->graphicsEffect(), nullptr) << w->objectName().toStdString();
    EXPECT_FALSE(w->toolTip().contains("Not read from the camera")) << w->objectName().toStdString();
  }
}
