// The line monitor window and the no-reply hint through the view. With VELNOR_SCREENSHOT_DIR set,
// the monitor is saved as line_monitor.png.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "qt/container_bindings.h"
#include "qt/line_monitor_window.h"
#include "qt/view.h"
#include "qt/simulated_view.h"
#include "shell/app.h"
#include "shell/no_reply_hint.h"
#include "support/rig.h"
#include "support/small_disk.h"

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
  // The port opens at the probe's first rate, and its first read goes out.
  EXPECT_EQ(w->table()->model()->data(w->table()->model()->index(0, 3)).toString(),
            QStringLiteral("port opened at 9,600 bps, 1 stop bit"));
  EXPECT_EQ(w->table()->model()->data(w->table()->model()->index(1, 3)).toString(),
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

  // Every class the tool sends has its place in the filter, the dumps' send-set read included.
  EXPECT_EQ(w->filterBox()->itemText(w->filterBox()->findData(0x9F)), QStringLiteral("9F DSP send-set read"));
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
    w->resize(600, 420);
    QApplication::processEvents();
    QDir().mkpath(dir);
    w->grab().save(dir + QStringLiteral("/line_monitor.png"));
  }
}

// Frames fed straight into the record, each line different.
void record(velnor::LineMonitor& m, size_t count, uint8_t c0 = 0x82) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t f[7] = {c0, static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i), 0, 0, 0};
    m.record(velnor::LineEvent{velnor::LineKind::Sent, f, sizeof f});
  }
}

std::string selectedLines(velnor::qt::LineMonitorWindow& w) {
  return w.table()->selectionModel()->hasSelection() ? w.copyText().toStdString() : std::string();
}

// The lines that tell of trouble, a search over what the lines say, and Clear, through the
// window's own controls.
TEST(LineMonitorView, ErrorsOnlySearchAndClearPickWhatIsShown) {
  ViewRig r;
  r.mw().form.get<tk::MenuItem>("LineMonitor1").userClick();
  velnor::qt::LineMonitorWindow& w = *r.view->lineMonitor();
  velnor::LineMonitor& m = *r.mw().monitor;
  r.page("Col");
  const uint8_t bad[7] = {0x82, 0x00, 0x41, 0x42, 0, 0, 0};
  m.record(velnor::LineEvent{velnor::LineKind::BadChecksum, bad, sizeof bad});
  r.page("ALC");
  w.refresh();

  w.errorsOnlyBox()->click();
  velnor::LineMonitor::Filter errors;
  errors.errorsOnly = true;
  EXPECT_EQ(w.copyText().toStdString(), m.text(errors));
  ASSERT_EQ(w.rowCount(), 1);
  QAbstractItemModel& t = *w.table()->model();
  EXPECT_EQ(t.data(t.index(0, 1)).toString(), QStringLiteral("BAD"));
  // The meaning cut at the window's edge is whole in its tooltip.
  EXPECT_EQ(t.data(t.index(0, 3), Qt::ToolTipRole).toString().toStdString(),
            "checksum wrong: reply dropped, and what follows until the line is quiet");
  w.errorsOnlyBox()->click();

  w.searchField()->setText(QStringLiteral("alcread"));
  velnor::LineMonitor::Filter alc;
  alc.search = "alcread";
  EXPECT_EQ(w.copyText().toStdString(), m.text(alc));
  EXPECT_GE(w.rowCount(), 2);  // the reads and their replies, nothing else
  EXPECT_LT(w.rowCount(), static_cast<int>(m.size()));
  for (const QString& line : w.copyText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    EXPECT_TRUE(line.contains(QStringLiteral("Exposure read 10 ALCRead"))) << line.toStdString();
  }
  w.searchField()->clear();
  EXPECT_EQ(w.rowCount(), static_cast<int>(m.size()));

  // Clear empties the list and the record; lines from then on come as before.
  QPushButton* clear = nullptr;
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("Clear")) clear = b;
  }
  ASSERT_NE(clear, nullptr);
  clear->click();
  EXPECT_EQ(w.rowCount(), 0);
  EXPECT_EQ(m.size(), 0u);
  EXPECT_TRUE(w.copyText().isEmpty());
  r.page("Col");
  w.refresh();
  EXPECT_GT(w.rowCount(), 0);
  EXPECT_EQ(w.copyText().toStdString(), m.text(-1));
  EXPECT_EQ(w.copyText().indexOf(QStringLiteral("ALCRead")), -1);

  // Paused, Clear leaves nothing shown until the window goes on.
  w.setPaused(true);
  clear->click();
  record(m, 3);
  w.refresh();
  EXPECT_EQ(w.rowCount(), 0);
  w.setPaused(false);
  EXPECT_EQ(w.rowCount(), 3);
}

TEST(LineMonitorView, PausedLinesStayWhatWasPausedWhileTheRecordWraps) {
  ViewRig r;
  r.mw().form.get<tk::MenuItem>("LineMonitor1").userClick();
  velnor::qt::LineMonitorWindow& w = *r.view->lineMonitor();
  velnor::LineMonitor& m = *r.mw().monitor;
  r.page("Col");
  w.setPaused(true);
  const std::string held = m.text(-1), heldComm = m.text(0x89);
  const int rows = w.rowCount();
  ASSERT_GT(rows, 4);

  // More than a whole ring of other frames while paused.
  record(m, velnor::LineMonitor::kCapacity + 7);
  w.refresh();
  EXPECT_EQ(w.rowCount(), rows);
  EXPECT_EQ(w.copyText().toStdString(), held);
  w.table()->selectRow(1);
  const size_t end0 = held.find('\n') + 1;
  EXPECT_EQ(selectedLines(w), held.substr(end0, held.find('\n', end0) + 1 - end0));
  w.table()->clearSelection();
  std::string dir = testfs::makeTempDir("monitor-view");
  ASSERT_FALSE(dir.empty());
  r.dialogs.files.push_back(dir + "/paused.txt");
  ASSERT_TRUE(w.save());
  EXPECT_EQ(testfs::readAll(dir + "/paused.txt"), held);
  std::filesystem::remove_all(dir);
  // A filter picks from the paused lines.
  w.setClassFilter(0x89);
  EXPECT_EQ(w.copyText().toStdString(), heldComm);
  w.setClassFilter(-1);
  EXPECT_EQ(w.copyText().toStdString(), held);

  w.setPaused(false);
  EXPECT_EQ(w.rowCount(), static_cast<int>(velnor::LineMonitor::kCapacity));
  EXPECT_EQ(w.copyText().toStdString(), m.text(-1));
}

TEST(LineMonitorView, RefreshKeepsTheSelectionAndTheLinesScrolledTo) {
  ViewRig r;
  r.mw().form.get<tk::MenuItem>("LineMonitor1").userClick();
  velnor::qt::LineMonitorWindow& w = *r.view->lineMonitor();
  velnor::LineMonitor& m = *r.mw().monitor;
  record(m, 300);
  w.refresh();
  QApplication::processEvents();
  // The user scrolls up to read and selects a line.
  QTableView& t = *w.table();
  t.scrollTo(t.model()->index(200, 0), QAbstractItemView::PositionAtTop);
  t.selectRow(210);
  QApplication::processEvents();
  auto lineAt = [&](int row) { return t.model()->data(t.model()->index(row, 2)).toString().toStdString(); };
  const std::string top = lineAt(t.rowAt(0)), picked = selectedLines(w);
  ASSERT_FALSE(top.empty());
  ASSERT_FALSE(picked.empty());

  // New lines come; then so many that the lines above the one read leave the record.
  record(m, 50, 0x81);
  w.refresh();
  QApplication::processEvents();
  EXPECT_EQ(lineAt(t.rowAt(0)), top);
  EXPECT_EQ(selectedLines(w), picked);
  uint64_t topNumber = m.firstNumber() + static_cast<uint64_t>(t.rowAt(0));
  record(m, velnor::LineMonitor::kCapacity - m.size() + topNumber - m.firstNumber(), 0x81);
  ASSERT_EQ(m.firstNumber(), topNumber);
  w.refresh();
  QApplication::processEvents();
  EXPECT_EQ(t.rowAt(0), 0);
  EXPECT_EQ(lineAt(t.rowAt(0)), top);
  EXPECT_EQ(selectedLines(w), picked);
  EXPECT_EQ(w.rowCount(), static_cast<int>(velnor::LineMonitor::kCapacity));
}

// The hint has a row of its own above the panels: at the narrowest window a person uses it is
// shown whole, even when a long run of stray bytes has widened the received-frame panel.
TEST(LineMonitorView, NoReplyHintShowsWholeAboveThePanels) {
  ViewRig r;
  auto* bar = dynamic_cast<velnor::qt::StatusBarBinding*>(r.view->binding(*r.mw().StatusBar1));
  ASSERT_NE(bar, nullptr);
  QWidget* window = bar->widget()->window();
  window->resize(760, window->height());
  EXPECT_FALSE(bar->note()->isVisibleTo(window));
  r.mw().StatusBar1->setPanel(2, std::string(512, 'A'));
  camsim::FaultRates silent;  // a lost answer alone is only sent again: nothing answers now
  silent.dropReply = 1;
  r.cam.setFaultRates(silent, 1);
  r.mw().PageControl1->userSelect(r.mw().PageControl1->indexOfCaption("Col"));
  r.clock.advance(5000);
  QApplication::processEvents();
  EXPECT_TRUE(bar->note()->isVisibleTo(window));
  EXPECT_EQ(bar->note()->text().toStdString(), velnor::kNoReplyHint);
  const QRect shown = bar->note()->contentsRect();
  const QRect needed = bar->note()->fontMetrics().boundingRect(shown, Qt::TextWordWrap, bar->note()->text());
  EXPECT_LE(needed.width(), shown.width());
  EXPECT_LE(needed.height(), shown.height()) << "the hint is cut off";
  EXPECT_LE(bar->note()->mapTo(window, QPoint(bar->note()->width(), 0)).x(), window->width());
  // Left of it, the line the tool talks on.
  EXPECT_TRUE(bar->line()->isVisibleTo(window));
  EXPECT_EQ(bar->line()->text().toStdString(), r.mw().StatusBar1->line());
  EXPECT_FALSE(r.mw().StatusBar1->line().empty());
  EXPECT_EQ(bar->panel(0)->text(), QStringLiteral("Comm. Connecting"));
  r.mw().form.get<tk::Button>("CancelPush").userClick();
  QApplication::processEvents();
  EXPECT_FALSE(bar->note()->isVisibleTo(bar->widget()->window()));
}

// Pixels of a widget as drawn that are strongly red: the colour an alert is written in.
int redPixels(QWidget* w) {
  const QImage img = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      n += c.red() > 110 && c.green() < 70 && c.blue() < 70;
    }
  }
  return n;
}

// A resend (an answer lost once, as when the PC is busy for a moment) and the note of a finished
// dump read like the rest of the window; a hint that asks the user to act stands out in red.
TEST(LineMonitorView, TransferNotesArePlainAndHintsStandOut) {
  ViewRig r;
  auto* bar = dynamic_cast<velnor::qt::StatusBarBinding*>(r.view->binding(*r.mw().StatusBar1));
  ASSERT_NE(bar, nullptr);
  QWidget* window = bar->widget()->window();
  r.page("EEP");
  const std::string dir = testfs::makeTempDir("notes");
  const std::string path = dir + "/eep1.dat";
  r.dialogs.files.push_back(path);
  r.cam.inject(camsim::Fault::DropReply);
  r.mw().form.get<tk::Button>("CtoP").userClick();
  for (int t = 0; t < 60000 && !std::filesystem::exists(path); t += 10) r.clock.advance(10);
  QApplication::processEvents();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(bar->note()->text().toStdString(), "EEPROM 1: 1,023 words saved to " + path + " (Resent: 1 word)");
  EXPECT_TRUE(bar->note()->isVisibleTo(window));
  EXPECT_FALSE(bar->note()->font().bold());
  EXPECT_EQ(redPixels(bar->note()), 0);

  camsim::FaultRates silent;  // a lost answer alone is only sent again: nothing answers now
  silent.dropReply = 1;
  r.cam.setFaultRates(silent, 1);
  r.mw().PageControl1->userSelect(r.mw().PageControl1->indexOfCaption("Col"));
  r.clock.advance(5000);
  QApplication::processEvents();
  ASSERT_EQ(bar->note()->text().toStdString(), velnor::kNoReplyHint);
  EXPECT_GT(redPixels(bar->note()), 20);
  std::filesystem::remove_all(dir);
}

}  // namespace

// The title bar's close is "Exit": during a dump it asks first ("No" keeps the window and the
// dump), and the line monitor goes with the main window.
TEST(LineMonitorView, TheMonitorClosesWithTheMainWindowWhichAsksFirstDuringADump) {
  ViewRig r;
  r.mw().form.get<tk::MenuItem>("LineMonitor1").userClick();
  ASSERT_TRUE(r.view->lineMonitor()->isVisible());
  r.mw().PageControl1->userSelect(r.mw().PageControl1->indexOfCaption("EEP"));
  r.settle();
  r.dialogs.files.push_back(QDir::tempPath().toStdString() + "/velnor-closing-dump.dat");
  r.mw().form.get<tk::Button>("CtoP").userClick();
  ASSERT_TRUE(r.mw().resender->active());
  QWidget* main = r.view->widget(*r.mw().PageControl1)->window();
  main->close();
  QApplication::processEvents();
  ASSERT_EQ(r.dialogs.shown.size(), 1u);
  EXPECT_EQ(r.dialogs.shown[0].text, "EEPROM 1 dump is still running. Stop it and close the window?");
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(r.view->lineMonitor()->isVisible());
  EXPECT_TRUE(r.mw().resender->active());
  r.dialogs.answers.push_back(tk::Answer::Yes);
  main->close();
  QApplication::processEvents();
  EXPECT_FALSE(r.mw().form.shown());
  EXPECT_FALSE(r.view->lineMonitor()->isVisible());
  EXPECT_FALSE(r.mw().resender->active());
  EXPECT_EQ(r.dialogs.shown.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(QDir::tempPath().toStdString() + "/velnor-closing-dump.dat"));
}
