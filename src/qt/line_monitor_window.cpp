#include "qt/line_monitor_window.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "link/command_names.h"
#include "link/line_monitor.h"
#include "qt/text.h"
#include "shell/main_window.h"
#include "toolkit/value_text.h"

namespace velnor::qt {

// The rows the filter shows, as positions in the record; texts are made only for the rows drawn.
class LineMonitorTable : public QAbstractTableModel {
 public:
  explicit LineMonitorTable(const LineMonitor& m) : m_(m) {}

  void rebuild(int classFilter) {
    beginResetModel();
    rows_.clear();
    for (size_t i = 0; i < m_.size(); ++i) {
      if (LineMonitor::matches(m_.at(i), classFilter)) rows_.push_back(i);
    }
    endResetModel();
  }
  const LineMonitor::Entry& entry(int row) const { return m_.at(rows_[static_cast<size_t>(row)]); }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const LineMonitor::Entry& e = entry(index.row());
    switch (index.column()) {
      case 0: return q(LineMonitor::timeText(e.ms));
      case 1: return QString::fromLatin1(LineMonitor::direction(e));
      case 2: return q(LineMonitor::hexText(e));
      default: return q(LineMonitor::meaning(e));
    }
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    static const char* const kHeads[] = {"Time", "Dir", "Frame", "Meaning"};
    return QString::fromLatin1(kHeads[section & 3]);
  }

 private:
  const LineMonitor& m_;
  std::vector<size_t> rows_;
};

LineMonitorWindow::LineMonitorWindow(MainWindow& mw, QWidget* parent)
    : QWidget(parent, Qt::Window), mw_(mw), model_(std::make_unique<LineMonitorTable>(*mw.monitor)) {
  setWindowTitle(QStringLiteral("Line Monitor - ") + q(mw.link->port().deviceName()));  // names the link
  resize(760, 420);

  pause_ = new QCheckBox(QStringLiteral("Pause"), this);
  filter_ = new QComboBox(this);
  filter_->addItem(QStringLiteral("All classes"), -1);
  for (const CommandClass& c : commandClasses()) {
    filter_->addItem(q(text::hex2(c.c0) + " " + c.name), static_cast<int>(c.c0));
  }
  auto* copyButton = new QPushButton(QStringLiteral("Copy"), this);
  auto* saveButton = new QPushButton(QStringLiteral("Save..."), this);
  count_ = new QLabel(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(pause_);
  bar->addWidget(new QLabel(QStringLiteral("Class"), this));
  bar->addWidget(filter_);
  bar->addWidget(copyButton);
  bar->addWidget(saveButton);
  bar->addStretch(1);
  bar->addWidget(count_);

  view_ = new QTableView(this);
  view_->setModel(model_.get());
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setWordWrap(false);
  view_->verticalHeader()->setVisible(false);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setColumnWidth(0, 110);
  view_->setColumnWidth(1, 52);
  view_->setColumnWidth(2, 150);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);

  connect(pause_, &QCheckBox::toggled, this, [this](bool on) { setPaused(on); });
  connect(filter_, &QComboBox::currentIndexChanged, this, [this](int) {
    bool paused = pause_->isChecked();
    // A new filter applies to what the paused view holds as well.
    pause_->blockSignals(true);
    pause_->setChecked(false);
    refresh();
    pause_->setChecked(paused);
    pause_->blockSignals(false);
  });
  connect(copyButton, &QPushButton::clicked, this, [this] { copy(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { mw_.saveLineMonitor(classFilter()); });

  // Frames can come thousands a second: the view catches up a few times a second instead.
  timer_ = new QTimer(this);
  timer_->setInterval(250);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  timer_->start();
  refresh();
}

LineMonitorWindow::~LineMonitorWindow() { view_->setModel(nullptr); }

int LineMonitorWindow::classFilter() const { return filter_->currentData().toInt(); }

void LineMonitorWindow::refresh() {
  if (pause_->isChecked()) return;
  if (shownTotal_ == mw_.monitor->total() && shownFilter_ == classFilter()) return;
  shownTotal_ = mw_.monitor->total();
  shownFilter_ = classFilter();
  // Follow the newest line unless the user has scrolled up to read.
  QScrollBar* sb = view_->verticalScrollBar();
  bool atEnd = sb->value() == sb->maximum();
  model_->rebuild(classFilter());
  if (atEnd) view_->scrollToBottom();
  count_->setText(QStringLiteral("%1 shown").arg(model_->rowCount()));
}

void LineMonitorWindow::setPaused(bool paused) {
  if (pause_->isChecked() != paused) pause_->setChecked(paused);
  if (!paused) refresh();
}

void LineMonitorWindow::setClassFilter(int c0) {
  int i = filter_->findData(c0);
  if (i >= 0) filter_->setCurrentIndex(i);
}

int LineMonitorWindow::rowCount() const { return model_->rowCount(); }

QString LineMonitorWindow::copyText() const {
  QModelIndexList rows = view_->selectionModel() ? view_->selectionModel()->selectedRows() : QModelIndexList();
  std::vector<int> picked;
  for (const QModelIndex& i : rows) picked.push_back(i.row());
  std::sort(picked.begin(), picked.end());
  if (picked.empty()) {
    for (int r = 0; r < model_->rowCount(); ++r) picked.push_back(r);
  }
  std::string out;
  for (int r : picked) out += LineMonitor::line(model_->entry(r)) + "\n";
  return q(out);
}

void LineMonitorWindow::copy() { QApplication::clipboard()->setText(copyText()); }

}  // namespace velnor::qt
