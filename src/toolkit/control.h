// The control model: the small window toolkit the tool's logic is written against.
//
// The rule everything rests on: setting a value from code raises the same event as a user
// change whenever the value actually changes; an equal value raises nothing. Decoders write
// replies into controls while the link is busy, so the handlers those events run find the link
// busy and send nothing back. User gestures come in through the user* entry points, which the
// Qt view and the automation runner both call, so both act exactly as a person would.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tk {

enum class Kind {
  Form,
  TabControl,
  TabPage,
  GroupBox,
  Panel,
  RadioGroup,
  RadioButton,
  CheckBox,
  TrackBar,
  Edit,
  UpDown,
  SpinButton,
  ComboBox,
  Button,
  Label,
  Memo,
  ProgressBar,
  StatusBar,
  MenuItem,
  Timer,
};

const char* kindName(Kind k);

using Event = std::function<void()>;

// Layout hints for the view. Controls inside a page or group flow in declaration order; a
// control with `newRow` starts a new row. `label` is a caption drawn beside controls that have
// none of their own (edits, track bars, up-downs).
struct Layout {
  bool newRow = true;
  int width = 0;  // preferred width in pixels, 0 = natural
  int span = 1;   // grid columns a group occupies on its page (1..4)
  bool fixedPitch = false;  // drawn in the system's fixed-width font (dumps, columns of names)
  std::string label;
};

class Form;
class Control;

// A person's change of a setting (a check box, radio button or group, track bar, up-down, spin
// button or combo box): the form's onGesture is told before and after the change runs, so the
// tool can tell a change whose command could not go out.
// A person acts on a control (any user entry point): what the control sends meanwhile is the
// person's doing, and the line monitor names the control beside the frame.
class Acting {
 public:
  explicit Acting(Control& c);
  ~Acting();
  Acting(const Acting&) = delete;
  Acting& operator=(const Acting&) = delete;

 private:
  Form* form_;
  Control* before_;
};

class Gesture {
 public:
  explicit Gesture(Control& c);
  ~Gesture();
  Gesture(const Gesture&) = delete;
  Gesture& operator=(const Gesture&) = delete;

 private:
  Control& c_;
  Acting acting_;
};

// What a control sets, in a person's words: the group it sits in and its own caption or label
// ("IRIS — ALC level"); its name when it has neither.
std::string settingName(const Control& c);

class Control {
 public:
  Control(Kind kind, std::string name, Control* parent);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }
  Form* form();

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& c);
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  // Disabled and invisible, the way the tool hides a group.
  void hide() {
    setEnabled(false);
    setVisible(false);
  }

  // A person can reach the control: it and every parent are visible and enabled, every tab
  // page on the way is shown and active, and its form is shown.
  bool reachable() const;
  bool shownOnScreen() const;  // visible up the chain (enabled not needed)

  // The value as the automation contract reads it (see the value table of the scripts).
  virtual std::string valueText() const { return caption_; }

  // The control shows a setting of the camera's that no reply has written since the tool
  // connected: what it holds is a start value, not the camera's, and the view draws it so.
  // A value written while a reply is handled (Form::ReplyWrites) makes it read.
  bool unread() const { return unread_; }
  void setUnread(bool u);
  // False for a control that holds the tool's own choice or a person's input, never a value
  // read from the camera: it is never marked unread.
  bool cameraValue = true;

  Layout layout;
  // The view's hook: called after any property or value of this control changed.
  std::function<void()> onViewChange;
  void* viewData = nullptr;  // owned by the view, opaque here

  // Declares a child control; the form owns it and finds it by name.
  template <class T, class... A>
  T& add(const std::string& name, A&&... args);

 protected:
  void notify() {
    if (onViewChange) onViewChange();
  }
  // Every value setter calls this first, equal values included: a reply that confirms the start
  // value still makes it the camera's.
  void written();

 private:
  Kind kind_;
  std::string name_;
  Control* parent_;
  std::vector<Control*> children_;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool unread_ = false;
  friend class Form;
};

// Captioned containers.
class GroupBox : public Control {
 public:
  GroupBox(std::string name, Control* parent, std::string caption = {});
};

class Panel : public Control {
 public:
  Panel(std::string name, Control* parent, std::string caption = {});
};

class Label : public Control {
 public:
  Label(std::string name, Control* parent, std::string caption = {});
};

class Button : public Control {
 public:
  Button(std::string name, Control* parent, std::string caption = {});
  Event onClick;
  void userClick();
};

class MenuItem : public Control {
 public:
  MenuItem(std::string name, Control* parent, std::string caption = {});
  Event onClick;
  // A checkable item flips its mark when chosen, before its click runs.
  bool checkable = false;
  bool checked() const { return checked_; }
  void setChecked(bool c);
  void userClick() {
    if (checkable) setChecked(!checked_);
    if (onClick) onClick();
  }
  std::string valueText() const override { return checkable ? (checked_ ? "1" : "0") : Control::valueText(); }

 private:
  bool checked_ = false;
};

class RadioGroup : public Control {
 public:
  RadioGroup(std::string name, Control* parent, std::string caption, std::vector<std::string> items,
             int columns = 1, int itemIndex = -1);
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  int columns() const { return columns_; }
  int itemIndex() const { return itemIndex_; }
  // Beyond the last item selects the last item; below -1 selects none. Raises onClick on change.
  void setItemIndex(int i);
  void userSelect(int i) {
    Gesture g(*this);
    setItemIndex(i);
  }
  std::string valueText() const override { return std::to_string(itemIndex_); }
  Event onClick;

 private:
  std::vector<std::string> items_;
  int columns_;
  int itemIndex_;
};

class RadioButton : public Control {
 public:
  RadioButton(std::string name, Control* parent, std::string caption, bool checked = false);
  bool checked() const { return checked_; }
  // Checking a radio button unchecks its siblings and raises its click; unchecking raises nothing.
  void setChecked(bool c);
  void userClick() {
    Gesture g(*this);
    setChecked(true);
  }
  std::string valueText() const override { return checked_ ? "1" : "0"; }
  Event onClick;

 private:
  bool checked_;
};

class CheckBox : public Control {
 public:
  CheckBox(std::string name, Control* parent, std::string caption, bool checked = false);
  bool checked() const { return checked_; }
  void setChecked(bool c);  // raises onClick on change
  void userClick() {
    Gesture g(*this);
    setChecked(!checked_);
  }
  std::string valueText() const override { return checked_ ? "1" : "0"; }
  Event onClick;

 private:
  bool checked_;
};

class TrackBar : public Control {
 public:
  TrackBar(std::string name, Control* parent, int min, int max, int position = 0);
  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  void setRange(int min, int max);
  void setPosition(int p);  // clamped to the range; raises onChange on change
  void userSlide(int p) {
    Gesture g(*this);
    setPosition(p);
  }
  std::string valueText() const override { return std::to_string(position_); }
  Event onChange;

 private:
  int min_, max_, position_;
};

class Edit : public Control {
 public:
  Edit(std::string name, Control* parent, std::string text = {}, int maxLength = 0);
  const std::string& text() const { return text_; }
  void setText(const std::string& t);  // raises onChange on change
  int maxLength() const { return maxLength_; }
  void setMaxLength(int n) { maxLength_ = n; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r) {
    readOnly_ = r;
    notify();
  }
  // One typed character: one change. Refused (false) when read-only or the text is full.
  bool userType(char c);
  bool userClear();
  // A person's edit that replaced the text at once (a paste, a deletion): one change.
  bool userEditText(const std::string& t);
  // Enter pressed in the edit. Refused (false) when read-only.
  bool userEnter();
  std::string valueText() const override { return text_; }
  Event onChange;
  Event onEnter;

  // What the camera can take, for an edit that carries a typed value: while the text fails
  // the check the edit is marked invalid, at once, from the keystroke that made it so. Texts
  // still being typed must pass as long as they can still become a value the camera takes.
  void setAccepts(std::function<bool(const std::string&)> accepts);
  bool invalid() const { return !accepts(text_); }
  bool accepts(const std::string& t) const { return !accepts_ || accepts_(t); }

 private:
  std::string text_;
  int maxLength_;
  bool readOnly_ = false;
  std::function<bool(const std::string&)> accepts_;
};

// Up-down spinner; its buddy edit shows the position. Setting the position from code rewrites
// the buddy's text (raising the edit's change) but never raises the up-down's own click.
class UpDown : public Control {
 public:
  UpDown(std::string name, Control* parent, int min, int max, int position = 0, Edit* buddy = nullptr);
  int min() const { return min_; }
  int max() const { return max_; }
  void setRange(int min, int max);
  // Like the native spinner, the position follows a valid number typed into the buddy.
  int position() const;
  void setPosition(int p);
  int increment = 1;
  bool wrap = false;
  Edit* buddy() const { return buddy_; }
  // Arrow presses: step (wrapping or stopping at the ends), then raise onClick.
  void userUp() {
    Gesture g(*this);
    step(+1);
  }
  void userDown() {
    Gesture g(*this);
    step(-1);
  }
  std::string valueText() const override { return std::to_string(position()); }
  std::function<void(bool up)> onClick;
  // How the buddy shows a position; decimal by default.
  std::function<std::string(int)> format;

 private:
  void step(int dir);
  void writeBuddy();
  int min_, max_, position_;
  Edit* buddy_;
};

class SpinButton : public Control {
 public:
  SpinButton(std::string name, Control* parent);
  Event onUpClick, onDownClick;
  void userUp() {
    Gesture g(*this);
    if (onUpClick) onUpClick();
  }
  void userDown() {
    Gesture g(*this);
    if (onDownClick) onDownClick();
  }
};

class ComboBox : public Control {
 public:
  ComboBox(std::string name, Control* parent, std::vector<std::string> items, int itemIndex = -1);
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int i);  // from code: raises nothing
  void userSelect(int i);    // raises onChange on change
  std::string valueText() const override { return std::to_string(itemIndex_); }
  Event onChange;

 private:
  std::vector<std::string> items_;
  int itemIndex_;
};

class Memo : public Control {
 public:
  Memo(std::string name, Control* parent);
  const std::vector<std::string>& lines() const { return lines_; }
  void setLines(std::vector<std::string> lines);
  void addLine(const std::string& l);
  void clear() { setLines({}); }
  std::string valueText() const override;
  Event onChange;

 private:
  std::vector<std::string> lines_;
};

class ProgressBar : public Control {
 public:
  ProgressBar(std::string name, Control* parent, int min = 0, int max = 100);
  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  void setRange(int min, int max);
  void setPosition(int p);
  std::string valueText() const override { return std::to_string(position_); }

 private:
  int min_, max_, position_ = 0;
};

class StatusBar : public Control {
 public:
  StatusBar(std::string name, Control* parent, std::vector<int> widths);
  int panelCount() const { return static_cast<int>(texts_.size()); }
  const std::string& panel(int i) const { return texts_.at(static_cast<size_t>(i)); }
  void setPanel(int i, const std::string& t);
  int panelWidth(int i) const { return widths_.at(static_cast<size_t>(i)); }
  // A notice shown beside the panels ("" shows none). An alert asks the person to act (no
  // reply, a port closed, a change not sent, a transfer given up) and stands out; a plain note
  // only tells how things go (a transfer's time left, its resends, its end).
  enum class Tone { Alert, Plain };
  const std::string& note() const { return note_; }
  Tone noteTone() const { return noteTone_; }
  void setNote(const std::string& t, Tone tone = Tone::Alert);
  // How the tool is connected: the device or address, the line settings found, or that the
  // line failed ("" shows none). Shown in the notice's row, left of the notice.
  const std::string& line() const { return line_; }
  void setLine(const std::string& t);

 private:
  std::vector<int> widths_;
  std::vector<std::string> texts_;
  std::string note_, line_;
  Tone noteTone_ = Tone::Alert;
};

class TabPage : public Control {
 public:
  TabPage(std::string name, Control* parent, std::string caption);
  bool tabVisible() const { return tabVisible_; }
  void setTabVisible(bool v);

 private:
  bool tabVisible_ = true;
};

// Tab control: the pages are its children, in tab order. Changing the page from code raises
// nothing; a person selecting a shown tab raises onChange.
class TabControl : public Control {
 public:
  TabControl(std::string name, Control* parent);
  TabPage& addPage(const std::string& name, const std::string& caption);
  const std::vector<TabPage*>& pages() const { return pages_; }
  TabPage* activePage() const;
  int activeIndex() const { return active_; }
  void setActiveIndex(int i);
  bool userSelect(int i);  // false when that tab is not shown
  int indexOfCaption(const std::string& caption) const;
  std::string shownCaptions() const;  // captions of shown tabs, joined with ','
  std::string valueText() const override;
  Event onChange;
  void pageVisibilityChanged(TabPage& p);

 private:
  std::vector<TabPage*> pages_;
  int active_ = -1;
};

class Scheduler;

// A toolkit timer, run by the scheduler on the GUI thread.
class Timer : public Control {
 public:
  Timer(std::string name, Control* parent, int intervalMs = 1000);
  ~Timer() override;
  int interval() const { return interval_; }
  void setInterval(int ms);
  bool running() const { return enabled_; }
  void start();
  void stop();
  Event onTimer;
  // Called by the scheduler.
  void fire() {
    if (enabled_ && onTimer) onTimer();
  }
  uint64_t generation() const { return generation_; }

 private:
  int interval_;
  bool enabled_ = false;
  uint64_t generation_ = 0;
};

// A window. It owns every control declared on it and finds them by name.
class Form : public Control {
 public:
  Form(std::string name, std::string caption, int width, int height, Scheduler* scheduler);
  ~Form() override;

  int left = 0, top = 0, width, height;
  bool shown() const { return shown_; }
  void show();
  // The title-bar close: raises onClose, then hides the form.
  void userClose();
  void hideForm();
  Event onClose;
  // A person's change of a setting begins (true) or has run (false); see Gesture.
  std::function<void(Control&, bool begins)> onGesture;
  // The view asks to bring the window to the front.
  Event onRaise;
  void raise() {
    if (onRaise) onRaise();
  }

  Control* find(const std::string& name) const;
  template <class T>
  T* findAs(const std::string& name) const {
    return dynamic_cast<T*>(find(name));
  }
  template <class T>
  T& get(const std::string& name) const;
  const std::vector<std::unique_ptr<Control>>& all() const { return owned_; }
  Scheduler* scheduler() const { return scheduler_; }

  void adopt(std::unique_ptr<Control> c);

  // While one lives, the values written come from a reply of the camera's.
  class ReplyWrites {
   public:
    explicit ReplyWrites(Form& f) : f_(f) { ++f_.replyWrites_; }
    ~ReplyWrites() { --f_.replyWrites_; }
    ReplyWrites(const ReplyWrites&) = delete;
    ReplyWrites& operator=(const ReplyWrites&) = delete;

   private:
    Form& f_;
  };
  bool writingReply() const { return replyWrites_ > 0; }
  // Every control a reply writes, equal values included, while ReplyWrites lives.
  std::function<void(Control&)> onReplyWrite;
  // The control a person is acting on now (see Acting), or nullptr.
  Control* acting() const { return acting_; }
  // A new connection: every control on a tab page that shows a camera setting is unread.
  void markCameraValuesUnread();

 private:
  int replyWrites_ = 0;
  Control* acting_ = nullptr;
  friend class Acting;
  bool shown_ = false;
  Scheduler* scheduler_;
  std::vector<std::unique_ptr<Control>> owned_;
  std::unordered_map<std::string, Control*> byName_;
};

template <class T, class... A>
T& Control::add(const std::string& name, A&&... args) {
  auto c = std::make_unique<T>(name, this, std::forward<A>(args)...);
  T& ref = *c;
  children_.push_back(c.get());
  Form* f = form();
  f->adopt(std::move(c));
  return ref;
}

template <class T>
T& Form::get(const std::string& name) const {
  T* c = findAs<T>(name);
  if (!c) throw std::logic_error("no control " + name);
  return *c;
}

}  // namespace tk

namespace tk {
// The group box of this name, declared on parent if no module has declared it yet. Pages are
// shared by several topics, so whoever comes first creates a group and the rest add to it.
GroupBox& groupOn(Control& parent, const std::string& name, const std::string& caption);

// Places a control just declared on the same row as the one before it.
template <class T>
T& beside(T& c) {
  c.layout.newRow = false;
  return c;
}
}  // namespace tk
