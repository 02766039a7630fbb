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
#include "qt/view.h"
#include "shell/app.h"
#include "support/rig.h"

namespace {

TEST(HomePageView, TheUserPagesShowWhatTheCameraReported) {
  tk::VirtualClock clock;
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam;
  camsim::installFaithfulHandlers(cam);
  velnor::AppOptions options;
  options.level = velnor::Level::User;
  options.openPort = [&](int) { return std::make_unique<camsim::LoopbackPort>(cam, clock); };
  options.describePort = [](int n) { return "/dev/ttyS" + std::to_string(n - 1); };
  velnor::App app(clock, dialogs, screen, std::move(options));
  velnor::qt::View view(app);

  qobject_cast<QPushButton*>(view.widget(app.form2().get<tk::Button>("Com_Port_Go")))->click();
  ASSERT_NE(app.form1(), nullptr);
  auto& form1 = *app.form1();
  auto settle = [&] {
    for (int t = 0; t < 8000 && (t < 5000 || form1.link->busy); t += 10) clock.advance(10);
    QApplication::processEvents();
  };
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
    EXPECT_EQ(form1.link->busy, 0) << tabs->tabText(i).toStdString();
    if (dir.isEmpty()) continue;
    QDir().mkpath(dir);
    window->grab().save(QStringLiteral("%1/%2.png").arg(dir, tabs->tabText(i).toLower()));
  }
}

}  // namespace
