#include "qt/form_view.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt/container_bindings.h"
#include "qt/leaf_bindings.h"
#include "qt/page_flow_layout.h"
#include "qt/row_flow_layout.h"
#include "qt/text.h"

namespace velnor::qt {

void FormWindow::closeEvent(QCloseEvent* e) {
  if (!onCloseRequest) {
    QMainWindow::closeEvent(e);
    return;
  }
  e->ignore();
  onCloseRequest();
}

namespace {

// The window of a form: its caption, and shown or hidden as the form is.
class FormBinding : public Binding {
 public:
  FormBinding(tk::Form& f, FormWindow* w, bool place) : Binding(f, w, w), f_(f), w_(w), place_(place) {}
  void refreshValue() override {
    w_->setWindowTitle(q(f_.caption()));
    if (f_.shown() && !w_->isVisible()) {
      if (place_) w_->move(f_.left, f_.top);
      w_->show();
    } else if (!f_.shown() && w_->isVisible()) {
      w_->hide();
    }
  }

 protected:
  bool drawsVisibility() const override { return false; }

 private:
  tk::Form& f_;
  FormWindow* w_;
  bool place_;
};

// Containers that take the room left over in their parent (the page area).
bool expands(const tk::Control& c) {
  if (c.kind() == tk::Kind::TabControl) return true;
  if (c.kind() != tk::Kind::Panel && c.kind() != tk::Kind::GroupBox) return false;
  for (const tk::Control* child : c.children()) {
    if (expands(*child)) return true;
  }
  return false;
}

// The controls a person changes a setting or starts an action with.
bool takesTip(tk::Kind k) {
  switch (k) {
    case tk::Kind::RadioGroup:
    case tk::Kind::RadioButton:
    case tk::Kind::CheckBox:
    case tk::Kind::TrackBar:
    case tk::Kind::Edit:
    case tk::Kind::UpDown:
    case tk::Kind::SpinButton:
    case tk::Kind::ComboBox:
    case tk::Kind::Button:
      return true;
    default:
      return false;
  }
}

// What a control sets, said on hover: the group it sits in, its own caption or label, and the
// name scripts and the line monitor's handlers know it by ("IRIS — ALC level (ALCBar)").
QString settingTip(const tk::Control& c) {
  const std::string name = tk::settingName(c);
  return name == c.name() ? q(name) : q(name) + QStringLiteral(" (") + q(c.name()) + QLatin1Char(')');
}

bool isContainer(tk::Kind k) {
  return k == tk::Kind::GroupBox || k == tk::Kind::Panel || k == tk::Kind::RadioGroup || k == tk::Kind::TabControl ||
         k == tk::Kind::TabPage;
}

}  // namespace

class FormView::Builder {
 public:
  explicit Builder(FormView& v) : v_(v) {}

  void buildWindow() {
    FormWindow* w = v_.window_;
    auto* central = new QWidget(w);
    w->setCentralWidget(central);
    std::vector<tk::Control*> body;
    for (tk::Control* c : v_.form_.children()) {
      if (c->kind() == tk::Kind::MenuItem) {
        QString taken;
        for (tk::Control* top : c->children()) addMenuItem(*top, w->menuBar(), taken);
      } else if (c->kind() == tk::Kind::StatusBar) {
        v_.add(std::make_unique<StatusBarBinding>(static_cast<tk::StatusBar&>(*c), w->statusBar()));
      } else {
        body.push_back(c);
      }
    }
    rows(body, central, QMargins(4, 4, 4, 2));
  }

 private:
  // Controls flow in declaration order; a control that does not start a new row sits beside
  // the one before it. A row too wide for its group wraps.
  void rows(const std::vector<tk::Control*>& children, QWidget* host, QMargins margins) {
    struct Entry {
      tk::Control* control;
      QWidget* cell;
    };
    std::vector<std::vector<Entry>> lines;
    for (tk::Control* c : children) {
      QWidget* cell = build(*c, host);
      if (!cell) continue;
      if (lines.empty() || c->layout.newRow) lines.emplace_back();
      lines.back().push_back({c, cell});
    }
    auto* v = new QVBoxLayout(host);
    v->setContentsMargins(margins);
    v->setSpacing(3);
    bool anyExpands = false;
    for (const auto& line : lines) {
      bool lineExpands = std::any_of(line.begin(), line.end(), [](const Entry& e) { return expands(*e.control); });
      if (lineExpands) {
        // The page area: it takes all the room there is.
        anyExpands = true;
        auto* row = new QHBoxLayout;
        for (const Entry& e : line) row->addWidget(e.cell, expands(*e.control) ? 1 : 0);
        v->addLayout(row, 1);
        continue;
      }
      // An up-down stays beside its edit when the row wraps, and a labelled field's button (the
      // "send" after "+7 [82]") beside the field it acts on.
      std::vector<std::vector<Entry>> units;
      for (const Entry& e : line) {
        auto* upDown = e.control->kind() == tk::Kind::UpDown ? static_cast<tk::UpDown*>(e.control) : nullptr;
        if (upDown && !units.empty() && upDown->buddy() == units.back().back().control) {
          units.back().push_back(e);
        } else if (e.control->kind() == tk::Kind::Button && !units.empty() && actsOnField(units.back())) {
          units.back().push_back(e);
        } else {
          units.push_back({e});
        }
      }
      auto* row = new RowFlowLayout;
      for (const auto& u : units) {
        QWidget* item = u.front().cell;
        if (u.size() > 1) {
          item = new QWidget(host);
          auto* l = new QHBoxLayout(item);
          l->setContentsMargins(0, 0, 0, 0);
          l->setSpacing(1);
          for (const Entry& e : u) l->addWidget(e.cell);
        }
        row->addWidget(item);
        if (isContainer(u.front().control->kind())) row->itemAt(row->count() - 1)->setAlignment(Qt::AlignTop);
      }
      v->addLayout(row);
    }
    if (!anyExpands) v->addStretch(1);
  }

  // A labelled edit, alone or with its up-down: the button that comes right after it belongs to it.
  template <class Unit>
  static bool actsOnField(const Unit& unit) {
    const tk::Control* first = unit.front().control;
    if (first->kind() != tk::Kind::Edit || first->layout.label.empty()) return false;
    return unit.size() == 1 || (unit.size() == 2 && unit.back().control->kind() == tk::Kind::UpDown);
  }

  QWidget* build(tk::Control& c, QWidget* parent) {
    switch (c.kind()) {
      case tk::Kind::Timer:
      case tk::Kind::MenuItem:
      case tk::Kind::Form:
        return nullptr;
      case tk::Kind::GroupBox:
      case tk::Kind::Panel:
      case tk::Kind::TabPage: {
        QWidget* box;
        if (c.kind() == tk::Kind::GroupBox) {
          box = new QGroupBox(parent);
        } else {
          auto* frame = new QFrame(parent);
          frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
          box = frame;
        }
        std::vector<tk::Control*> children = c.children();
        QLabel* caption = nullptr;
        // An empty panel is a text display (a file name): it gets its caption row even while empty.
        if (c.kind() != tk::Kind::GroupBox && (!c.caption().empty() || (c.kind() == tk::Kind::Panel && children.empty()))) {
          caption = new QLabel(box);
          caption->setAlignment(Qt::AlignCenter);
          // The caption of a panel is drawn as its first row.
          rowsWithCaption(children, box, caption);
        } else {
          rows(children, box, QMargins(6, 2, 6, 4));
        }
        if (c.layout.width > 0) box->setMinimumWidth(c.layout.width);
        return addBinding(std::make_unique<BoxBinding>(c, box, caption));
      }
      case tk::Kind::RadioGroup: {
        auto b = std::make_unique<RadioGroupBinding>(static_cast<tk::RadioGroup&>(c), parent);
        if (c.layout.width > 0) b->widget()->setMinimumWidth(c.layout.width);
        return addBinding(std::move(b));
      }
      case tk::Kind::TabControl:
        return buildTabs(static_cast<tk::TabControl&>(c), parent);
      case tk::Kind::StatusBar: {
        auto* bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        return addBinding(std::make_unique<StatusBarBinding>(static_cast<tk::StatusBar&>(c), bar));
      }
      default:
        return addBinding(makeLeafBinding(c, parent));
    }
  }

  void rowsWithCaption(const std::vector<tk::Control*>& children, QWidget* box, QLabel* caption) {
    auto* inner = new QWidget(box);
    rows(children, inner, QMargins(0, 0, 0, 0));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(6, 2, 6, 4);
    l->addWidget(caption);
    l->addWidget(inner, 1);
  }

  QWidget* buildTabs(tk::TabControl& tc, QWidget* parent) {
    auto tabs = std::make_unique<TabControlBinding>(tc, parent);
    TabControlBinding& t = *tabs;
    QWidget* cell = addBinding(std::move(tabs));
    const auto& pages = tc.pages();
    for (size_t i = 0; i < pages.size(); ++i) {
      tk::TabPage& page = *pages[i];
      // A page taller or wider than the window scrolls.
      auto* scroll = new QScrollArea(t.tabs());
      scroll->setWidgetResizable(true);
      // Not a stop of its own for Tab: the keyboard goes from control to control of the page.
      scroll->setFocusPolicy(Qt::NoFocus);
      scroll->setFrameShape(QFrame::NoFrame);
      auto* content = new QWidget(scroll);
      auto* flow = new PageFlowLayout(content);
      for (tk::Control* child : page.children()) {
        QWidget* item = build(*child, content);
        if (item) flow->addWidget(item, child->layout.span);
      }
      scroll->setWidget(content);
      // Until the tab control takes it as a tab, a page is not drawn (a hidden tab never is).
      scroll->hide();
      t.setPageWidget(static_cast<int>(i), scroll);
      v_.add(std::make_unique<TabPageBinding>(page, scroll, t));
    }
    return cell;
  }

  // taken: the access keys of the items before this one in the same menu.
  void addMenuItem(tk::Control& c, QWidget* owner, QString& taken) {
    if (c.kind() != tk::Kind::MenuItem) return;
    auto& item = static_cast<tk::MenuItem&>(c);
    auto* bar = qobject_cast<QMenuBar*>(owner);
    auto* menu = qobject_cast<QMenu*>(owner);
    const QChar key = pickAccessKey(c.caption(), taken);
    if (!c.children().empty()) {
      auto* sub = new QMenu(withAccessKey(c.caption(), key), owner);
      QAction* a = bar ? bar->addMenu(sub) : menu->addMenu(sub);
      v_.add(std::make_unique<MenuItemBinding>(item, a, sub, key));
      QString subTaken;
      for (tk::Control* child : c.children()) addMenuItem(*child, sub, subTaken);
    } else {
      auto* a = new QAction(withAccessKey(c.caption(), key), owner);
      owner->addAction(a);
      v_.add(std::make_unique<MenuItemBinding>(item, a, nullptr, key));
    }
  }

  QWidget* addBinding(std::unique_ptr<Binding> b) {
    if (!b) return nullptr;
    QWidget* cell = b->cell();
    v_.add(std::move(b));
    return cell;
  }

  FormView& v_;
};

FormView::FormView(tk::Form& form, bool placeAtModelPosition) : form_(form), window_(new FormWindow) {
  window_->setObjectName(q(form.name()));
  Builder(*this).buildWindow();
  window_->onCloseRequest = [&form] { form.userClose(); };
  form.onRaise = [w = window_] {
    w->show();
    w->raise();
    w->activateWindow();
  };
  for (auto& b : bindings_) b->refresh();
  QSize hint = window_->sizeHint();
  window_->resize(std::max(form.width, placeAtModelPosition ? 0 : hint.width()),
                  std::max(form.height, placeAtModelPosition ? 0 : hint.height()));
  // The form's own binding last: it shows the window once everything is drawn.
  add(std::make_unique<FormBinding>(form, window_, placeAtModelPosition));
  bindings_.back()->refresh();
}

FormView::~FormView() {
  for (auto& b : bindings_) {
    b->control().onViewChange = nullptr;
    b->disconnectUser();
  }
  form_.onRaise = nullptr;
  window_->onCloseRequest = nullptr;
  delete window_;
  bindings_.clear();
}

void FormView::add(std::unique_ptr<Binding> b) {
  Binding* raw = b.get();
  if (QWidget* w = raw->widget(); w && takesTip(raw->control().kind()) && w->toolTip().isEmpty()) {
    w->setToolTip(settingTip(raw->control()));
  }
  byControl_[&raw->control()] = raw;
  raw->control().onViewChange = [raw] { raw->refresh(); };
  bindings_.push_back(std::move(b));
}

Binding* FormView::binding(const tk::Control& c) const {
  auto it = byControl_.find(&c);
  return it == byControl_.end() ? nullptr : it->second;
}

}  // namespace velnor::qt
