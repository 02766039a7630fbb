/*
 * Turns a toolkit control into the strings a script reads, and explains why a person could not
 * reach it. Values and properties are read by casting to the concrete control classes. Named
 * properties come from one static table scanned by name; status bar panel numbers and "hint" are
 * tried only when the table has no match. unreachableReason walks outward from the control through
 * its parents.
 */
#include "automation/control_values.h"

#include <functional>
#include <vector>

#include "toolkit/control.h"

namespace velnor::automation {
namespace {

using tk::Kind;

// Every boolean reads as "1" or "0".
std::string flag(bool b) { return b ? "1" : "0"; }

// Only these kinds answer "caption"; for any other kind it reads as absent.
bool captioned(Kind k) {
  switch (k) {
    case Kind::Form:
    case Kind::TabPage:
    case Kind::GroupBox:
    case Kind::Panel:
    case Kind::RadioGroup:
    case Kind::RadioButton:
    case Kind::CheckBox:
    case Kind::Button:
    case Kind::Label:
    case Kind::MenuItem:
      return true;
    default:
      return false;
  }
}

// Range of a track bar, up-down or progress bar.
std::optional<std::pair<int, int>> range(const tk::Control& c) {
  // A control of none of these three kinds has no range, so "max" and "min" read as absent for it.
  if (auto* t = dynamic_cast<const tk::TrackBar*>(&c)) return std::make_pair(t->min(), t->max());
  if (auto* u = dynamic_cast<const tk::UpDown*>(&c)) return std::make_pair(u->min(), u->max());
  if (auto* p = dynamic_cast<const tk::ProgressBar*>(&c)) return std::make_pair(p->min(), p->max());
  return std::nullopt;
}

struct Property {
  const char* name;
  std::function<std::optional<std::string>(const tk::Control&)> read;
};

// Built once and shared. A name found here is answered by its reader even when that reader returns
// nothing, so the status bar fallback below never sees that name.
const std::vector<Property>& properties() {
  static const std::vector<Property> t = {
      {"enabled",
       [](const tk::Control& c) -> std::optional<std::string> {
         // A timer's enabled state is whether it runs.
         if (auto* timer = dynamic_cast<const tk::Timer*>(&c)) return flag(timer->running());
         return flag(c.enabled());
       }},
      {"visible",
       [](const tk::Control& c) -> std::optional<std::string> {
         // A form counts as visible only while shown; a tab page also needs its tab shown.
         if (auto* f = dynamic_cast<const tk::Form*>(&c)) return flag(f->shown());
         if (auto* p = dynamic_cast<const tk::TabPage*>(&c)) return flag(p->visible() && p->tabVisible());
         return flag(c.visible());
       }},
      {"caption",
       [](const tk::Control& c) -> std::optional<std::string> {
         if (!captioned(c.kind())) return std::nullopt;
         return c.caption();
       }},
      {"tabs",
       [](const tk::Control& c) -> std::optional<std::string> {
         if (auto* t = dynamic_cast<const tk::TabControl*>(&c)) return t->shownCaptions();
         return std::nullopt;
       }},
      {"invalid",
       [](const tk::Control& c) -> std::optional<std::string> {
         if (auto* e = dynamic_cast<const tk::Edit*>(&c)) return flag(e->invalid());
         return std::nullopt;
       }},
      {"max",
       [](const tk::Control& c) -> std::optional<std::string> {
         if (auto r = range(c)) return std::to_string(r->second);
         return std::nullopt;
       }},
      {"min",
       [](const tk::Control& c) -> std::optional<std::string> {
         if (auto r = range(c)) return std::to_string(r->first);
         return std::nullopt;
       }},
  };
  return t;
}

}  // namespace

// Status bars, timers and spin buttons have no value; every other kind gives its valueText().
std::optional<std::string> controlValue(const tk::Control& c) {
  switch (c.kind()) {
    case Kind::StatusBar:
    case Kind::Timer:
    case Kind::SpinButton:
      return std::nullopt;
    default:
      return c.valueText();
  }
}

std::optional<std::string> controlProperty(const tk::Control& c, const std::string& property) {
  for (const Property& p : properties()) {
    if (property == p.name) return p.read(c);
  }
  // Only a single digit below panelCount names a panel: with three panels "2" reads the last one,
  // while "3" or "10" read as absent.
  if (auto* bar = dynamic_cast<const tk::StatusBar*>(&c)) {
    // Panels by number: "0", "1", "2".
    if (property.size() == 1 && property[0] >= '0' && property[0] - '0' < bar->panelCount()) {
      return bar->panel(property[0] - '0');
    }
    if (property == "hint") return bar->note();
  }
  return std::nullopt;
}

// Checks the control itself first and then each parent outward, so the nearest obstacle is the one
// reported; for an edit on an inactive tab page, the reason names that page's caption. If
// reachable() is false and no ancestor explains it, the generic last line is returned.
std::string unreachableReason(const tk::Control& target) {
  if (target.reachable()) return {};
  auto who = [&](const tk::Control& c, const char* what) {
    if (&c == &target) return target.name() + " is " + what;
    return target.name() + " is inside " + c.name() + ", which is " + what;
  };
  for (const tk::Control* c = &target; c; c = c->parent()) {
    if (auto* f = dynamic_cast<const tk::Form*>(c); f && !f->shown()) {
      return &target == c ? target.name() + " is not shown" : target.name() + " is on " + c->name() + ", which is not shown";
    }
    if (!c->visible()) return who(*c, "hidden");
    if (!c->enabled()) return who(*c, "disabled");
    if (auto* page = dynamic_cast<const tk::TabPage*>(c)) {
      auto* tabs = static_cast<const tk::TabControl*>(page->parent());
      std::string on = target.name() + " is on the page \"" + page->caption() + "\"";
      if (!page->tabVisible()) return on + ", whose tab is not shown";
      if (tabs->activePage() != page) return on + ", which is not the active page";
    }
  }
  return target.name() + " cannot be reached";
}

}  // namespace velnor::automation
