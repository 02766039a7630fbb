// A tour of every page a technician can open (the level "debug"), each filled from the simulated
// camera by its own read chain: each page must leave the link idle. With VELNOR_SCREENSHOT_DIR
// set, the main window is saved on each page as pages/CAPTION.png under that folder (the
// README's gallery).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>

#include "qt/view.h"
#include "shell/app.h"
#include "support/rig.h"

namespace {

TEST(PageGallery, EveryPageReadsItselfFromTheCamera) {
  tk::VirtualClock clock;
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam;
  camsim::installFaithfulHandlers(cam);
  velnor::AppOptions options;
  options.level = velnor::Level::Debug;
  options.openPort = [&](int) { return std::make_unique<camsim::LoopbackPort>(cam, clock); };
  options.describePort = [](int n) { return "/dev/ttyS" + std::to_string(n - 1); };
  velnor::App app(clock, dialogs, screen, std::move(options));
  velnor::qt::View view(app);

  qobject_cast<QPushButton*>(view.widget(app.form2().get<tk::Button>("Com_Port_Go")))->click();
  ASSERT_NE(app.form1(), nullptr);
  auto& form1 = *app.form1();
  auto settle = [&] {
    for (int t = 0; t < 8000 && (t < 3000 || form1.link->busy); t += 10) clock.advance(10);
    QApplication::processEvents();
  };
  settle();

  // Pages that read nothing when shown get what a technician would type first.
  auto fill = [&](const std::string& caption) {
    if (caption != "RAM") return;
    auto& count = form1.form.get<tk::Edit>("RamCount");
    count.userClear();
    for (char c : std::string("40")) count.userType(c);
    auto& address = form1.form.get<tk::Edit>("RAMRAdr");
    for (char c : std::string("D000")) address.userType(c);
    settle();
  };

  const QString dir = qEnvironmentVariable("VELNOR_SCREENSHOT_DIR");
  auto* tabs = qobject_cast<QTabWidget*>(view.widget(*form1.PageControl1));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 19);  // all twenty but "MASK"
  auto* window = qobject_cast<QMainWindow*>(view.window(form1.form));
  for (int i = 0; i < tabs->count(); ++i) {
    const std::string caption = tabs->tabText(i).toStdString();
    tabs->setCurrentIndex(i);
    settle();
    fill(caption);
    EXPECT_EQ(form1.PageControl1->activePage()->caption(), caption);
    EXPECT_EQ(form1.link->busy, 0) << caption;
    if (dir.isEmpty()) continue;
    QDir().mkpath(dir + "/pages");
    window->grab().save(QStringLiteral("%1/pages/%2.png").arg(dir, tabs->tabText(i)));
  }
}

}  // namespace
