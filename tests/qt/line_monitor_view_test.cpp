// The line monitor window and the no-reply hint through the view. With VELNOR_SCREENSHOT_DIR set,
// the monitor is saved as line_monitor.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableView>

#include "qt/container_bindings.h"
#include "qt/line_monitor_window.h"
#include "qt/view.h"
#include "qt/simulated_view.h"
#include "shell/app.h"
#include "shell/no_reply_hint.h"
#include "support/rig.h"

namespace {

// The connected view every Qt test uses, at the level that shows every page.
struct ViewRig : qt_testing::SimulatedView {
  ViewRig() : SimulatedView(velnor::Level::All) { settle(); }
  velnor::MainWindow& mw() { return *form1; }
  void settle() { SimulatedView::settle(5000); }
  void page(const std::string& caption) {
    mw().PageControl1->userSelect(mw().PageControl1->indexOfCaption(caption));
    settle();
  }
};

TEST(LineMonitorView, MenuOpensTheMonitorWithPauseFilterAndCopy) {
  ViewRig r;
  EXPECT_EQ(r.view->lineMonitor(), nullptr);
  r.mw().form.get<tk::MenuItem>("LineMonitor1").userClick();
  velnor::qt::LineMonitorWindow* w = r.view->lineMonitor();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Line Monitor - simulated camera"));
  r.page("Col");
  w->refresh();
  const velnor::LineMonitor& m = *r.mw().monitor;
  EXPECT_EQ(w->rowCount(), static_cast<int>(m.size()));
  EXPECT_EQ(w->copyText().toStdString(), m.text(-1));
  EXPECT_EQ(w->table()->model()->data(w->table()->model()->index(0, 3)).toString(),
            QStringLiteral("Comm read 11"));

  // Paused, the rows stand still while the record goes on; resumed, they catch up.
  w->setPaused(true);
  int paused = w->rowCount();
  r.page("ALC");
  w->refresh();
  EXPECT_EQ(w->rowCount(), paused);
  w->setPaused(false);
  EXPECT_EQ(w->rowCount(), static_cast<int>(m.size()));
  EXPECT_GT(w->rowCount(), paused);

  w->setClassFilter(0x82);
  EXPECT_EQ(w->copyText().toStdString(), m.text(0x82));
  EXPECT_LT(w->rowCount(), static_cast<int>(m.size()));
  EXPECT_GT(w->rowCount(), 0);
  // With a selection, Copy takes the selected lines only.
  w->table()->selectRow(0);
  size_t first = 0;
  while (!velnor::LineMonitor::matches(m.at(first), 0x82)) ++first;
  EXPECT_EQ(w->copyText().toStdString(), velnor::LineMonitor::line(m.at(first)) + "\n");

  const QString dir = qEnvironmentVariable("VELNOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    w->table()->clearSelection();
    w->setClassFilter(-1);
    w->resize(760, 420);
    QApplication::processEvents();
    QDir().mkpath(dir);
    w->grab().save(dir + QStringLiteral("/line_monitor.png"));
  }
}

TEST(LineMonitorView, NoReplyHintShowsBesideThePanels) {
  ViewRig r;
  auto* bar = dynamic_cast<velnor::qt::StatusBarBinding*>(r.view->binding(*r.mw().StatusBar1));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->note()->isVisibleTo(bar->widget()->window()));
  r.cam.inject(camsim::Fault::DropReply);
  r.mw().PageControl1->userSelect(r.mw().PageControl1->indexOfCaption("Col"));
  r.clock.advance(2000);
  QApplication::processEvents();
  EXPECT_TRUE(bar->note()->isVisibleTo(bar->widget()->window()));
  EXPECT_EQ(bar->note()->text().toStdString(), velnor::kNoReplyHint);
  EXPECT_EQ(bar->panel(0)->text(), QStringLiteral("Comm. Connecting"));
  r.mw().form.get<tk::Button>("CancelPush").userClick();
  QApplication::processEvents();
  EXPECT_FALSE(bar->note()->isVisibleTo(bar->widget()->window()));
}

}  // namespace
