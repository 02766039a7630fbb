// The pages a user sees, through the view at the design's level: after connecting to the
// simulated camera the home page shows the camera's title. With VELNOR_SCREENSHOT_DIR set, the
// main window is saved on each of the three pages as easy.png, easy2.png and rm.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>

#include "camsim/sim_title.h"
#include "qt/simulated_view.h"

namespace {

TEST(HomePageView, TheUserPagesShowWhatTheCameraReported) {
  qt_testing::SimulatedView sim(velnor::Level::User);
  ASSERT_NE(sim.form1, nullptr);
  auto& form1 = *sim.form1;
  auto& view = *sim.view;
  auto settle = [&] { sim.settle(5000); };
  settle();

  auto* title = qobject_cast<QLineEdit*>(view.widget(form1.form.get<tk::Edit>("CName")));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QStringLiteral("FRONT GATE          "));
  EXPECT_EQ(form1.StatusBar1->panel(0), "Comm. Connecting");

  const QString dir = qEnvironmentVariable("VELNOR_SCREENSHOT_DIR");
  auto* tabs = qobject_cast<QTabWidget*>(view.widget(*form1.PageControl1));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  auto* window = qobject_cast<QMainWindow*>(view.window(form1.form));
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    settle();
    EXPECT_EQ(form1.link->busy(), 0) << tabs->tabText(i).toStdString();
    if (dir.isEmpty()) continue;
    QDir().mkpath(dir);
    window->grab().save(QStringLiteral("%1/%2.png").arg(dir, tabs->tabText(i).toLower()));
  }
}

}  // namespace
