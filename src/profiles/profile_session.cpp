/*
 * Runs a camera's profile work as a queue of steps in plan_, each one run only when the window is
 * idle. The start functions only queue steps. planPage queues two steps for each page: one that
 * checks the page and leaves it if it is already shown, and one that selects it so its read chain
 * runs. Reading, applying and the version read add their own steps after those. advance() or
 * runToEnd() then take the steps one at a time. fail() records the error in read_ or report_,
 * depending on applying_, and empties the queue, which ends the session.
 */
#include "profiles/profile_session.h"

#include <charconv>
#include <map>

#include "profiles/profile_settings.h"
#include "shell/main_window.h"
#include "toolkit/control.h"

namespace velnor::profiles {
namespace {

// from_chars leaves n at 0 when the text does not start with a number, so "abc" gives 0, while
// "12x" gives 12.
int number(const std::string& v) {
  int n = 0;
  std::from_chars(v.data(), v.data() + v.size(), n);
  return n;
}

// The profile's entries by control, and the order of the settings table.
std::map<std::string, const ProfileEntry*> byControl(const Profile& p) {
  std::map<std::string, const ProfileEntry*> m;
  // When a control appears twice, the later entry wins; the pointers point into p.entries, so p
  // must outlive the map.
  for (const ProfileEntry& e : p.entries) m[e.control] = &e;
  return m;
}

}  // namespace

// Only controls that are both in wanted and in the settings table are checked. A control the
// camera's profile lacks is reported with missing set and an empty camera value, and equal values
// are left out. For example, wanted AGCBar "5" against camera "3" gives {"EASY", "AGCBar", "5",
// "3", false}.
std::vector<Difference> differences(const Profile& wanted, const Profile& camera) {
  const auto want = byControl(wanted), have = byControl(camera);
  std::vector<Difference> out;
  for (const SettingsPage& page : settingsPages()) {
    for (const std::string& c : page.controls) {
      auto w = want.find(c);
      if (w == want.end()) continue;
      auto h = have.find(c);
      if (h == have.end()) {
        out.push_back({page.caption, c, w->second->value, "", true});
      } else if (h->second->value != w->second->value) {
        out.push_back({page.caption, c, w->second->value, h->second->value, false});
      }
    }
  }
  return out;
}

// An empty report with no error counts as ok.
bool ApplyReport::ok() const {
  if (!error.empty()) return false;
  for (const ApplyRow& r : rows) {
    if (r.outcome != ApplyRow::Unchanged && r.outcome != ApplyRow::Verified) return false;
  }
  return true;
}

// Counts the rows marked Verified or NotVerified. An Unchanged row can be turned into NotVerified
// by a read-back or a stall, so it is counted here too.
int ApplyReport::written() const {
  int n = 0;
  for (const ApplyRow& r : rows) n += r.outcome == ApplyRow::Verified || r.outcome == ApplyRow::NotVerified;
  return n;
}

// The final return covers values outside the enum.
const char* outcomeText(ApplyRow::Outcome o) {
  switch (o) {
    case ApplyRow::Unchanged: return "unchanged";
    case ApplyRow::Verified: return "written, verified";
    case ApplyRow::NotVerified: return "written, NOT verified";
    case ApplyRow::NotReachable: return "NOT written: greyed out or hidden in this camera's state";
    case ApplyRow::NotWritten: return "NOT written";
  }
  return "";
}

// read(), apply() and readVersion() call waitIdle through runToEnd. act() calls processPending
// only when it is set.
ProfileSession::ProfileSession(MainWindow& mw, std::function<bool(int64_t)> waitIdle, std::function<void()> processPending)
    : mw_(mw), waitIdle_(std::move(waitIdle)), processPending_(std::move(processPending)) {}

// A failed read drops the profile, so no partial profile is returned. Clearing the plan makes the
// next advance() return false.
void ProfileSession::fail(const std::string& error) {
  if (applying_) {
    report_.error = error;
  } else {
    read_.error = error;
    read_.profile.reset();
  }
  plan_.clear();
}

// With skipHidden, a hidden page drops the queued steps that follow it with the same caption. This
// step has already been popped, so these are the page's select step and its read steps. Without
// skipHidden, a hidden page fails the session.
void ProfileSession::planPage(const std::string& caption, bool skipHidden) {
  tk::TabControl& tabs = *mw_.PageControl1;
  plan_.push_back({caption, "before the page \"" + caption + "\"", [this, caption, skipHidden, &tabs] {
                     const int i = tabs.indexOfCaption(caption);
                     if (i < 0 || !tabs.pages()[static_cast<size_t>(i)]->tabVisible()) {
                       // A page the level hides holds nothing to save.
                       if (skipHidden) {
                         while (!plan_.empty() && plan_.front().page == caption) plan_.pop_front();
                         return true;
                       }
                       fail("the page \"" + caption + "\" is not shown at this user level");
                       return false;
                     }
                     if (onPage) {
                       const auto& pages = settingsPages();
                       // The number is the page's position in settingsPages counted from 1, so
                       // "ALC" gives 3 of 10. A page not in that table, such as "EEP", reports 0.
                       int index = 0;
                       for (size_t k = 0; k < pages.size(); ++k) {
                         if (pages[k].caption == caption) index = static_cast<int>(k) + 1;
                       }
                       onPage(caption, index, static_cast<int>(pages.size()));
                     }
                     // A page's chain reads it when it is chosen: the page shown now is left
                     // first, so its values are the camera's now, not from when it was chosen.
                     if (tabs.activeIndex() == i) {
                       for (size_t k = 0; k < tabs.pages().size(); ++k) {
                         if (static_cast<int>(k) != i && tabs.pages()[k]->tabVisible()) {
                           tabs.userSelect(static_cast<int>(k));
                           break;
                         }
                       }
                     }
                     return true;
                   }});
  // Selecting the page is what runs its read chain; the step before made sure it was not already
  // the active page.
  plan_.push_back({caption, "while the page \"" + caption + "\" was read", [&tabs, caption] {
                     tabs.userSelect(tabs.indexOfCaption(caption));
                     return true;
                   }});
}

// Appends to the plan without clearing it. The label's "*****" is treated as no version, which
// leaves version_ empty.
void ProfileSession::startVersion() {
  applying_ = false;
  version_.clear();
  planPage("EEP", true);
  plan_.push_back({"EEP", "while the camera's status was read", [this] {
                     if (auto* get = mw_.form.findAs<tk::Button>("GetStatus"); get && get->reachable()) get->userClick();
                     return true;
                   }});
  plan_.push_back({"EEP", "after the camera's status was read", [this] {
                     auto* label = mw_.form.findAs<tk::Label>("Label_Ver");
                     if (label && label->caption() != "*****") version_ = label->caption();
                     return true;
                   }});
}

std::string ProfileSession::readVersion() {
  startVersion();
  runToEnd();
  return version_;
}

void ProfileSession::startRead() {
  startVersion();
  // The version steps are queued first, so a read also records the version before any settings
  // page is read.
  read_ = Read{};

  read_.profile = Profile{};
  for (const SettingsPage& page : settingsPages()) {
    planPage(page.caption, true);
    const std::string caption = page.caption;
    // page refers into the static table returned by settingsPages(), so the reference stays valid.
    // Controls that are missing, unreachable or not yet read are left out of the profile.
    plan_.push_back({caption, "after the page \"" + caption + "\" was read", [this, &page] {
                       for (const std::string& name : page.controls) {
                         tk::Control* c = mw_.form.find(name);
                         if (!c || !c->reachable() || c->unread()) continue;
                         read_.profile->entries.push_back({page.caption, name, c->valueText(), 0});
                       }
                       return true;
                     }});
  }
}

// One row is made for each wanted control found in the table, in table order, each starting as
// NotWritten. Only pages with at least one row are visited. Passing false to planPage means a
// hidden page fails the apply instead of being skipped.
void ProfileSession::startApply(const Profile& wanted) {
  applying_ = true;
  report_ = ApplyReport{};
  const auto want = byControl(wanted);
  std::vector<const SettingsPage*> pages;
  for (const SettingsPage& page : settingsPages()) {
    bool any = false;
    for (const std::string& c : page.controls) {
      auto w = want.find(c);
      if (w == want.end()) continue;
      any = true;
      report_.rows.push_back({page.caption, c, w->second->value, "", "", ApplyRow::NotWritten});
    }
    if (any) pages.push_back(&page);
  }
  for (const SettingsPage* page : pages) {
    planPage(page->caption, false);
    for (size_t row = 0; row < report_.rows.size(); ++row) {
      if (report_.rows[row].page != page->caption) continue;
      // The step captures the row's index, and rows gains no entries after this point.
      plan_.push_back({page->caption, "after " + std::string(page->caption) + "/" + report_.rows[row].control + " was changed",
                       [this, row] {
                         ApplyRow& r = report_.rows[row];
                         tk::Control& c = mw_.form.get<tk::Control>(r.control);
                         r.before = c.unread() ? "" : c.valueText();
                         // Values are compared as text: a wanted "5" with a before of "5" is
                         // Unchanged and nothing is sent.
                         if (r.before == r.wanted) {
                           r.outcome = ApplyRow::Unchanged;
                         } else if (!c.reachable()) {
                           r.outcome = ApplyRow::NotReachable;
                         } else {
                           act(c, r.wanted);
                           r.outcome = ApplyRow::NotVerified;  // until the read-back shows it
                         }
                         return true;
                       }});
    }
  }
  // Read back: every page again, through its own chain, and every setting of the profile.
  for (const SettingsPage* page : pages) {
    // Each page is selected again, so its chain re-reads the camera's values after the changes.
    planPage(page->caption, false);
    const std::string caption = page->caption;
    plan_.push_back({caption, "after the page \"" + caption + "\" was read back", [this, caption] {
                       for (ApplyRow& r : report_.rows) {
                         if (r.page != caption) continue;
                         tk::Control& c = mw_.form.get<tk::Control>(r.control);
                         r.after = c.unread() ? "" : c.valueText();
                         // A row read back as "5" against a wanted "5" moves from NotVerified to
                         // Verified. An Unchanged row that no longer holds becomes NotVerified.
                         // NotReachable and NotWritten rows keep their outcome.
                         const bool holds = r.after == r.wanted;
                         if (r.outcome == ApplyRow::NotVerified && holds) r.outcome = ApplyRow::Verified;
                         if (r.outcome == ApplyRow::Unchanged && !holds) r.outcome = ApplyRow::NotVerified;
                       }
                       return true;
                     }});
  }
}

// When the window is busy and not stalled, this only returns true so the caller waits. A stall
// empties the plan through fail(), so it returns false.
bool ProfileSession::advance(bool idle, bool stalled) {
  if (plan_.empty()) return false;
  if (!idle) {
    if (stalled) {
      // Nothing unchanged is called verified when its page was never read back.
      for (ApplyRow& r : report_.rows) {
        if (r.outcome == ApplyRow::Unchanged && r.after.empty()) r.outcome = ApplyRow::NotVerified;
      }
      fail("the camera stopped answering " + lastDoing_);
    }
    return !plan_.empty();
  }
  // The step is popped before it runs, so a step that drops later steps or calls fail() works on
  // the rest of the queue. The result of run() is not checked here.
  Step step = std::move(plan_.front());
  plan_.pop_front();
  lastDoing_ = step.doing;
  step.run();
  return !plan_.empty();
}

// Each round waits up to kPageTimeMs, which is 15000 ms. A timeout is passed as stalled, which
// fails and empties the plan, so the loop cannot go on forever.
void ProfileSession::runToEnd() {
  while (!plan_.empty()) {
    const bool idle = waitIdle_(kPageTimeMs);
    advance(idle, !idle);
  }
}

ProfileSession::Read ProfileSession::read() {
  startRead();
  runToEnd();
  return read_;
}

ApplyReport ProfileSession::apply(const Profile& wanted) {
  startApply(wanted);
  runToEnd();
  return report_;
}

// Radio groups, combo boxes and track bars read the value as a number. A check box is clicked only
// when its state differs from "1". Other kinds are left alone, so their rows stay NotVerified
// until the read-back.
void ProfileSession::act(tk::Control& c, const std::string& value) {
  switch (c.kind()) {
    case tk::Kind::RadioGroup: static_cast<tk::RadioGroup&>(c).userSelect(number(value)); break;
    case tk::Kind::ComboBox: static_cast<tk::ComboBox&>(c).userSelect(number(value)); break;
    case tk::Kind::TrackBar: static_cast<tk::TrackBar&>(c).userSlide(number(value)); break;
    case tk::Kind::CheckBox: {
      auto& box = static_cast<tk::CheckBox&>(c);
      if (box.checked() != (value == "1")) box.userClick();
      break;
    }
    case tk::Kind::Edit: {
      // Typed as a person types: the field emptied, the characters one by one, and Enter, which
      // sends a shorter value and sends nothing again after a full one (the title is written by
      // it).
      auto& e = static_cast<tk::Edit&>(c);
      e.userClear();
      for (char ch : value) {
        // Pending work runs before each character, so the effects of one keystroke finish before
        // the next is typed.
        if (processPending_) processPending_();
        e.userType(ch);
      }
      if (processPending_) processPending_();
      e.userEnter();
      break;
    }
    default:
      break;
  }
}

// The first three lines are always present. The port line is added only when the port is not
// empty, the title and ID lines only when those fields exist, and the version line only when a
// version was read.
std::vector<std::string> ProfileSession::header(const std::string& toolVersion, const std::string& date) const {
  std::vector<std::string> h = {"VELNOR camera profile", "tool " + toolVersion, "saved " + date};
  const std::string port = mw_.link->port().deviceName();
  if (!port.empty()) h.push_back("port " + port);
  if (auto* title = mw_.form.findAs<tk::Edit>("CName")) h.push_back("camera title \"" + title->text() + "\"");
  if (auto* id = mw_.form.findAs<tk::Edit>("IDEdit")) h.push_back("camera ID " + id->text());
  if (!version_.empty()) h.push_back("camera version \"" + version_ + "\"");
  return h;
}

}  // namespace velnor::profiles
