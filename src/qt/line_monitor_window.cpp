#include "qt/line_monitor_window.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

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
#include <QAbstractItemView>
#include <QLineEdit>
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
namespace {

// The window's width as it opens, and the most it needs: beside the main window on a 1366 screen.
constexpr int kWidth = 600;
// The class drop-down's width in characters: "9F DSP send-set read" whole, longer names cut.
constexpr int kClassChars = 20;

}  // namespace

// The rows the filter shows, as the record's entry numbers; texts are made only for the rows
// drawn. Live, the entries are read from the record; paused, from a copy taken at the pause.
class LineMonitorTable : public QAbstractTableModel {
 public:
  explicit LineMonitorTable(const LineMonitor& m) : m_(m) {}

  // The rows from scratch, from the record or, paused, from the copy.
  void rebuild(const LineMonitor::Filter& filter) {
    beginResetModel();
    filter_ = filter;
    rows_.clear();
    uint64_t first = frozen_ ? frozenFirst_ : m_.firstNumber();
    uint64_t end = frozen_ ? frozenFirst_ + copy_.size() : m_.total();
    for (uint64_t n = first; n < end; ++n) {
      if (LineMonitor::matches(*source(n), filter_)) rows_.push_back(n);
    }
    next_ = end;
    endResetModel();
  }

  // Catches up with the record: the rows whose entries the ring has let go leave the top, the
  // new entries that pass the filter are appended. Returns the rows taken from the top.
  int follow() {
    uint64_t first = m_.firstNumber();
    size_t gone = 0;
    while (gone < rows_.size() && rows_[gone] < first) ++gone;
    if (gone) {
      beginRemoveRows({}, 0, static_cast<int>(gone) - 1);
      rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(gone));
      endRemoveRows();
    }
    std::vector<uint64_t> added;
    for (uint64_t n = std::max(next_, first); n < m_.total(); ++n) {
      if (LineMonitor::matches(*m_.find(n), filter_)) added.push_back(n);
    }
    next_ = m_.total();
    if (!added.empty()) {
      int at = static_cast<int>(rows_.size());
      beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
      rows_.insert(rows_.end(), added.begin(), added.end());
      endInsertRows();
    }
    return static_cast<int>(gone);
  }

  // Keeps the record as it stands now (after a follow) for the paused rows.
  void freeze() {
    frozenFirst_ = m_.firstNumber();
    copy_.clear();
    copy_.reserve(m_.size());
    for (size_t i = 0; i < m_.size(); ++i) copy_.push_back(m_.at(i));
    frozen_ = true;
  }
  void thaw() {
    frozen_ = false;
    std::vector<LineMonitor::Entry>().swap(copy_);
  }

  // nullptr only live, for a row whose entry the ring let go since the last follow.
  const LineMonitor::Entry* entry(int row) const { return source(rows_[static_cast<size_t>(row)]); }
  // Redraws the rows: an entry the record already held can still change (a stray run that goes on).
  void touch() {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 3));
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid()) return {};
    const LineMonitor::Entry* e = entry(index.row());
    if (!e) return {};
    // The meaning column is cut at the window's edge: its whole text is the cell's tooltip.
    if (role == Qt::ToolTipRole) return index.column() == 3 ? q(LineMonitor::meaning(*e)) : QVariant();
    switch (index.column()) {
      case 0: return q(LineMonitor::timeText(e->ms));
      case 1: return QString::fromLatin1(LineMonitor::direction(*e));
      case 2: return q(LineMonitor::hexText(*e));
      default: return q(LineMonitor::meaning(*e));
    }
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    static const char* const kHeads[] = {"Time", "Dir", "Frame", "Meaning"};
    return QString::fromLatin1(kHeads[section & 3]);
  }

 private:
  const LineMonitor::Entry* source(uint64_t n) const {
    if (!frozen_) return m_.find(n);
    return n >= frozenFirst_ && n - frozenFirst_ < copy_.size() ? &copy_[n - frozenFirst_] : nullptr;
  }

  const LineMonitor& m_;
  LineMonitor::Filter filter_;
  std::deque<uint64_t> rows_;
  uint64_t next_ = 0;  // the record's entries before this number have been looked at
  bool frozen_ = false;
  uint64_t frozenFirst_ = 0;
  std::vector<LineMonitor::Entry> copy_;
};

LineMonitorWindow::LineMonitorWindow(MainWindow& mw, QWidget* parent)
    : QWidget(parent, Qt::Window), mw_(mw), model_(std::make_unique<LineMonitorTable>(*mw.monitor)) {
  setWindowTitle(QStringLiteral("Line Monitor - ") + q(mw.link->port().deviceName()));  // names the link
  // Beside the main window (760 pixels wide) on a 1366-pixel screen.
  resize(kWidth, 420);

  pause_ = new QCheckBox(QStringLiteral("Pause"), this);
  filter_ = new QComboBox(this);
  filter_->addItem(QStringLiteral("All classes"), -1);
  for (const CommandClass& c : commandClasses()) {
    filter_->addItem(q(text::hex2(c.c0) + " " + c.name), static_cast<int>(c.c0));
  }
  // The drop-down keeps its width whatever class names it holds, so the window does not widen
  // when a class is added; its list opens as wide as its longest name.
  filter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  filter_->setMinimumContentsLength(kClassChars);
  filter_->view()->setMinimumWidth(filter_->view()->sizeHintForColumn(0) + 2 * filter_->view()->frameWidth() + 24);
  errorsOnly_ = new QCheckBox(QStringLiteral("Errors only"), this);
  errorsOnly_->setToolTip(QStringLiteral("Only dropped replies, stray bytes, error replies, replies passed over, "
                                         "frames sent again and port failures"));
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search"));
  search_->setClearButtonEnabled(true);
  // Room for a frame's hex or a handler's name, so the field does not shrink to nothing beside
  // the buttons.
  search_->setMinimumWidth(search_->fontMetrics().horizontalAdvance(QStringLiteral("Trans_end_ALC 9403")));
  search_->setToolTip(QStringLiteral("Only the lines holding this text (case aside)"));
  auto* clearButton = new QPushButton(QStringLiteral("Clear"), this);
  clearButton->setToolTip(QStringLiteral("Empties the record: only lines from now on are shown, copied and saved"));
  auto* copyButton = new QPushButton(QStringLiteral("Copy"), this);
  auto* saveButton = new QPushButton(QStringLiteral("Save..."), this);
  count_ = new QLabel(this);

  // Two rows, so the window is narrow enough to sit beside the main window with every control
  // whole: what the list shows, then the search and what to do with the lines.
  auto* bar = new QHBoxLayout;
  bar->addWidget(pause_);
  bar->addWidget(new QLabel(QStringLiteral("Class"), this));
  bar->addWidget(filter_);
  bar->addWidget(errorsOnly_);
  bar->addStretch(1);
  bar->addWidget(count_);
  auto* actions = new QHBoxLayout;
  actions->addWidget(search_, 1);
  actions->addWidget(clearButton);
  actions->addWidget(copyButton);
  actions->addWidget(saveButton);

  view_ = new QTableView(this);
  view_->setModel(model_.get());
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setWordWrap(false);
  // A row a step: the place read is kept by moving back as many steps as rows left the top.
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->verticalHeader()->setVisible(false);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setColumnWidth(0, 110);
  view_->setColumnWidth(1, 52);
  view_->setColumnWidth(2, 150);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addLayout(actions);
  layout->addWidget(view_, 1);

  connect(pause_, &QCheckBox::toggled, this, [this](bool on) { setPaused(on); });
  connect(filter_, &QComboBox::currentIndexChanged, this, [this](int) { applyFilter(); });
  connect(errorsOnly_, &QCheckBox::toggled, this, [this](bool) { applyFilter(); });
  connect(search_, &QLineEdit::textChanged, this, [this](const QString&) { applyFilter(); });
  connect(clearButton, &QPushButton::clicked, this, [this] { clear(); });
  connect(copyButton, &QPushButton::clicked, this, [this] { copy(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

  // Frames can come thousands a second: the view catches up a few times a second instead.
  timer_ = new QTimer(this);
  timer_->setInterval(250);
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  timer_->start();
  applyFilter();
}

LineMonitorWindow::~LineMonitorWindow() { view_->setModel(nullptr); }

LineMonitor::Filter LineMonitorWindow::currentFilter() const {
  LineMonitor::Filter f;
  f.classFilter = filter_->currentData().toInt();
  f.errorsOnly = errorsOnly_->isChecked();
  f.search = search_->text().toStdString();
  return f;
}

void LineMonitorWindow::refresh() {
  if (paused_ || shownRevision_ == mw_.monitor->revision()) return;
  shownRevision_ = mw_.monitor->revision();
  // Follow the newest line unless the user has scrolled up to read; then keep the lines read in
  // place as older ones leave the top.
  QScrollBar* sb = view_->verticalScrollBar();
  bool atEnd = sb->value() == sb->maximum();
  int top = sb->value();
  int gone = model_->follow();
  model_->touch();
  if (atEnd) {
    view_->scrollToBottom();
  } else if (gone) {
    sb->setValue(std::max(0, top - gone));
  }
  showCount();
}

void LineMonitorWindow::applyFilter() {
  // Paused, the new filter picks from the paused lines.
  model_->rebuild(currentFilter());
  if (!paused_) shownRevision_ = mw_.monitor->revision();
  view_->scrollToBottom();
  showCount();
}

void LineMonitorWindow::showCount() { count_->setText(QStringLiteral("%1 shown").arg(model_->rowCount())); }

void LineMonitorWindow::setPaused(bool paused) {
  if (pause_->isChecked() != paused) pause_->setChecked(paused);  // comes back here through toggled
  if (paused == paused_) return;
  if (paused) {
    refresh();
    model_->freeze();
    paused_ = true;
  } else {
    paused_ = false;
    model_->thaw();
    refresh();
  }
}

void LineMonitorWindow::setClassFilter(int c0) {
  int i = filter_->findData(c0);
  if (i >= 0) filter_->setCurrentIndex(i);
}

void LineMonitorWindow::setErrorsOnly(bool on) { errorsOnly_->setChecked(on); }

void LineMonitorWindow::setSearch(const QString& text) { search_->setText(text); }

void LineMonitorWindow::clear() {
  // The record goes, not only the rows: what Copy and Save take is what the window shows, and
  // a paused window keeps showing nothing until it goes on.
  mw_.monitor->clear();
  if (paused_) model_->freeze();
  applyFilter();
}

int LineMonitorWindow::rowCount() const { return model_->rowCount(); }

QString LineMonitorWindow::copyText() const {
  QModelIndexList rows = view_->selectionModel() ? view_->selectionModel()->selectedRows() : QModelIndexList();
  std::vector<int> picked;
  for (const QModelIndex& i : rows) picked.push_back(i.row());
  std::sort(picked.begin(), picked.end());
  if (picked.empty()) return q(shownText());
  std::string out;
  for (int r : picked) {
    if (const LineMonitor::Entry* e = model_->entry(r)) out += LineMonitor::line(*e) + "\n";
  }
  return q(out);
}

std::string LineMonitorWindow::shownText() const {
  std::string out;
  for (int r = 0; r < model_->rowCount(); ++r) {
    if (const LineMonitor::Entry* e = model_->entry(r)) out += LineMonitor::line(*e) + "\n";
  }
  return out;
}

void LineMonitorWindow::copy() {
  refresh();
  QApplication::clipboard()->setText(copyText());
}

bool LineMonitorWindow::save() {
  // Live, the lines shown are brought up to the record first; paused, they are what Pause holds.
  refresh();
  return mw_.saveLineMonitor(shownText());
}

}  // namespace velnor::qt
