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

#include "qt/simulated_view.h"

namespace {

TEST(PageGallery, EveryPageReadsItselfFromTheCamera) {
  qt_testing::SimulatedView sim(velnor::Level::Debug);
  ASSERT_NE(sim.form1, nullptr);
  auto& form1 = *sim.form1;
  auto& view = *sim.view;
  auto settle = [&] { sim.settle(3000); };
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
    EXPECT_EQ(form1.link->busy(), 0) << caption;
    if (dir.isEmpty()) continue;
    QDir().mkpath(dir + "/pages");
    // Texts the reads changed resize their rows only when the posted layout requests run.
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    window->grab().save(QStringLiteral("%1/pages/%2.png").arg(dir, tabs->tabText(i)));
  }
}

}  // namespace
