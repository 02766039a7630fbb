#include "qt/view.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <utility>

#include "qt/binding.h"
#include "qt/container_bindings.h"
#include "qt/focus.h"
#include "qt/form_view.h"
#include "qt/line_monitor_window.h"
#include "shell/app.h"
#include "toolkit/screen.h"

namespace velnor::qt {

View::View(App& app) : app_(app) {
  form2_ = std::make_unique<FormView>(app.form2(), false);
  widenAddressField();
  form3_ = std::make_unique<FormView>(app.form3(), false);
  if (MainWindow* mw = app.form1()) buildMainWindow(*mw);

  previousCreated_ = app.onMainWindowCreated;
  previousDestroying_ = app.onMainWindowDestroying;
  app.onMainWindowCreated = [this](MainWindow& mw) {
    if (previousCreated_) previousCreated_(mw);
    buildMainWindow(mw);
  };
  app.onMainWindowDestroying = [this](MainWindow& mw) {
    dropMainWindow();
    if (previousDestroying_) previousDestroying_(mw);
  };

  previousCursorHook_ = app.screen().onChange;
  app.screen().onChange = [this] {
    if (previousCursorHook_) previousCursorHook_();
    showCursor();
  };
  showCursor();
}

View::~View() {
  app_.onMainWindowCreated = previousCreated_;
  app_.onMainWindowDestroying = previousDestroying_;
  app_.screen().onChange = previousCursorHook_;
  if (waitCursor_) QApplication::restoreOverrideCursor();
  dropMainWindow();
  form3_.reset();
  form2_.reset();
}

void View::widenAddressField() {
  // The chooser's address field shows a whole address as a technician types it, the longest
  // host and port there are, in whatever font the desktop gives.
  auto* edit = qobject_cast<QLineEdit*>(widget(app_.form2().get<tk::Edit>("NetAddress")));
  if (!edit) return;
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  const QMargins m = edit->textMargins();
  const int text = edit->fontMetrics().horizontalAdvance(QString::fromLatin1(kLongestAddress)) + m.left() + m.right();
  // The frame and the padding a line edit draws around its text, as the style has them.
  const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) + 8;
  edit->setMinimumWidth(std::max(edit->minimumWidth(), text + frame));
  // The lines under it span the field and the list of recent addresses beside it.
  int width = edit->minimumWidth();
  if (QWidget* recent = widget(app_.form2().get<tk::ComboBox>("NetRecent"))) width += 6 + recent->sizeHint().width();
  steadyLines(width);
}

void View::steadyLines(int width) {
  // What the chooser says under the address field changes with every key typed, from nothing to
  // a refusal of several lines: the lines wrap within the field's width and keep a fixed room,
  // so that the field and the window stay where they are while the address is typed.
  struct Room {
    const char* name;
    int lines;
  };
  for (const Room& room : {Room{"NetMessage", 5}, Room{"PortDevice", 2}}) {
    auto* label = qobject_cast<QLabel*>(widget(app_.form2().get<tk::Label>(room.name)));
    if (!label) continue;
    label->setWordWrap(true);
    const QMargins m = label->contentsMargins();
    label->setFixedSize(width, room.lines * label->fontMetrics().lineSpacing() + m.top() + m.bottom());
  }
}

void View::buildMainWindow(MainWindow& mw) {
  dropMainWindow();
  // The main window always opens at the form's position: the top left corner.
  form1_ = std::make_unique<FormView>(mw.form, true);
  mw.onShowLineMonitor = [this, &mw] { showLineMonitor(mw); };
  // The title bar's close is "Exit": it asks first while work runs.
  form1_->window()->onCloseRequest = [&mw] { mw.ExitClick(); };
  // The line monitor shows this window's line: it closes with it. The window's pointer tells
  // whether this view still draws the main window (it goes with the view).
  QPointer<QWidget> drawn = form1_->window();
  mw.form.onClose = [this, drawn, closing = std::move(mw.form.onClose)] {
    if (closing) closing();
    if (drawn && monitor_) monitor_->hide();
  };
  addKeys(mw);
  // The window opens with the focus on the page, not in the first control there is (the top
  // bar's camera ID, where typed digits would change the ID of every command).
  if (auto* tabs = dynamic_cast<TabControlBinding*>(form1_->binding(*mw.PageControl1))) restOnPage(tabs->tabs()->currentWidget());
}

void View::addKeys(MainWindow& mw) {
  auto* w = qobject_cast<QMainWindow*>(form1_->window());
  if (!w) return;
  // Esc is "Cancel" while the main window has the keyboard: an open menu, a drop-down list or a
  // dialog is a window of its own and takes its Esc itself. The button's click, so a hidden or
  // disabled "Cancel" does nothing, as with the mouse.
  if (auto* cancel = qobject_cast<QAbstractButton*>(widget(mw.form.get<tk::Button>("CancelPush")))) {
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, cancel, [cancel] {
      if (cancel->isVisible() && cancel->isEnabled()) cancel->click();
    });
  }
  // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one before,
  // wherever the focus is in the window; a page that cannot be chosen is passed over.
  if (auto* tabs = dynamic_cast<TabControlBinding*>(form1_->binding(*mw.PageControl1))) {
    QTabWidget* t = tabs->tabs();
    auto step = [t](int by) {
      const int n = t->count();
      for (int k = 1; k < n; ++k) {
        const int i = ((t->currentIndex() + by * k) % n + n) % n;
        if (t->isTabEnabled(i)) {
          t->setCurrentIndex(i);
          return;
        }
      }
    };
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_Tab, +1},
        {Qt::CTRL | Qt::Key_PageDown, +1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto& [key, by] : keys) {
      auto* shortcut = new QShortcut(QKeySequence(key), w);
      shortcut->setContext(Qt::WindowShortcut);
      QObject::connect(shortcut, &QShortcut::activated, t, [step, by = by] { step(by); });
    }
  }
  // F10 opens the first menu; the arrow keys go on from there.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), w);
  f10->setContext(Qt::WindowShortcut);
  QObject::connect(f10, &QShortcut::activated, w, [w] {
    QMenuBar* bar = w->menuBar();
    for (QAction* a : bar->actions()) {
      if (a->isVisible() && a->isEnabled()) {
        bar->setActiveAction(a);
        return;
      }
    }
  });
}

void View::dropMainWindow() {
  // The monitor reads the main window's record: it goes first.
  monitor_.reset();
  form1_.reset();
}

void View::showLineMonitor(MainWindow& mw) {
  if (!monitor_) monitor_ = std::make_unique<LineMonitorWindow>(mw);
  monitor_->show();
  monitor_->raise();
}

void View::showCursor() {
  bool wait = app_.screen().cursor() == tk::Cursor::Hourglass;
  if (wait == waitCursor_) return;
  waitCursor_ = wait;
  if (wait) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

FormView* View::viewOf(const tk::Control& control) const {
  const tk::Control* root = &control;
  while (root->parent()) root = root->parent();
  for (FormView* v : {form1_.get(), form2_.get(), form3_.get()}) {
    if (v && &v->form() == root) return v;
  }
  return nullptr;
}

QWidget* View::window(const tk::Form& form) const {
  FormView* v = viewOf(form);
  return v ? v->window() : nullptr;
}

Binding* View::binding(const tk::Control& control) const {
  FormView* v = viewOf(control);
  return v ? v->binding(control) : nullptr;
}

QWidget* View::widget(const tk::Control& control) const {
  Binding* b = binding(control);
  return b ? b->widget() : nullptr;
}

}  // namespace velnor::qt
