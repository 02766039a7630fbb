// The line monitor window (menu "Option" / "Line Monitor"): the frames on the line as they
// happen, with Pause, a class filter, Copy and Save. It only reads the monitor's record; the
// record keeps filling while the window is paused or closed.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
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

  // Pulls what the record gained since the last refresh (nothing while paused).
  void refresh();
  void setPaused(bool paused);
  void setClassFilter(int c0);  // -1: every class
  // The lines shown (the selected ones when there is a selection), as the clipboard gets them.
  QString copyText() const;
  void copy();
  int rowCount() const;

  QCheckBox* pauseBox() const { return pause_; }
  QComboBox* filterBox() const { return filter_; }
  QTableView* table() const { return view_; }

 private:
  int classFilter() const;

  MainWindow& mw_;
  QCheckBox* pause_;
  QComboBox* filter_;
  QLabel* count_;
  QTableView* view_;
  QTimer* timer_;
  std::unique_ptr<LineMonitorTable> model_;
  // What the table shows was built from this many recorded entries with this filter.
  unsigned long long shownTotal_ = ~0ULL;
  int shownFilter_ = -2;
};

}  // namespace velnor::qt
