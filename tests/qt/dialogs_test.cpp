/*
 * Tests the Qt dialog layer: a pure conversion of filter strings to Qt name filters, then modal
 * boxes and file dialogs driven by a polling timer that acts on the modal widget as a person
 * would. Each dialog call blocks in its own event loop, so the watcher must be armed before the
 * call that opens the dialog. Within a test, one QtDialogs object serves every call, so the folder
 * it remembers from one dialog is where the next one opens.
 */
#include <gtest/gtest.h>

#include "qt/qt_dialogs.h"

TEST(QtDialogs, FileFiltersBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    const char* qt;
  };
  const Case cases[] = {
      // "*.*" means every file, also those without a dot.
      // A description that names its patterns keeps them once.
      {"データ(*.dat)|*.dat|すべてのファイル|*.*", "データ(*.dat);;すべてのファイル (*)"},
      {"Data (*.dat)|*.dat|All files|*.*", "Data (*.dat);;All files (*)"},
      {"Text(*.txt)|*.txt|All files|*.*", "Text(*.txt);;All files (*)"},
      {"Data (*.dat)|*.dat;*.txt", "Data (*.dat) (*.dat *.txt)"},
      {"Text|*.txt;*.log", "Text (*.txt *.log)"},
      {"", ""},
  };
  // The filter string is streamed after a failure to name the failing case; an empty filter must
  // give an empty Qt filter.
  for (const Case& c : cases) EXPECT_EQ(velnor::qt::qtNameFilter(c.filter).toStdString(), c.qt) << c.filter;
}

#include <QApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/small_disk.h"

namespace {

// Runs `act` on the modal dialog once it is up (the dialog's own event loop runs the timer).
// Returns the watching timer, gone once it has acted.
QPointer<QTimer> whenModal(std::function<void(QWidget*)> act) {
  // The timer has no parent: once it acts it deletes itself later, and until then it keeps polling
  // every 5 ms.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopping before act runs keeps the timer from firing again on the same widget while act
      // clicks or accepts inside nested event handling.
      poll->stop();
      poll->deleteLater();
      act(w);
    }
  });
  poll->start(5);
  return poll;
}

}  // namespace

TEST(QtDialogs, AbortRetryIgnoreBoxesAnswerWithTheButtonPressed) {
  velnor::qt::QtDialogs dialogs;
  // Each pass arms a fresh watcher before message() blocks, then checks that the pressed button
  // maps to the matching tk::Answer.
  for (auto [button, answer] : {std::pair{QMessageBox::Retry, tk::Answer::Retry}, {QMessageBox::Ignore, tk::Answer::Ignore},
                                {QMessageBox::Abort, tk::Answer::Abort}}) {
    whenModal([button](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(button)->click(); });
    EXPECT_EQ(dialogs.message("File.ERR", "File write Error occured", tk::Buttons::AbortRetryIgnore, tk::Icon::Error,
                              "No space left on device"),
              answer);
  }
}

TEST(QtDialogs, FileDialogsOpenInTheFolderLastUsedAndAtFirstInTheHomeFolder) {
  std::string dir = testfs::makeTempDir("dialogs");
  std::string file = dir + "/backup.dat";
  testfs::writeAll(file, "9200000000\r\n");
  velnor::qt::QtDialogs dialogs;
  QString seen;
  whenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    seen = d->directory().absolutePath();
    d->selectFile(QString::fromStdString(file));
    static_cast<QDialog*>(d)->accept();  // the dialog checks the chosen file as for a person
  });
  auto chosen = dialogs.openFile(tk::FileDialogSpec{});
  // The first dialog of this QtDialogs, given an empty spec, opens in the home folder.
  EXPECT_EQ(seen, QDir::homePath());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, file);
  // Saving over an existing file: the tool asks about it itself, so the dialog must not.
  bool askedByDialog = false;
  // The inner watcher only acts if some modal widget appears later; when the file dialog asks
  // nothing, it is left polling after saveFile returns.
  QPointer<QTimer> watchForQuestion;
  whenModal([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    seen = d->directory().absolutePath();
    d->selectFile(QString::fromStdString(file));
    watchForQuestion = whenModal([&](QWidget* box) {
      if (auto* m = qobject_cast<QMessageBox*>(box)) {
        askedByDialog = true;
        m->button(QMessageBox::Yes)->click();
      }
    });
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_EQ(dialogs.saveFile(tk::FileDialogSpec{}), file);
  // The save dialog opened in the folder where the first file was chosen.
  EXPECT_EQ(seen.toStdString(), dir);
  EXPECT_FALSE(askedByDialog);
  // Deleting through the QPointer does nothing if the inner watcher already acted and deleted
  // itself; otherwise it stops a timer that would still be polling.
  delete watchForQuestion.data();
  std::filesystem::remove_all(dir);
}

TEST(QtDialogs, ABareNameGetsDatOnlyUnderTheDatFilterAndOpensAgainAsTyped) {
  std::string dir = testfs::makeTempDir("bare-names");
  velnor::qt::QtDialogs dialogs;
  // Types a name into the dialog as a person would, under the filter given (empty: as offered).
  auto type = [](const QString& name, const QString& filterStartingWith, QString* offered = nullptr) {
    return whenModal([=](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (offered) *offered = edit->text();
      // A filter is selected only when its text starts with the given prefix; an empty prefix
      // leaves the dialog's default filter.
      for (const QString& f : d->nameFilters()) {
        if (!filterStartingWith.isEmpty() && f.startsWith(filterStartingWith)) d->selectNameFilter(f);
      }
      edit->setText(name);
      static_cast<QDialog*>(d)->accept();
    });
  };
  tk::FileDialogSpec dump;
  dump.suggestedName = "EEPROM_1_2026-12-13.dat";
  // The first dialog opens in the home folder; from then on in the folder used last.
  QString offered;
  // Under the all-files filter the bare name stays without an extension; the dialog first offered
  // the spec's suggestedName.
  type(QString::fromStdString(dir + "/eep1"), QString::fromUtf8("すべて"), &offered);
  EXPECT_EQ(dialogs.saveFile(dump), dir + "/eep1");
  EXPECT_EQ(offered, "EEPROM_1_2026-12-13.dat");
  testfs::writeAll(dir + "/eep1", "9200000000\r\n");
  type("eep1", "");
  // A bare name on open resolves in the folder used last and comes back as typed, with no
  // extension added.
  EXPECT_EQ(dialogs.openFile(tk::FileDialogSpec{}), dir + "/eep1");
  type("eep2", "");
  // Under the default filter a bare name gains .dat, while a name with its own extension keeps it.
  EXPECT_EQ(dialogs.saveFile(dump), dir + "/eep2.dat");
  type("eep3.bin", "");
  EXPECT_EQ(dialogs.saveFile(dump), dir + "/eep3.bin");
  std::filesystem::remove_all(dir);
}

TEST(QtDialogs, AListShowsItsHeaderAndRowsAndSaveAnswersTrue) {
  velnor::qt::QtDialogs dialogs;
  const std::vector<std::string> rows = {"Memory      Address  File  Camera", "EEPROM 2    03FE     0001  BEEF"};
  // Both exits are checked: the save button answers true and Close answers false, with header and
  // rows shown, joined by a newline, either way.
  for (bool pressSave : {true, false}) {
    QString header, shownRows;
    whenModal([&](QWidget* w) {
      header = w->findChild<QLabel*>(QStringLiteral("header"))->text();
      shownRows = w->findChild<QPlainTextEdit*>(QStringLiteral("rows"))->toPlainText();
      auto* box = w->findChild<QDialogButtonBox*>();
      if (pressSave) {
        w->findChild<QPushButton*>(QStringLiteral("save"))->click();
      } else {
        box->button(QDialogButtonBox::Close)->click();
      }
    });
    EXPECT_EQ(dialogs.showList("Compare", "e2.dat: 1 word compared, 1 differ", rows), pressSave);
    EXPECT_EQ(header.toStdString(), "e2.dat: 1 word compared, 1 differ");
    EXPECT_EQ(shownRows.toStdString(), rows[0] + "\n" + rows[1]);
  }
}
