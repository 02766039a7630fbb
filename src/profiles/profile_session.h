// Reading a camera's settings into a profile, and applying a profile to it, through the pages as
// a person works them: each page's own read chain brings its settings in, and each change goes
// through the control a person would use, so the camera's write chains and re-reads run.
#pragma once

#include <cstdint>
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

class ProfileSession {
 public:
  // waitIdle lets the tool work until no command is outstanding and nothing it started runs,
  // false when that has not come within the time; processPending runs what is due now.
  ProfileSession(MainWindow& mw, std::function<bool(int64_t ms)> waitIdle, std::function<void()> processPending);

  // Every settings page read by its own chain: the settings shown, reachable and read.
  struct Read {
    std::optional<Profile> profile;
    std::string error;
  };
  Read read();

  // Changes what differs, in the settings table's order, then reads every page again and
  // checks each setting of the profile.
  ApplyReport apply(const Profile& wanted);

  // Header lines saying what was read: the tool, the date and what the camera reported.
  std::vector<std::string> header(const std::string& toolVersion, const std::string& date) const;

  static constexpr int64_t kPageTimeMs = 15000;
  // Told as each page is shown: its caption, its number from 1 and how many pages there are.
  std::function<void(const std::string& caption, int index, int count)> onPage;

 private:
  bool showPage(const std::string& caption, std::string& error);
  void act(tk::Control& c, const std::string& value);

  MainWindow& mw_;
  std::function<bool(int64_t)> waitIdle_;
  std::function<void()> processPending_;
};

}  // namespace velnor::profiles
