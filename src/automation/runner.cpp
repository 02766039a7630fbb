/*
 * Executes parsed script commands one by one against the application, acting through each
 * control's user entry points. ScriptRunner::run parses the whole text first. Then, before each
 * command, it lets the pump process pending work and hands the command to an Execution. That
 * Execution resolves names across the three forms, checks kind and reachability, and performs the
 * action. Each command yields an Outcome of status 0, 1 or 2, and the first non-zero one ends the
 * run. Queued dialog answers and shown message texts are shared through ScriptDialogs.
 */
#include "automation/runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>

#include "automation/control_values.h"
#include "automation/idle.h"
#include "automation/offline_window.h"
#include "automation/script.h"
#include "link/serial_port.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace velnor::automation {
namespace {

// Every control name of the main window, whether or not one is open, so that a script naming
// a main-window control before "go" fails as a step a person cannot take yet, while a name
// that exists nowhere is reported as the script error it is.
std::set<std::string> mainWindowNames() {
  // A throwaway offline main window is built only to collect its names and is discarded on return.
  OfflineWindow offline;
  std::set<std::string> names;
  for (auto& c : offline.mw.form.all()) names.insert(c->name());
  names.insert(offline.mw.form.name());
  return names;
}

// Picks "an" when the kind's name starts with a lowercase vowel letter, otherwise "a".
const char* article(tk::Kind k) {
  std::string n = tk::kindName(k);
  return std::string("aeiou").find(n[0]) == std::string::npos ? "a" : "an";
}

std::string kindOf(const tk::Control& c) { return std::string(article(c.kind())) + " " + tk::kindName(c.kind()); }

struct Outcome {
  int status = 0;  // 0 done, 1 failed, 2 script error
  std::string message;
};

Outcome failed(std::string m) { return {1, std::move(m)}; }
Outcome scriptError(std::string m) { return {2, std::move(m)}; }

class Execution {
 public:
  Execution(App& app, ScriptDialogs& dialogs, Pump& pump, std::ostream& out)
      : app_(app), dialogs_(dialogs), pump_(pump), out_(out) {}

  // A dialog that did not fit what was queued turns an otherwise successful command into a
  // failure. misfit is cleared after every command so it never spills into the next one.
  Outcome run(const ScriptCommand& c) {
    Outcome r = dispatch(c);
    if (r.status == 0 && dialogs_.misfit) r = failed(*dialogs_.misfit);
    dialogs_.misfit.reset();
    return r;
  }

 private:
  // A resolved script name: either the Screen pseudo-object or a control, plus the text after the
  // first dot as a property. For example, "Edit1.max" gives Edit1 and "max".
  struct Ref {
    tk::Control* control = nullptr;
    bool screen = false;
    std::string name, property;
    bool hasProperty = false;
  };

  // Searches the main window only while it exists, then the port chooser, then the push-switch
  // panel, so the first match wins. A name known only to a closed main window is a failure (status
  // 1), not a script error. The name set for that check is computed once per Execution.
  Outcome resolve(const std::string& text, Ref& ref) {
    auto dot = text.find('.');
    ref.name = text.substr(0, dot);
    if (dot != std::string::npos) {
      ref.hasProperty = true;
      ref.property = text.substr(dot + 1);
    }
    if (ref.name == "Screen") {
      ref.screen = true;
      return {};
    }
    // The main window first, then the port chooser and the push-switch panel.
    if (MainWindow* mw = app_.form1()) ref.control = mw->form.find(ref.name);
    if (!ref.control) ref.control = app_.form2().find(ref.name);
    if (!ref.control) ref.control = app_.form3().find(ref.name);
    if (ref.control) return {};
    if (!app_.form1()) {
      if (!form1Names_) form1Names_ = mainWindowNames();
      if (form1Names_->count(ref.name)) return failed(ref.name + ": the main window is not open");
    }
    return scriptError("unknown control " + ref.name);
  }

  // The control a command acts on, if a person could reach it.
  Outcome reach(const std::string& name, tk::Control*& control) {
    Ref ref;
    if (Outcome o = resolve(name, ref); o.status) return o;
    // Screen can be read but never acted on.
    if (ref.screen) return failed("the screen cannot be acted on");
    control = ref.control;
    return {};
  }

  Outcome reachable(tk::Control& c) {
    std::string why = unreachableReason(c);
    return why.empty() ? Outcome{} : failed(why);
  }

  Outcome wrongKind(const char* verb, tk::Control& c) {
    return failed(std::string("cannot ") + verb + " " + c.name() + ", " + kindOf(c));
  }

  Outcome read(const std::string& text, std::string& value) {
    Ref ref;
    if (Outcome o = resolve(text, ref); o.status) return o;
    if (ref.screen) {
      if (!ref.hasProperty) return scriptError("Screen has no value; read Screen.cursor");
      if (ref.property != "cursor") return scriptError("unknown property " + text);
      // Screen has only the cursor property: it reads "hourglass" for the hourglass cursor and
      // "default" for any other.
      value = app_.screen().cursor() == tk::Cursor::Hourglass ? "hourglass" : "default";
      return {};
    }
    // A property reads through controlProperty and a bare name through controlValue. Absence in
    // either case is a script error, not a failure.
    std::optional<std::string> v = ref.hasProperty ? controlProperty(*ref.control, ref.property) : controlValue(*ref.control);
    if (!v) {
      if (ref.hasProperty) return scriptError("unknown property " + text + " of " + kindOf(*ref.control));
      return scriptError(ref.name + ", " + kindOf(*ref.control) + ", has no value; read one of its properties");
    }
    value = *v;
    return {};
  }

  // With no main window there is nothing to wait for, so it counts as idle.
  std::string notIdleReason() {
    MainWindow* mw = app_.form1();
    return mw ? busyReason(*mw) : std::string();
  }

  // Types one character at a time and stops at the first one refused. If the fourth character of
  // "12345" is refused, the message says it came after 3 characters.
  Outcome typeText(tk::Edit& e, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      // A person's keystrokes are apart: replies and due timers run between them.
      if (i) pump_.processPending();
      if (!e.userType(text[i])) {
        return failed(e.name() + " refused " + quoted(std::string(1, text[i])) + " after " + std::to_string(i) +
                      " characters" + (e.readOnly() ? " (read-only)" : " (full)"));
      }
    }
    return {};
  }

  // Each acting command checks the control's kind before its reachability, so a control of the
  // wrong kind fails as wrong kind even when it is also hidden.
  Outcome dispatch(const ScriptCommand& c) {
    tk::Control* ctl = nullptr;
    auto act = [&](const std::string& name) { return reach(name, ctl); };
    switch (c.op) {
      case Op::Port:
      case Op::Go: {
        // The port chooser's own controls, as a person uses them.
        const char* name = c.op == Op::Port ? "Com_Port" : "Com_Port_Go";
        // Looked up on the port chooser only. The casts below rely on Com_Port being a radio group
        // and Com_Port_Go a button.
        ctl = app_.form2().find(name);
        if (!ctl) return scriptError(std::string("the port chooser has no ") + name);
        if (Outcome o = reachable(*ctl); o.status) return o;
        if (c.op == Op::Port) {
          // Script port numbers 1..4 become item indexes 0..3, so "port 2" selects item 1.
          static_cast<tk::RadioGroup*>(ctl)->userSelect(static_cast<int>(c.number) - 1);
        } else {
          static_cast<tk::Button*>(ctl)->userClick();
        }
        return {};
      }
      case Op::Page: {
        MainWindow* mw = app_.form1();
        if (!mw) return failed("the main window is not open");
        tk::TabControl& tabs = *mw->PageControl1;
        if (Outcome o = reachable(tabs); o.status) return o;
        // The tab is found by caption. A tab that exists but is hidden fails only when userSelect
        // refuses it.
        int i = tabs.indexOfCaption(c.name);
        if (i < 0) return failed("there is no tab " + quoted(c.name));
        if (!tabs.userSelect(i)) return failed("the tab " + quoted(c.name) + " is not shown");
        return {};
      }
      case Op::Click: {
        if (Outcome o = act(c.name); o.status) return o;
        auto* button = dynamic_cast<tk::Button*>(ctl);
        auto* item = dynamic_cast<tk::MenuItem*>(ctl);
        auto* check = dynamic_cast<tk::CheckBox*>(ctl);
        auto* radio = dynamic_cast<tk::RadioButton*>(ctl);
        if (!button && !item && !check && !radio) return wrongKind("click", *ctl);
        if (Outcome o = reachable(*ctl); o.status) return o;
        if (button) button->userClick();
        if (item) item->userClick();
        if (check) check->userClick();
        if (radio) radio->userClick();
        return {};
      }
      case Op::Select: {
        if (Outcome o = act(c.name); o.status) return o;
        auto* group = dynamic_cast<tk::RadioGroup*>(ctl);
        auto* combo = dynamic_cast<tk::ComboBox*>(ctl);
        if (!group && !combo) return wrongKind("select an item of", *ctl);
        if (Outcome o = reachable(*ctl); o.status) return o;
        size_t count = group ? group->items().size() : combo->items().size();
        // With 3 items, "select X 3" fails as "X has no item 3 (3 items)".
        if (c.number < 0 || c.number >= static_cast<int64_t>(count)) {
          return failed(c.name + " has no item " + std::to_string(c.number) + " (" + std::to_string(count) + " items)");
        }
        if (group) group->userSelect(static_cast<int>(c.number));
        if (combo) combo->userSelect(static_cast<int>(c.number));
        return {};
      }
      case Op::Slide: {
        if (Outcome o = act(c.name); o.status) return o;
        auto* bar = dynamic_cast<tk::TrackBar*>(ctl);
        if (!bar) return wrongKind("slide", *ctl);
        if (Outcome o = reachable(*ctl); o.status) return o;
        // The value must lie within the bar's own range, both ends included.
        if (c.number < bar->min() || c.number > bar->max()) {
          return failed(c.name + " cannot reach " + std::to_string(c.number) + " (" + std::to_string(bar->min()) + ".." +
                        std::to_string(bar->max()) + ")");
        }
        bar->userSlide(static_cast<int>(c.number));
        return {};
      }
      case Op::Up:
      case Op::Down: {
        if (Outcome o = act(c.name); o.status) return o;
        auto* updown = dynamic_cast<tk::UpDown*>(ctl);
        auto* spin = dynamic_cast<tk::SpinButton*>(ctl);
        bool up = c.op == Op::Up;
        if (!updown && !spin) return wrongKind(up ? "press the up arrow of" : "press the down arrow of", *ctl);
        if (Outcome o = reachable(*ctl); o.status) return o;
        if (updown) up ? updown->userUp() : updown->userDown();
        if (spin) up ? spin->userUp() : spin->userDown();
        return {};
      }
      case Op::Type:
      case Op::Clear:
      case Op::Enter: {
        if (Outcome o = act(c.name); o.status) return o;
        auto* edit = dynamic_cast<tk::Edit*>(ctl);
        const char* what = c.op == Op::Type ? "type into" : c.op == Op::Clear ? "clear" : "press Enter in";
        if (!edit) return wrongKind(what, *ctl);
        if (Outcome o = reachable(*ctl); o.status) return o;
        if (c.op == Op::Type) return typeText(*edit, c.text);
        // For Clear and Enter, a refusal by the edit is reported as read-only.
        if (!(c.op == Op::Clear ? edit->userClear() : edit->userEnter())) return failed(c.name + " is read-only");
        return {};
      }
      // Answers are only queued here, and queuing itself never fails.
      case Op::AnswerSave: dialogs_.queue({ScriptDialogs::Queued::Save, c.text}); return {};
      case Op::AnswerOpen: dialogs_.queue({ScriptDialogs::Queued::Open, c.text}); return {};
      case Op::AnswerCancel: dialogs_.queue({ScriptDialogs::Queued::Cancel, {}}); return {};
      case Op::AnswerYes: dialogs_.queue({ScriptDialogs::Queued::Yes, {}}); return {};
      case Op::AnswerNo: dialogs_.queue({ScriptDialogs::Queued::No, {}}); return {};
      case Op::AnswerOk: dialogs_.queue({ScriptDialogs::Queued::Ok, {}}); return {};
      case Op::WaitIdle:
        // Waits up to the given milliseconds (10000 when omitted) for idleness. The reason is
        // computed again after the wait, so it describes the state at that moment.
        if (!pump_.waitFor(c.number, [this] { return notIdleReason().empty(); })) {
          return failed("not idle after " + std::to_string(c.number) + " ms: " + notIdleReason());
        }
        return {};
      case Op::Wait:
        // The condition is never true, so nothing ends the wait early.
        pump_.waitFor(c.number, [] { return false; });
        return {};
      case Op::Expect: {
        std::string value;
        if (Outcome o = read(c.name, value); o.status) return o;
        if (value != c.text) return failed(c.name + " is " + quoted(value) + ", expected " + quoted(c.text));
        return {};
      }
      case Op::ExpectMessage: {
        // Each check consumes the oldest unchecked message text, even when it does not match.
        if (dialogs_.unchecked.empty()) return failed("no message box was shown, expected " + quoted(c.text));
        std::string shown = dialogs_.unchecked.front();
        dialogs_.unchecked.pop_front();
        if (shown != c.text) return failed("the message box showed " + quoted(shown) + ", expected " + quoted(c.text));
        return {};
      }
      case Op::Print: {
        std::string value;
        if (Outcome o = read(c.name, value); o.status) return o;
        // Flushed at once so each printed value appears in order with FAIL lines on the same
        // stream.
        out_ << c.name << '=' << value << '\n' << std::flush;
        return {};
      }
      case Op::Close: {
        MainWindow* mw = app_.form1();
        // Closing needs the main window both created and shown.
        if (!mw || !mw->form.shown()) return failed("the main window is not open");
        mw->form.userClose();
        return {};
      }
    }
    // Reached only for an op that no case handles.
    return scriptError("unsupported command");
  }

  App& app_;
  ScriptDialogs& dialogs_;
  Pump& pump_;
  std::ostream& out_;
  std::optional<std::set<std::string>> form1Names_;
};

}  // namespace

ScriptRunner::ScriptRunner(App& app, ScriptDialogs& dialogs, Pump& pump, std::ostream& out, std::ostream& err)
    : app_(app), dialogs_(dialogs), pump_(pump), out_(out), err_(err) {}

// Parsing the whole text first means a syntax error anywhere ends the run with status 2 before any
// command acts.
int ScriptRunner::run(const std::string& scriptText) {
  ParsedScript script = parseScript(scriptText);
  if (script.error) {
    err_ << "line " << script.error->line << ": " << script.error->message << '\n' << std::flush;
    return 2;
  }
  // One Execution spans the whole run, so the cached main-window names are computed at most once.
  Execution exec(app_, dialogs_, pump_, out_);
  for (const ScriptCommand& c : script.commands) {
    // Between two commands the tool catches up with what has arrived and fallen due.
    pump_.processPending();
    Outcome r = exec.run(c);
    if (r.status == 1) {
      out_ << "FAIL line " << c.line << ": " << r.message << '\n' << std::flush;
      return 1;
    }
    if (r.status == 2) {
      err_ << "line " << c.line << ": " << r.message << '\n' << std::flush;
      return 2;
    }
  }
  return 0;
}

bool readScriptText(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    // Reaching the end of input sets eof and fail, which are expected; only bad() marks a read
    // error.
    if (std::cin.bad()) {
      error = "cannot read the script from standard input";
      return false;
    }
    return true;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool bad = std::ferror(f) != 0;
  // errno is saved before fclose, because fclose may overwrite it.
  int e = errno;
  std::fclose(f);
  if (bad) {
    error = path + ": " + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace velnor::automation
