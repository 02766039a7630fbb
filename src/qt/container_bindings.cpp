#include "qt/container_bindings.h"

#include <algorithm>
#include <functional>

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt/focus.h"
#include "qt/row_flow_layout.h"
#include "qt/text.h"

namespace velnor::qt {

BoxBinding::BoxBinding(tk::Control& c, QWidget* box, QLabel* caption) : Binding(c, box, box), caption_(caption) {}

void BoxBinding::refreshValue() {
  if (auto* g = qobject_cast<QGroupBox*>(widget_)) g->setTitle(q(control_.caption()));
  if (caption_) caption_->setText(q(control_.caption()));
}

RadioGroupBinding::RadioGroupBinding(tk::RadioGroup& c, QWidget* parent)
    : Binding(c, nullptr, nullptr), c_(c), box_(new QGroupBox(parent)), grid_(new QGridLayout(box_)),
      group_(new QButtonGroup(box_)) {
  cell_ = widget_ = box_;
  grid_->setContentsMargins(6, 2, 6, 4);
  grid_->setHorizontalSpacing(10);
  grid_->setVerticalSpacing(0);
  // Clicking the selected item again is no change: the model ignores it.
  onUser(group_, &QButtonGroup::idClicked, [&c](int id) { c.userSelect(id); });
  rebuildButtons();
}

QAbstractButton* RadioGroupBinding::button(int i) const { return group_->button(i); }

void RadioGroupBinding::rebuildButtons() {
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  items_ = c_.items();
  int n = static_cast<int>(items_.size());
  int columns = std::max(1, c_.columns());
  int perColumn = std::max(1, (n + columns - 1) / columns);
  for (int i = 0; i < n; ++i) {
    auto* b = new QRadioButton(q(items_[static_cast<size_t>(i)]), box_);
    group_->addButton(b, i);
    grid_->addWidget(b, i % perColumn, i / perColumn);
    if (box_->isVisible()) b->show();
  }
}

void RadioGroupBinding::refreshValue() {
  QSignalBlocker blockGroup(group_);
  box_->setTitle(q(c_.caption()));
  if (items_ != c_.items()) rebuildButtons();
  std::vector<QObject*> buttons;
  for (QAbstractButton* b : group_->buttons()) buttons.push_back(b);
  SignalsBlocked blockButtons(buttons);
  // An exclusive group cannot show "none selected": lift it while the states are set.
  group_->setExclusive(false);
  for (QAbstractButton* b : group_->buttons()) b->setChecked(group_->id(b) == c_.itemIndex());
  group_->setExclusive(true);
}

TabControlBinding::TabControlBinding(tk::TabControl& c, QWidget* parent)
    : Binding(c, nullptr, nullptr), c_(c) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  tabRows_ = new QWidget(box);
  tabRows_->setObjectName(QStringLiteral("TabRows"));
  auto* rows = new RowFlowLayout(tabRows_);
  rows->setSpacing(2);
  tabRows_->setStyleSheet(QStringLiteral(
      "QToolButton { padding: 3px 9px; border: 1px solid palette(mid); border-radius: 3px;"
      " background: palette(button); }"
      "QToolButton:checked { background: palette(base); border-color: palette(highlight); font-weight: bold; }"
      "QToolButton:disabled { color: palette(mid); }"));
  tabs_ = new QTabWidget(box);
  tabs_->tabBar()->hide();
  // Neither the tab widget nor its hidden tab bar is a stop for Tab: the tab buttons are above,
  // Ctrl+Tab and Ctrl+PgDn change pages from anywhere in the window.
  tabs_->setFocusPolicy(Qt::NoFocus);
  tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
  // A page change, whoever made it, leaves the focus where the person put it when that is
  // outside the page area (the top bar's camera ID, say); focus that was on the page left goes
  // to the page shown, not to a control of it and never out of the page area.
  if (auto* stack = tabs_->findChild<QStackedWidget*>()) {
    keep(QObject::connect(stack, &QStackedWidget::currentChanged, tabs_, [this](int) {
      QWidget* page = tabs_->currentWidget();
      QWidget* focus = tabs_->window()->focusWidget();
      if (page && (!focus || tabs_->isAncestorOf(focus) || !focus->isVisible())) restOnPage(page);
    }));
  }
  column->addWidget(tabRows_);
  column->addWidget(tabs_, 1);
  cell_ = box;
  widget_ = tabs_;
  pages_.resize(c.pages().size(), nullptr);
  onUser(tabs_, &QTabWidget::currentChanged, [this](int qi) {
    int mi = modelIndexOf(qi);
    if (mi >= 0) c_.userSelect(mi);
  });
}

void TabControlBinding::rebuildTabButtons() {
  for (QToolButton* b : tabButtons_) delete b;
  tabButtons_.clear();
  for (size_t qi = 0; qi < shown_.size(); ++qi) {
    auto* b = new QToolButton(tabRows_);
    b->setCheckable(true);
    b->setAutoExclusive(false);
    // The page itself takes the focus; Ctrl+Tab and Ctrl+PgDn go from page to page.
    b->setFocusPolicy(Qt::NoFocus);
    tabRows_->layout()->addWidget(b);
    // A click selects the tab as a click on a tab would; the model may keep the page it has,
    // and the refresh after it sets every button's state from the model.
    keep(QObject::connect(b, &QToolButton::clicked, b, [this, qi] {
      const int index = static_cast<int>(qi);
      if (tabs_->currentIndex() != index) {
        tabs_->setCurrentIndex(index);
      } else {
        refresh();
      }
    }));
    tabButtons_.push_back(b);
  }
}

void TabControlBinding::setPageWidget(int modelIndex, QWidget* page) { pages_.at(static_cast<size_t>(modelIndex)) = page; }

int TabControlBinding::modelIndexOf(int qtIndex) const {
  return qtIndex >= 0 && qtIndex < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(qtIndex)] : -1;
}

int TabControlBinding::qtIndexOf(int modelIndex) const {
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (shown_[i] == modelIndex) return static_cast<int>(i);
  }
  return -1;
}

void TabControlBinding::refreshValue() {
  QSignalBlocker block(tabs_);
  std::vector<int> want;
  const auto& pages = c_.pages();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i]->tabVisible() && pages_[i]) want.push_back(static_cast<int>(i));
  }
  if (want != shown_) {
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (int mi : want) tabs_->addTab(pages_[static_cast<size_t>(mi)], QString());
    shown_ = want;
    rebuildTabButtons();
  }
  for (size_t qi = 0; qi < shown_.size(); ++qi) {
    const tk::TabPage* p = pages[static_cast<size_t>(shown_[qi])];
    tabs_->setTabText(static_cast<int>(qi), q(p->caption()));
    tabs_->setTabEnabled(static_cast<int>(qi), p->enabled());
    QSignalBlocker blockButton(tabButtons_[qi]);
    tabButtons_[qi]->setText(q(p->caption()));
    tabButtons_[qi]->setEnabled(p->enabled());
  }
  int qi = qtIndexOf(c_.activeIndex());
  if (qi >= 0 && tabs_->currentIndex() != qi) tabs_->setCurrentIndex(qi);
  for (size_t i = 0; i < tabButtons_.size(); ++i) {
    QSignalBlocker blockButton(tabButtons_[i]);
    tabButtons_[i]->setChecked(static_cast<int>(i) == tabs_->currentIndex());
  }
}

namespace {

// The note's room: two lines, and the padding its style sheet gives it.
constexpr int kNoteLines = 2, kNotePadY = 2;

// Fits the note to its label again whenever the label's width changes.
class NoteFitter : public QObject {
 public:
  NoteFitter(QObject* parent, std::function<void()> fit) : QObject(parent), fit_(std::move(fit)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) fit_();
    return false;
  }

 private:
  std::function<void()> fit_;
};

// The note as far as it fits the row's two lines at the label's width.
void fitNote(QLabel* note, const QString& full) {
  const QFontMetrics fm = note->fontMetrics();
  // Inside the padding its style sheet gives it, as the label lays the text out.
  const int width = note->contentsRect().width();
  const int height = note->contentsRect().height();
  auto fits = [&](const QString& t) {
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, t);
    return r.width() <= width && r.height() <= height;
  };
  QString shown = full;
  if (!full.isEmpty() && width > 0 && !fits(full)) {
    const QString more = QStringLiteral("...");
    qsizetype low = 0, high = full.size();
    while (low < high) {
      const qsizetype mid = (low + high + 1) / 2;
      if (fits(full.left(mid) + more)) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    shown = full.left(low) + more;
  }
  if (note->text() != shown) note->setText(shown);
  note->setToolTip(shown == full ? QString() : full);
}

}  // namespace

StatusBarBinding::StatusBarBinding(tk::StatusBar& c, QStatusBar* bar) : Binding(c, bar, bar), c_(c) {
  bar->setSizeGripEnabled(true);
  for (int i = 0; i < c.panelCount(); ++i) {
    auto* l = new QLabel(bar);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(c.panelWidth(i));
    l->setMaximumWidth(c.panelWidth(i));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addWidget(l);
    panels_.push_back(l);
  }
  // The notice has a row of its own right above the status bar, as wide as the window: beside
  // the panels it was cut off once a panel had grown with a long frame. It shows only when it
  // has a text.
  note_ = new QLabel(bar);
  showNoteTone();
  note_->setWordWrap(true);
  // The row keeps its height whatever the note says: a note that wrapped onto another line used
  // to take that line from the page, which then moved under the mouse. Two lines of bold text
  // are kept; a note longer than that at the window's width ends in "..." and is whole in its
  // tooltip.
  {
    QFont bold = note_->font();
    bold.setBold(true);
    note_->setFixedHeight(kNoteLines * QFontMetrics(bold).lineSpacing() + 2 * kNotePadY);
  }
  note_->installEventFilter(new NoteFitter(note_, [this] { fitNote(note_, q(c_.note())); }));
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Left of it, how the tool is connected (the device, the line settings found, a failure).
  line_ = new QLabel(bar);
  line_->setStyleSheet("QLabel { color: #404040; padding: 2px 4px; }");
  line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (auto* window = qobject_cast<QMainWindow*>(bar->parentWidget())) {
    noteRow_ = new QToolBar(window);
    noteRow_->setObjectName(QStringLiteral("NoteRow"));
    noteRow_->setMovable(false);
    noteRow_->setFloatable(false);
    noteRow_->toggleViewAction()->setVisible(false);
    line_->setParent(noteRow_);
    note_->setParent(noteRow_);
    // A tool bar shows and hides its widgets through their actions.
    lineAction_ = noteRow_->addWidget(line_);
    noteAction_ = noteRow_->addWidget(note_);
    note_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    window->addToolBar(Qt::BottomToolBarArea, noteRow_);
    // Shown from the start, with or without a text, so the page area never changes height.
    noteRow_->setFixedHeight(noteRow_->sizeHint().height());
  } else {
    note_->setVisible(false);
    line_->setVisible(false);
    bar->addWidget(line_);
    bar->addWidget(note_, 1);
  }
}


// An alert (no reply, a change not sent, a word given up) stands out in dark red and bold; a plain
// note (a transfer's time left, resends, its end) reads like the rest of the window.
void StatusBarBinding::showNoteTone() {
  if (toneShown_ && *toneShown_ == c_.noteTone()) return;
  toneShown_ = c_.noteTone();
  note_->setStyleSheet(c_.noteTone() == tk::StatusBar::Tone::Alert
                           ? "QLabel { color: #a00000; font-weight: bold; padding: 2px 4px; }"
                           : "QLabel { padding: 2px 4px; }");
}

void StatusBarBinding::refreshValue() {
  showNoteTone();
  fitNote(note_, q(c_.note()));
  line_->setText(q(c_.line()));
  if (noteRow_) {
    noteAction_->setVisible(!c_.note().empty());
    lineAction_->setVisible(!c_.line().empty());
  } else {
    note_->setVisible(!c_.note().empty());
    line_->setVisible(!c_.line().empty());
  }
  for (int i = 0; i < c_.panelCount(); ++i) {
    QLabel* l = panels_[static_cast<size_t>(i)];
    l->setText(q(c_.panel(i)));
    // A panel is as wide as designed, and wider when a text would not fit: it never shrinks
    // again, so the panels do not jump about with every frame.
    int needed = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->frameWidth() + 8;
    if (needed > l->maximumWidth()) {
      l->setMinimumWidth(needed);
      l->setMaximumWidth(needed);
    }
  }
}

MenuItemBinding::MenuItemBinding(tk::MenuItem& c, QAction* action, QMenu* menu, QChar key)
    : Binding(c, nullptr, nullptr), action_(action), key_(key) {
  // A menu raises its click when it opens, an item when it is chosen.
  if (menu) {
    onUser(menu, &QMenu::aboutToShow, [&c] { c.userClick(); });
  } else {
    onUser(action, &QAction::triggered, [&c](bool) { c.userClick(); });
  }
}

void MenuItemBinding::refreshValue() {
  QSignalBlocker block(action_);
  const auto& item = static_cast<const tk::MenuItem&>(control_);
  action_->setCheckable(item.checkable);
  action_->setChecked(item.checked());
  action_->setText(withAccessKey(control_.caption(), key_));
  action_->setEnabled(control_.enabled());
  action_->setVisible(control_.visible());
}

}  // namespace velnor::qt
