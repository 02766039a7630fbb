/*
 * Carries out the profile menu commands for one interactive main window, reporting through dialogs
 * rather than on the command line. Each command gets a ProfileSession from makeSession, whose
 * callbacks wait on the pump until the window has no busy reason and process pending events, and
 * whose page callback shows progress in the status bar. run blocks re-entry and clears that note
 * afterwards. save reads the camera and writes a file; compare and apply first load and check a
 * profile through openProfile, and their results end in a list that showResult can also save as
 * text.
 */
#include "profiles/profile_menu.h"


#include "automation/idle.h"
#include "automation/pump.h"
#include "automation/runner.h"
#include "profiles/profile_command.h"
#include "profiles/profile_file.h"
#include "profiles/profile_session.h"
#include "profiles/profile_settings.h"
#include "shell/main_window.h"
#include "toolkit/atomic_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/paths.h"

namespace velnor::profiles {
namespace {

constexpr const char* kFilter = "Camera profile (*.vpr)|*.vpr|All files|*.*";
constexpr const char* kSaveCaption = "Save Profile";
constexpr const char* kCompareCaption = "Compare with Profile";
constexpr const char* kApplyCaption = "Apply Profile";

}  // namespace

ProfileMenu::ProfileMenu(MainWindow& mw, tk::Dialogs& dialogs, automation::Pump& pump, std::string toolVersion)
    : mw_(mw), dialogs_(dialogs), pump_(pump), toolVersion_(std::move(toolVersion)) {}

ProfileSession ProfileMenu::makeSession() {
  MainWindow* mw = &mw_;
  automation::Pump* pump = &pump_;
  // The wait callback returns whatever waitFor returns for the given time, with idle meaning the
  // window gives no busy reason.
  ProfileSession session(
      mw_, [mw, pump](int64_t ms) { return pump->waitFor(ms, [mw] { return automation::busyReason(*mw).empty(); }); },
      [pump] { pump->processPending(); });
  // index and count come from the session: page "X" at 2 of 5 shows Profile: page "X" (2 of 5).
  session.onPage = [mw](const std::string& caption, int index, int count) {
    mw->StatusBar1->setNote("Profile: page \"" + caption + "\" (" + std::to_string(index) + " of " + std::to_string(count) + ")",
                            tk::StatusBar::Tone::Plain);
  };
  return session;
}

void ProfileMenu::showResult(const std::string& caption, const std::string& header, const std::vector<std::string>& rows) {
  // Saving is offered only when showList returns true; the saved text is the header and then each
  // row on its own line.
  if (!dialogs_.showList(caption, header, rows)) return;
  std::optional<std::string> path =
      dialogs_.saveFile(tk::FileDialogSpec{caption, "Text (*.txt)|*.txt|All files|*.*", tk::datedFileName(caption, "txt")});
  if (!path) return;
  std::string text = header + "\n";
  for (const std::string& r : rows) text += r + "\n";
  // A failed write is reported and not retried.
  if (auto why = tk::writeFileAtomically(*path, text)) {
    dialogs_.message(caption, "The list could not be saved: " + *path, tk::Buttons::Ok, tk::Icon::Error, *why);
  }
}

void ProfileMenu::run(ProfileOp op) {
  // One at a time: the menu stays reachable while a profile's pages are read.
  if (running_) return;
  // The flag is cleared only after the command returns, so a menu event delivered while pages are
  // read is ignored.
  running_ = true;
  switch (op) {
    case ProfileOp::Save: save(); break;
    case ProfileOp::Compare: compare(); break;
    case ProfileOp::Apply: apply(); break;
  }
  // The progress note is cleared whatever the outcome.
  mw_.StatusBar1->setNote("", tk::StatusBar::Tone::Plain);
  running_ = false;
}

namespace {

// A profile chosen in the open dialog, read and checked; nullopt (the reason shown) otherwise.
std::optional<Profile> openProfile(tk::Dialogs& dialogs, const tk::Form& form, const char* caption, std::string& path) {
  std::optional<std::string> chosen = dialogs.openFile(tk::FileDialogSpec{caption, kFilter, {}});
  // A cancelled dialog returns with no message and leaves path unchanged.
  if (!chosen) return std::nullopt;
  path = *chosen;
  std::string text, error;
  if (!automation::readScriptText(path, text, error)) {
    dialogs.message(caption, "The profile could not be read: " + path, tk::Buttons::Ok, tk::Icon::Error, error);
    return std::nullopt;
  }
  // Checked against this window's own form, so the profile must fit the controls it has.
  ParsedProfile parsed = parseProfile(text, form);
  if (!parsed.profile) {
    dialogs.message(caption, "The profile was refused; nothing was written to the camera.", tk::Buttons::Ok, tk::Icon::Error,
                    path + ": " + parsed.error);
    return std::nullopt;
  }
  return parsed.profile;
}

}  // namespace

void ProfileMenu::save() {
  std::optional<std::string> path =
      dialogs_.saveFile(tk::FileDialogSpec{kSaveCaption, kFilter, tk::datedFileName("profile", "vpr")});
  // The file is chosen before the camera is read, so cancelling costs no read.
  if (!path) return;
  ProfileSession session = makeSession();
  const ProfileSession::Read read = session.read();
  if (!read.profile) {
    dialogs_.message(kSaveCaption, "The profile was not saved: " + read.error + ".", tk::Buttons::Ok, tk::Icon::Error);
    return;
  }
  Profile p = *read.profile;
  // The header is built only after the read succeeded.
  p.header = session.header(toolVersion_, tk::localTimeText());
  // writeFileAtomically returns a reason only when the write fails.
  if (auto why = tk::writeFileAtomically(*path, formatProfile(p))) {
    dialogs_.message(kSaveCaption, "The profile could not be written: " + *path, tk::Buttons::Ok, tk::Icon::Error, *why);
    return;
  }
  dialogs_.message(kSaveCaption, std::to_string(p.entries.size()) + " settings saved to " + *path);
}

void ProfileMenu::compare() {
  std::string path;
  std::optional<Profile> wanted = openProfile(dialogs_, mw_.form, kCompareCaption, path);
  if (!wanted) return;
  const ProfileSession::Read read = makeSession().read();
  if (!read.profile) {
    dialogs_.message(kCompareCaption, "The camera was not read: " + read.error + ".", tk::Buttons::Ok, tk::Icon::Error);
    return;
  }
  // Each row separates the control, the profile's value and the camera's value with tabs; a
  // missing control shows as greyed out or hidden.
  const auto diffs = differences(*wanted, *read.profile);
  std::vector<std::string> rows;
  for (const Difference& d : diffs) {
    rows.push_back(d.page + "/" + d.control + "\tprofile " + quoteValue(d.wanted) + "\tcamera " +
                   (d.missing ? std::string("(greyed out or hidden)") : quoteValue(d.camera)));
  }
  const std::string header =
      diffs.empty() ? "No differences from " + path : std::to_string(diffs.size()) + " settings differ from " + path;
  showResult(kCompareCaption, header, rows);
}

void ProfileMenu::apply() {
  std::string path;
  std::optional<Profile> wanted = openProfile(dialogs_, mw_.form, kApplyCaption, path);
  if (!wanted) return;
  std::string question = "Write the settings of " + path + " that differ to the camera? Its calibration is not touched.";
  ProfileSession session = makeSession();
  // The camera's version is read only when the profile names one, and the warning is added only
  // when both are known and differ; unlike the command line, a mismatch asks rather than refuses.
  const std::string saved = profileVersion(*wanted);
  if (!saved.empty()) {
    const std::string camera = session.readVersion();
    if (!camera.empty() && camera != saved) {
      question = "The profile was saved from a camera of version \"" + saved + "\"; this camera has version \"" + camera +
                 "\". Settings may mean other things there. " + question;
    }
  }
  // Any answer but Yes leaves the camera untouched.
  if (dialogs_.message(kApplyCaption, question, tk::Buttons::YesNo, tk::Icon::Question) != tk::Answer::Yes) return;
  const ApplyReport report = session.apply(*wanted);
  std::vector<std::string> rows;
  for (const ApplyRow& r : report.rows) {
    // Unchanged settings are left out of the list.
    if (r.outcome == ApplyRow::Unchanged) continue;
    std::string row = r.page + "/" + r.control + "\t" + quoteValue(r.before) + " -> " + quoteValue(r.wanted) + "\t" +
                      outcomeText(r.outcome);
    if (r.outcome == ApplyRow::NotVerified && !r.after.empty()) row += " (the camera shows " + quoteValue(r.after) + ")";
    rows.push_back(row);
  }
  std::string header = std::to_string(report.written()) + " settings changed";
  // An error takes the place of the verified summary.
  if (!report.error.empty()) {
    header += "; " + report.error;
  } else {
    header += report.ok() ? ", all verified" : "; some NOT verified";
  }
  showResult(kApplyCaption, header, rows);
}

}  // namespace velnor::profiles
