// Reading a camera's settings into a profile, and applying a profile to it, through the pages as
// a person works them: each page's own read chain brings its settings in, and each change goes
// through the control a person would use, so the camera's write chains and re-reads run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "profiles/profile_file.h"

namespace tk {
class Control;
}

namespace velnor {
class MainWindow;
}

namespace velnor::profiles {

struct Difference {
  std::string page, control, wanted, camera;  // camera "" with missing: not shown now
  bool missing = false;
};

// The settings of `wanted` that the camera's profile does not hold with the same value, in the
// settings table's order.
std::vector<Difference> differences(const Profile& wanted, const Profile& camera);

struct ApplyRow {
  enum Outcome { Unchanged, Verified, NotVerified, NotReachable, NotWritten };
  std::string page, control, wanted, before, after;
  Outcome outcome = NotWritten;
};

struct ApplyReport {
  std::vector<ApplyRow> rows;
  std::string error;  // the camera stopped answering, or a page could not be shown
  bool ok() const;
  int written() const;
};

const char* outcomeText(ApplyRow::Outcome o);

// A camera's profile work as a plan of steps, each taken when the camera's window is idle (no
// command outstanding, nothing it started still running): a page chosen, a setting changed, a
// page's values taken. Several sessions, one per camera, advance side by side on one event loop;
// read() and apply() run one to its end.
class ProfileSession {
 public:
  // waitIdle lets the tool work until it is idle, false when that has not come within the time;
  // processPending runs what is due now. Both serve read() and apply(); a site's driver calls
  // advance() instead.
  ProfileSession(MainWindow& mw, std::function<bool(int64_t ms)> waitIdle = {},
                 std::function<void()> processPending = {});

  struct Read {
    std::optional<Profile> profile;
    std::string error;
  };
  // Every settings page read by its own chain: the settings shown, reachable and read.
  void startRead();
  // Changes what differs, in the settings table's order, then reads every page again and
  // checks each setting of the profile.
  void startApply(const Profile& wanted);
  // The camera's firmware version, as its status read on "EEP" gives it ("" when that page is
  // not shown at the level or the camera gave none).
  void startVersion();
  const std::string& version() const { return version_; }
  // The next step, when the window is idle; `stalled` says it has not been idle for the time a
  // step may take (the camera stopped answering). False once the plan has ended.
  bool advance(bool idle, bool stalled);
  bool finished() const { return plan_.empty(); }
  const Read& readResult() const { return read_; }
  const ApplyReport& applyResult() const { return report_; }

  Read read();
  ApplyReport apply(const Profile& wanted);
  std::string readVersion();

  // Header lines saying what was read: the tool, the date and what the camera reported.
  std::vector<std::string> header(const std::string& toolVersion, const std::string& date) const;
  MainWindow& window() const { return mw_; }

  static constexpr int64_t kPageTimeMs = 15000;
  // Told as each page is shown: its caption, its number from 1 and how many pages there are.
  std::function<void(const std::string& caption, int index, int count)> onPage;

 private:
  struct Step {
    std::string page;  // the page it belongs to: a page the level hides skips its steps
    std::string doing;  // for the message when the camera stops answering meanwhile
    std::function<bool()> run;  // false: the plan ends (the reason in error_)
  };
  void planPage(const std::string& caption, bool skipHidden);
  void runToEnd();
  void fail(const std::string& error);
  void act(tk::Control& c, const std::string& value);

  MainWindow& mw_;
  std::function<bool(int64_t)> waitIdle_;
  std::function<void()> processPending_;
  std::deque<Step> plan_;
  std::string lastDoing_;
  bool applying_ = false;
  std::string version_;
  Read read_;
  ApplyReport report_;
};

}  // namespace velnor::profiles
