/*
 * Holds a toolkit of named controls in a parent tree under a Form, which owns them and finds them
 * by name. Setters store a value only when it changes and then call notify. Input controls' value
 * setters first call written, which, while the form writes a reply, reports the control and clears
 * its unread mark. User methods wrap a change in Acting or Gesture so the form knows which control
 * a person acted on. Those methods, and several value setters, fire the change callbacks. Timers
 * register with the form's scheduler, and markCameraValuesUnread sets the marks that written later
 * clears.
 */
#include "toolkit/control.h"

#include <algorithm>
#include <charconv>

#include "toolkit/scheduler.h"

namespace tk {

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Form: return "form";
    case Kind::TabControl: return "tab control";
    case Kind::TabPage: return "tab page";
    case Kind::GroupBox: return "group box";
    case Kind::Panel: return "panel";
    case Kind::RadioGroup: return "radio group";
    case Kind::RadioButton: return "radio button";
    case Kind::CheckBox: return "check box";
    case Kind::TrackBar: return "track bar";
    case Kind::Edit: return "edit";
    case Kind::UpDown: return "up-down";
    case Kind::SpinButton: return "spin button";
    case Kind::ComboBox: return "combo box";
    case Kind::Button: return "button";
    case Kind::Label: return "label";
    case Kind::Memo: return "memo";
    case Kind::ProgressBar: return "progress bar";
    case Kind::StatusBar: return "status bar";
    case Kind::MenuItem: return "menu item";
    case Kind::Timer: return "timer";
  }
  // Reached only for a Kind value outside the listed enumerators.
  return "control";
}

Control::Control(Kind kind, std::string name, Control* parent)
    : kind_(kind), name_(std::move(name)), parent_(parent) {}

Control::~Control() = default;

namespace {

// The form a control sits on, if its top is one.
Form* formOf(Control& c) {
  // Climbs to the root of the tree. A root that is not a Form yields nullptr, and Acting and
  // Gesture then do nothing.
  Control* top = &c;
  while (top->parent()) top = top->parent();
  return top->kind() == Kind::Form ? static_cast<Form*>(top) : nullptr;
}

}  // namespace

// The previous acting control is saved and put back by the destructor, so nested acts restore the
// outer one, like a stack.
Acting::Acting(Control& c) : form_(formOf(c)), before_(form_ ? form_->acting_ : nullptr) {
  if (form_) form_->acting_ = &c;
}

Acting::~Acting() {
  if (form_) form_->acting_ = before_;
}

// Uses the caption of the nearest GroupBox, Panel or RadioGroup that has one. For example, group
// "Lens Control" with own caption "Push SW" gives "Lens Control — Push SW". An empty own text, or
// one equal to the group's, gives just the group. With no group, the result is the own text, or
// else the control's name.
std::string settingName(const Control& c) {
  std::string group;
  for (const Control* p = c.parent(); p; p = p->parent()) {
    const Kind k = p->kind();
    if ((k == Kind::GroupBox || k == Kind::Panel || k == Kind::RadioGroup) && !p->caption().empty()) {
      group = p->caption();
      break;
    }
  }
  const std::string& own = c.caption().empty() ? c.layout.label : c.caption();
  if (group.empty()) return own.empty() ? c.name() : own;
  if (own.empty() || own == group) return group;
  return group + " \u2014 " + own;
}

void Button::userClick() {
  Acting a(*this);
  if (onClick) onClick();
}

// acting_ marks the control as acting for the gesture's lifetime. onGesture gets true at the start
// and false at the end.
Gesture::Gesture(Control& c) : c_(c), acting_(c) {
  if (Form* f = formOf(c_); f && f->onGesture) f->onGesture(c_, true);
}

Gesture::~Gesture() {
  if (Form* f = formOf(c_); f && f->onGesture) f->onGesture(c_, false);
}

// Unlike formOf, this casts the root without checking its kind, so the control must sit on a form.
Form* Control::form() {
  Control* c = this;
  while (c->parent_) c = c->parent_;
  return static_cast<Form*>(c);
}

void Control::setCaption(const std::string& c) {
  if (caption_ == c) return;
  caption_ = c;
  notify();
}

void Control::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  notify();
}

void Control::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  notify();
}

void Control::setUnread(bool u) {
  if (unread_ == u) return;
  unread_ = u;
  notify();
}

// Acts only while the form is writing a reply. It is called before any equality check, so a reply
// that rewrites the same value still clears the unread mark.
void Control::written() {
  Form* f = form();
  if (!f->writingReply()) return;
  if (f->onReplyWrite) f->onReplyWrite(*this);
  if (!unread_) return;
  // Radio buttons of one parent show one setting: the reply that checks one settles them all.
  if (kind_ == Kind::RadioButton && parent_) {
    for (Control* sib : parent_->children()) {
      if (sib->kind_ == Kind::RadioButton) sib->setUnread(false);
    }
  }
  setUnread(false);
}

// Every ancestor must be visible. A tab page must also be a visible tab and the active one, and a
// form must be shown.
bool Control::shownOnScreen() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
    if (c->kind_ == Kind::TabPage) {
      auto* page = static_cast<const TabPage*>(c);
      auto* tabs = static_cast<const TabControl*>(c->parent_);
      if (!page->tabVisible() || tabs->activePage() != page) return false;
    }
    if (c->kind_ == Kind::Form && !static_cast<const Form*>(c)->shown()) return false;
  }
  return true;
}

// Adds to shownOnScreen that every ancestor is enabled.
bool Control::reachable() const {
  if (!shownOnScreen()) return false;
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

GroupBox::GroupBox(std::string name, Control* parent, std::string caption)
    : Control(Kind::GroupBox, std::move(name), parent) {
  setCaption(caption);
}

Panel::Panel(std::string name, Control* parent, std::string caption)
    : Control(Kind::Panel, std::move(name), parent) {
  setCaption(caption);
}

Label::Label(std::string name, Control* parent, std::string caption)
    : Control(Kind::Label, std::move(name), parent) {
  setCaption(caption);
}

Button::Button(std::string name, Control* parent, std::string caption)
    : Control(Kind::Button, std::move(name), parent) {
  setCaption(caption);
}

MenuItem::MenuItem(std::string name, Control* parent, std::string caption)
    : Control(Kind::MenuItem, std::move(name), parent) {
  setCaption(caption);
}

void MenuItem::setChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  notify();
}

RadioGroup::RadioGroup(std::string name, Control* parent, std::string caption, std::vector<std::string> items,
                       int columns, int itemIndex)
    : Control(Kind::RadioGroup, std::move(name), parent),
      items_(std::move(items)),
      columns_(columns),
      itemIndex_(itemIndex) {
  setCaption(caption);
}

void RadioGroup::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // A shrunk list pulls the index to the last item. For example, index 4 with three items gives 2,
  // and an empty list gives -1.
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = static_cast<int>(items_.size()) - 1;
  notify();
}

// The index is clamped to the range -1 to last, and onClick fires only when it actually changes.
void RadioGroup::setItemIndex(int i) {
  written();
  int last = static_cast<int>(items_.size()) - 1;
  if (i > last) i = last;
  if (i < -1) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  notify();
  if (onClick) onClick();
}

RadioButton::RadioButton(std::string name, Control* parent, std::string caption, bool checked)
    : Control(Kind::RadioButton, std::move(name), parent), checked_(checked) {
  setCaption(caption);
}

void RadioButton::setChecked(bool c) {
  written();
  if (c == checked_) return;
  checked_ = c;
  // Each sibling's setChecked(false) returns early if it was already unchecked. onClick fires only
  // for the button being checked.
  if (c && parent()) {
    for (Control* sib : parent()->children()) {
      if (sib != this && sib->kind() == Kind::RadioButton) static_cast<RadioButton*>(sib)->setChecked(false);
    }
  }
  notify();
  if (c && onClick) onClick();
}

CheckBox::CheckBox(std::string name, Control* parent, std::string caption, bool checked)
    : Control(Kind::CheckBox, std::move(name), parent), checked_(checked) {
  setCaption(caption);
}

void CheckBox::setChecked(bool c) {
  written();
  if (c == checked_) return;
  checked_ = c;
  notify();
  if (onClick) onClick();
}

TrackBar::TrackBar(std::string name, Control* parent, int min, int max, int position)
    : Control(Kind::TrackBar, std::move(name), parent), min_(min), max_(max), position_(std::clamp(position, min, max)) {}

// A max below min is raised to min. setPosition then re-clamps, which may fire onChange.
void TrackBar::setRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  notify();
  setPosition(position_);
}

void TrackBar::setPosition(int p) {
  written();
  p = std::clamp(p, min_, max_);
  if (p == position_) return;
  position_ = p;
  notify();
  if (onChange) onChange();
}

Edit::Edit(std::string name, Control* parent, std::string text, int maxLength)
    : Control(Kind::Edit, std::move(name), parent), text_(std::move(text)), maxLength_(maxLength) {}

void Edit::setText(const std::string& t) {
  written();
  if (t == text_) return;
  text_ = t;
  notify();
  if (onChange) onChange();
}

bool Edit::userType(char c) {
  Acting a(*this);
  if (readOnly_) return false;
  // A maxLength of 0 or less means no limit. A character typed at the limit is refused.
  if (maxLength_ > 0 && static_cast<int>(text_.size()) >= maxLength_) return false;
  setText(text_ + c);
  return true;
}

bool Edit::userClear() {
  Acting a(*this);
  if (readOnly_) return false;
  setText("");
  return true;
}

bool Edit::userEditText(const std::string& t) {
  Acting a(*this);
  if (readOnly_) return false;
  // Pasted text is cut to the limit. For example, "12345" with maxLength 4 becomes "1234".
  setText(maxLength_ > 0 && static_cast<int>(t.size()) > maxLength_ ? t.substr(0, static_cast<size_t>(maxLength_)) : t);
  return true;
}

bool Edit::userEnter() {
  Acting a(*this);
  if (readOnly_) return false;
  if (onEnter) onEnter();
  return true;
}

// Only stored here; nothing in this code applies it to the text.
void Edit::setAccepts(std::function<bool(const std::string&)> accepts) {
  accepts_ = std::move(accepts);
  notify();
}

UpDown::UpDown(std::string name, Control* parent, int min, int max, int position, Edit* buddy)
    : Control(Kind::UpDown, std::move(name), parent),
      min_(min),
      max_(max),
      position_(std::clamp(position, min, max)),
      buddy_(buddy) {}

void UpDown::setRange(int min, int max) {
  // before comes from position(), which reads the buddy's text. For example, position 80 with a
  // new range of 0 to 50 becomes 50 and is written to the buddy.
  int before = position();
  min_ = min;
  max_ = std::max(min, max);
  position_ = std::clamp(before, min_, max_);
  notify();
  // A narrowed range that moves the position shows the new position in the buddy, as a
  // position set from code does.
  if (position_ != before) writeBuddy();
}

int UpDown::position() const {
  // The native control reads its position back from the buddy's text; a text that is not a
  // number in range leaves the last position.
  if (buddy_) {
    const std::string& t = buddy_->text();
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must parse. "12a", "" or a number out of range falls back to the stored
    // position.
    if (ec == std::errc() && p == t.data() + t.size() && !t.empty() && v >= min_ && v <= max_) return v;
  }
  return position_;
}

void UpDown::writeBuddy() {
  if (buddy_) buddy_->setText(format ? format(position_) : std::to_string(position_));
}

void UpDown::setPosition(int p) {
  written();
  p = std::clamp(p, min_, max_);
  // If the buddy already shows p, only the stored value is synced, with no notify and no buddy
  // write.
  if (p == position()) {
    if (p != position_) position_ = p;
    return;
  }
  position_ = p;
  notify();
  writeBuddy();
}

void UpDown::step(int dir) {
  int cur = position();
  int next = cur + dir * increment;
  // Example with min 0, max 10 and increment 1: stepping up from 10 gives 0 with wrap, or stays 10
  // without. Unlike setPosition, step does not call written.
  if (next > max_) next = wrap ? min_ : max_;
  if (next < min_) next = wrap ? max_ : min_;
  position_ = next;
  notify();
  writeBuddy();
  if (onClick) onClick(dir > 0);
}

SpinButton::SpinButton(std::string name, Control* parent) : Control(Kind::SpinButton, std::move(name), parent) {}

ComboBox::ComboBox(std::string name, Control* parent, std::vector<std::string> items, int itemIndex)
    : Control(Kind::ComboBox, std::move(name), parent), items_(std::move(items)), itemIndex_(itemIndex) {}

void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Unlike RadioGroup, an out-of-range index becomes -1 here rather than the last item.
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  notify();
}

void ComboBox::setItemIndex(int i) {
  written();
  // A code-set index fires no onChange; out-of-range values become -1.
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  notify();
}

void ComboBox::userSelect(int i) {
  Gesture g(*this);
  // An out-of-range choice from the user is ignored rather than turned into -1. Only this path
  // fires onChange.
  if (i < -1 || i >= static_cast<int>(items_.size())) return;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  notify();
  if (onChange) onChange();
}

Memo::Memo(std::string name, Control* parent) : Control(Kind::Memo, std::move(name), parent) {}

void Memo::setLines(std::vector<std::string> lines) {
  if (lines == lines_) return;
  lines_ = std::move(lines);
  notify();
  if (onChange) onChange();
}

void Memo::addLine(const std::string& l) {
  lines_.push_back(l);
  notify();
  if (onChange) onChange();
}

// Lines are joined with '\n', with no trailing newline.
std::string Memo::valueText() const {
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) s += '\n';
    s += lines_[i];
  }
  return s;
}

ProgressBar::ProgressBar(std::string name, Control* parent, int min, int max)
    : Control(Kind::ProgressBar, std::move(name), parent), min_(min), max_(max), position_(min) {}

void ProgressBar::setRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  // The position is re-clamped into the new range, and no callback fires.
  position_ = std::clamp(position_, min_, max_);
  notify();
}

void ProgressBar::setPosition(int p) {
  p = std::clamp(p, min_, max_);
  if (p == position_) return;
  position_ = p;
  notify();
}

StatusBar::StatusBar(std::string name, Control* parent, std::vector<int> widths)
    : Control(Kind::StatusBar, std::move(name), parent), widths_(std::move(widths)), texts_(widths_.size()) {}

void StatusBar::setPanel(int i, const std::string& t) {
  // An index outside the panels is ignored.
  if (i < 0 || i >= panelCount()) return;
  auto& cur = texts_[static_cast<size_t>(i)];
  if (cur == t) return;
  cur = t;
  notify();
}

void StatusBar::setNote(const std::string& t, Tone tone) {
  // A change of tone alone also counts as a change.
  if (note_ == t && noteTone_ == tone) return;
  note_ = t;
  noteTone_ = tone;
  notify();
}

void StatusBar::setLine(const std::string& t) {
  if (line_ == t) return;
  line_ = t;
  notify();
}

TabPage::TabPage(std::string name, Control* parent, std::string caption)
    : Control(Kind::TabPage, std::move(name), parent) {
  setCaption(caption);
}

void TabPage::setTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  notify();
  // The parent is cast to TabControl unchecked, so a TabPage must be added through a TabControl.
  static_cast<TabControl*>(parent())->pageVisibilityChanged(*this);
}

TabControl::TabControl(std::string name, Control* parent) : Control(Kind::TabControl, std::move(name), parent) {}

TabPage& TabControl::addPage(const std::string& name, const std::string& caption) {
  TabPage& p = add<TabPage>(name, caption);
  pages_.push_back(&p);
  // The first page added becomes the active one.
  if (active_ < 0) active_ = 0;
  return p;
}

TabPage* TabControl::activePage() const {
  if (active_ < 0 || active_ >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(active_)];
}

void TabControl::setActiveIndex(int i) {
  // Sets the active page without an onChange and without checking tabVisible. userSelect refuses
  // hidden tabs and fires onChange.
  if (i < 0 || i >= static_cast<int>(pages_.size()) || i == active_) return;
  active_ = i;
  notify();
}

bool TabControl::userSelect(int i) {
  if (i < 0 || i >= static_cast<int>(pages_.size()) || !pages_[static_cast<size_t>(i)]->tabVisible()) return false;
  if (i == active_) return true;
  active_ = i;
  notify();
  if (onChange) onChange();
  return true;
}

void TabControl::pageVisibilityChanged(TabPage& p) {
  // A hidden tab cannot stay the active one: the next shown tab (or the one before) takes
  // over, without a change event, as when a program hides the current tab.
  if (activePage() != &p || p.tabVisible()) {
    notify();
    return;
  }
  int n = static_cast<int>(pages_.size());
  // Later tabs are tried first at each distance. For example, with five tabs and tab 2 hidden, tab
  // 3 is tried before tab 1. If no tab is visible, active_ stays where it was.
  for (int d = 1; d < n; ++d) {
    int i = active_ + d;
    if (i < n && pages_[static_cast<size_t>(i)]->tabVisible()) {
      active_ = i;
      break;
    }
    i = active_ - d;
    if (i >= 0 && pages_[static_cast<size_t>(i)]->tabVisible()) {
      active_ = i;
      break;
    }
  }
  notify();
}

int TabControl::indexOfCaption(const std::string& caption) const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i]->caption() == caption) return static_cast<int>(i);
  }
  return -1;
}

std::string TabControl::shownCaptions() const {
  std::string s;
  for (auto* p : pages_) {
    if (!p->tabVisible()) continue;
    if (!s.empty()) s += ',';
    s += p->caption();
  }
  return s;
}

std::string TabControl::valueText() const {
  auto* p = activePage();
  return p ? p->caption() : std::string();
}

Timer::Timer(std::string name, Control* parent, int intervalMs)
    : Control(Kind::Timer, std::move(name), parent), interval_(intervalMs) {
  setVisible(false);
}

Timer::~Timer() { stop(); }

void Timer::setInterval(int ms) {
  interval_ = ms;
  // A running timer is restarted so that the new interval takes effect.
  if (enabled_) start();
}

void Timer::start() {
  auto* s = form()->scheduler();
  // generation_ changes on every start and stop. Without a scheduler, the timer is only marked
  // enabled.
  if (enabled_ && s) s->stopTimer(*this);
  enabled_ = true;
  ++generation_;
  if (s) s->startTimer(*this);
}

void Timer::stop() {
  if (!enabled_) return;
  enabled_ = false;
  ++generation_;
  if (auto* s = form()->scheduler()) s->stopTimer(*this);
}

Form::Form(std::string name, std::string caption, int width, int height, Scheduler* scheduler)
    : Control(Kind::Form, std::move(name), nullptr), width(width), height(height), scheduler_(scheduler) {
  setCaption(caption);
  // The form registers itself, so find can return it by its own name.
  byName_[this->name()] = this;
}

Form::~Form() {
  // Timers unregister from the scheduler while the form is still whole.
  for (auto& c : owned_) {
    if (c->kind() == Kind::Timer) static_cast<Timer*>(c.get())->stop();
  }
}

void Form::show() {
  if (shown_) return;
  shown_ = true;
  notify();
}

void Form::hideForm() {
  if (!shown_) return;
  shown_ = false;
  notify();
}

void Form::userClose() {
  // onClose runs before the form is hidden.
  if (onClose) onClose();
  hideForm();
}

Control* Form::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void Form::markCameraValuesUnread() {
  for (auto& c : owned_) {
    if (!c->cameraValue) continue;
    switch (c->kind()) {
      case Kind::RadioGroup:
      case Kind::RadioButton:
      case Kind::CheckBox:
      case Kind::TrackBar:
      case Kind::Edit:
      case Kind::UpDown:
      case Kind::ComboBox:
        break;
      default:
        continue;
    }
    // Only input kinds flagged cameraValue that sit somewhere under a tab page are marked.
    for (Control* p = c->parent(); p; p = p->parent()) {
      if (p->kind() == Kind::TabPage) {
        c->setUnread(true);
        break;
      }
    }
  }
}

void Form::adopt(std::unique_ptr<Control> c) {
  // A duplicate name replaces the map entry. The earlier control stays owned but can no longer be
  // found by name.
  byName_[c->name()] = c.get();
  owned_.push_back(std::move(c));
}

}  // namespace tk

namespace tk {
GroupBox& groupOn(Control& parent, const std::string& name, const std::string& caption) {
  // A group box of that name anywhere on the form is reused, even under another parent, and an
  // empty caption is filled in. Otherwise a new one is made on parent.
  if (auto* g = parent.form()->findAs<GroupBox>(name)) {
    if (g->caption().empty() && !caption.empty()) g->setCaption(caption);
    return *g;
  }
  return parent.add<GroupBox>(name, caption);
}
}  // namespace tk
