// The line monitor window (menu "Option" / "Line Monitor"): the frames on the line as they
// happen, with Pause, a class filter, an errors-only filter, a search, Clear, Copy and Save. It only reads the monitor's record; the
// record keeps filling while the window is paused or closed.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "link/line_monitor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace velnor {
class MainWindow;
}

namespace velnor::qt {

class LineMonitorTable;

class LineMonitorWindow : public QWidget {
 public:
  explicit LineMonitorWindow(MainWindow& mw, QWidget* parent = nullptr);
  ~LineMonitorWindow() override;

  // Pulls what the record gained since the last refresh (nothing while paused): new lines are
  // appended and lines the record has let go leave the top, so the selection and the place the
  // user has scrolled to stay on their lines.
  void refresh();
  // Paused, the window keeps its own copy of the record as it stood, so the rows keep showing
  // what was paused however far the record's ring turns meanwhile.
  void setPaused(bool paused);
  void setClassFilter(int c0);  // -1: every class; while paused, applies to the paused lines
  void setErrorsOnly(bool on);
  void setSearch(const QString& text);  // lines holding the text, case aside; "" shows all
  // Empties the record: the lines shown go, and lines from now on appear as they come.
  void clear();
  // The lines shown (the selected ones when there is a selection), as the clipboard gets them.
  QString copyText() const;
  void copy();
  // Every line shown, as "Save..." writes it.
  std::string shownText() const;
  bool save();
  int rowCount() const;

  QCheckBox* pauseBox() const { return pause_; }
  QComboBox* filterBox() const { return filter_; }
  QCheckBox* errorsOnlyBox() const { return errorsOnly_; }
  QLineEdit* searchField() const { return search_; }
  QTableView* table() const { return view_; }

 private:
  LineMonitor::Filter currentFilter() const;
  void applyFilter();
  void showCount();

  MainWindow& mw_;
  QCheckBox* pause_;
  QComboBox* filter_;
  QCheckBox* errorsOnly_;
  QLineEdit* search_;
  QLabel* count_;
  QTableView* view_;
  QTimer* timer_;
  std::unique_ptr<LineMonitorTable> model_;
  bool paused_ = false;
  // The record's revision the rows were last brought up to.
  unsigned long long shownRevision_ = ~0ULL;
};

}  // namespace velnor::qt
