/*
 * Runs a profile save, compare or apply on several cameras at once on one event loop. runProfile
 * first reads and checks the profile for compare or apply, then builds a Camera for each entry of
 * the run, each with its own port, main window and later a session. It moves every camera through
 * Connecting, an optional Versioning, Working and Done whenever the pump wakes because some camera
 * can act. report turns a finished session into report lines and a result, the save branch then
 * writes the profile file, and parseSiteFile separately turns a site file into device strings.
 */
#include "profiles/profile_command.h"

#include <algorithm>
#include <sstream>

#include "automation/idle.h"
#include "automation/offline_window.h"
#include "automation/pump.h"
#include "automation/runner.h"
#include "link/connection.h"
#include "link/net_address.h"
#include "link/serial_port.h"
#include "profiles/profile_file.h"
#include "profiles/profile_session.h"
#include "shell/main_window.h"
#include "toolkit/atomic_file.h"
#include "toolkit/scheduler.h"
#include "toolkit/screen.h"

namespace velnor::profiles {
namespace {

// How long a camera may stay busy while Connecting before it counts as unreachable: 20000 ms.
constexpr int64_t kConnectMs = 20000;

// One camera of the run: its own port, main window and session.
struct Camera {
  // Points into run.cameras, which outlives every Camera made in runProfile.
  const ProfileCamera* spec = nullptr;
  std::unique_ptr<SerialPort> port;
  // Declared before mw, which receives references to it and to port, so the main window is
  // destroyed before both.
  tk::Screen screen;
  std::unique_ptr<MainWindow> mw;
  std::unique_ptr<ProfileSession> session;
  enum Phase { Connecting, Versioning, Working, Done } phase = Connecting;
  int64_t since = 0;  // when the phase began or the last step ran
  std::string result;
  // Stays kProfileDone until finish sets it; the exit status is the highest of these over all
  // cameras.
  int status = kProfileDone;
  std::vector<std::string> lines;  // the report's lines for this camera

  // Idle means the main window gives no busy reason.
  bool idle() const { return automation::busyReason(*mw).empty(); }
  // After this the main loop skips the camera.
  void finish(std::string r, int s) {
    result = std::move(r);
    status = s;
    phase = Done;
  }
};

// Builds the camera's report lines and result from its finished session. Apply lists each row that
// did not stay unchanged and grades the result by the report's error, then ok(); Compare lists
// each difference. A Save whose read succeeded is left unfinished here, for the caller to write
// the file.
void report(Camera& cam, const ProfileRun& run, const Profile& wanted) {
  ProfileSession& session = *cam.session;
  if (run.op == ProfileOp::Apply) {
    const ApplyReport& r = session.applyResult();
    for (const ApplyRow& row : r.rows) {
      if (row.outcome == ApplyRow::Unchanged) continue;
      std::string l = row.page + "/" + row.control + "\t" + quoteValue(row.before) + " -> " + quoteValue(row.wanted) + "\t" +
                      outcomeText(row.outcome);
      if (row.outcome == ApplyRow::NotVerified && !row.after.empty()) l += " (the camera shows " + quoteValue(row.after) + ")";
      cam.lines.push_back(l);
    }
    std::string result = std::to_string(r.written()) + " settings changed";
    // An error outranks unverified rows and maps to kProfileNoCamera.
    if (!r.error.empty()) return cam.finish(result + "; " + r.error, kProfileNoCamera);
    if (!r.ok()) return cam.finish(result + "; some NOT verified", kProfileDiffers);
    return cam.finish(result + ", all verified", kProfileDone);
  }
  const ProfileSession::Read& read = session.readResult();
  // A failed read ends the camera for Save and Compare alike.
  if (!read.profile) return cam.finish(read.error, kProfileNoCamera);
  if (run.op == ProfileOp::Compare) {
    const auto diffs = differences(wanted, *read.profile);
    for (const Difference& d : diffs) {
      cam.lines.push_back(d.page + "/" + d.control + "\tprofile " + quoteValue(d.wanted) + ", camera " +
                          (d.missing ? std::string("(greyed out or hidden)") : quoteValue(d.camera)));
    }
    if (diffs.empty()) return cam.finish("no differences", kProfileDone);
    return cam.finish(std::to_string(diffs.size()) + " settings differ", kProfileDiffers);
  }
  // Saved by the driver, which knows the camera's place in the site.
}

}  // namespace

// Each line that is not blank or a # comment becomes one device, trimmed of outer blanks: "
// /dev/ttyUSB0  " gives "/dev/ttyUSB0". A line must parse as a network address or start with /;
// the first bad line stops parsing and sets error with its 1-based number, keeping the devices
// already read.
SiteFile parseSiteFile(const std::string& text) {
  SiteFile site;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    const size_t b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos || line[b] == '#') continue;
    const std::string device = line.substr(b, line.find_last_not_of(" \t\r") - b + 1);
    if (looksLikeNetAddress(device)) {
      if (auto parsed = parseNetAddress(device); !parsed.address) {
        site.error = "line " + std::to_string(n) + ": " + parsed.error;
        return site;
      }
    } else if (device[0] != '/') {
      site.error = "line " + std::to_string(n) + ": \"" + device + "\" is neither a device path nor SCHEME://HOST:PORT";
      return site;
    }
    site.devices.push_back(device);
  }
  // An empty list is an error even though no line was wrong.
  if (site.devices.empty()) site.error = "no camera in the site file";
  return site;
}

// Returns the highest status over the cameras, or kProfileRefused at once when the profile cannot
// be read or checked.
int runProfile(const ProfileTools& tools, const ProfileRun& run, std::ostream& out, std::ostream& err) {
  // A profile to compare or apply is read and checked whole before any camera is touched.
  Profile wanted;
  if (run.op != ProfileOp::Save) {
    std::string error, text;
    if (!automation::readScriptText(run.path, text, error)) {
      err << "velnor: " << error << '\n';
      return kProfileRefused;
    }
    // The profile is checked against an offline main window at the All level, so the check depends
    // neither on run.level nor on any camera.
    automation::OfflineWindow offline(Level::All);
    ParsedProfile parsed = parseProfile(text, offline.mw.form);
    if (!parsed.profile) {
      err << "velnor: " << run.path << ": " << parsed.error << " (nothing was written)\n";
      return kProfileRefused;
    }
    wanted = std::move(*parsed.profile);
  }

  std::vector<std::unique_ptr<Camera>> cams;
  for (const ProfileCamera& spec : run.cameras) {
    // Every camera's window is opened before any is stepped; each starts Connecting, with since
    // set to the current time.
    auto cam = std::make_unique<Camera>();
    cam->spec = &spec;
    cam->port = spec.open();
    cam->mw = std::make_unique<MainWindow>(tools.scheduler, tools.dialogs, cam->screen, *cam->port, run.level);
    // FormCreate takes a zero-based port index, hence comPort - 1.
    cam->mw->FormCreate(spec.comPort - 1);
    if (tools.onWindow) tools.onWindow(*cam->mw);
    cam->mw->form.show();
    cam->since = tools.scheduler.nowMs();
    cams.push_back(std::move(cam));
  }

  // True when some unfinished camera is idle or shows Not Connect, that is, when the loop has
  // something to act on.
  auto ready = [&] {
    for (auto& c : cams) {
      if (c->phase != Camera::Done && (c->idle() || c->mw->StatusBar1->panel(0) == kNotConnect)) return true;
    }
    return false;
  };
  for (;;) {
    bool working = false;
    // The loop ends once every camera is Done.
    for (auto& c : cams) working = working || c->phase != Camera::Done;
    if (!working) break;
    // Wakes as soon as one camera can take its next step; the others go on meanwhile.
    tools.pump.waitFor(50, ready);
    const int64_t now = tools.scheduler.nowMs();
    for (size_t k = 0; k < cams.size(); ++k) {
      Camera& c = *cams[k];
      if (c.phase == Camera::Done) continue;
      const bool idle = c.idle();
      if (c.phase == Camera::Connecting) {
        // The search ends at "Not Connect" with its last read still waiting for an answer.
        if (c.mw->StatusBar1->panel(0) == kNotConnect || (!idle && now - c.since > kConnectMs)) {
          // Not Connect, or busy longer than kConnectMs since the window opened: with since 1000,
          // a camera still busy at 21001 is given up.
          c.finish("no camera answered", kProfileNoCamera);
          continue;
        }
        // Still busy within the limit: try again in a later round.
        if (!idle) continue;
        c.session = std::make_unique<ProfileSession>(*c.mw);
        // A version read comes before an apply only when the profile names a version and force is
        // off; otherwise the apply or the read starts at once.
        if (run.op == ProfileOp::Apply && !profileVersion(wanted).empty() && !run.force) {
          c.session->startVersion();
          c.phase = Camera::Versioning;
        } else if (run.op == ProfileOp::Apply) {
          c.session->startApply(wanted);
          c.phase = Camera::Working;
        } else {
          c.session->startRead();
          c.phase = Camera::Working;
        }
        c.since = now;
      }
      // While the version read runs this is skipped and the session advances below like any other.
      if (c.phase == Camera::Versioning && c.session->finished()) {
        const std::string saved = profileVersion(wanted), camera = c.session->version();
        // An unknown camera version lets the apply go ahead.
        if (!camera.empty() && camera != saved) {
          c.finish("the profile was saved from a camera of version \"" + saved + "\", this one has \"" + camera +
                       "\": nothing written (--force applies it)",
                   kProfileRefused);
          continue;
        }
        c.session->startApply(wanted);
        c.phase = Camera::Working;
        c.since = now;
        continue;
      }
      // An idle window lets the session take its next step and restarts the timer; a busy one
      // advances with the timeout flag set once more than kPageTimeMs have passed since the last
      // step.
      if (idle) {
        c.session->advance(true, false);
        c.since = now;
      } else {
        c.session->advance(false, now - c.since > ProfileSession::kPageTimeMs);
      }
      // Versioning never reports here; it turns into Working above once its read finishes.
      if (!c.session->finished() || c.phase == Camera::Versioning) continue;
      report(c, run, wanted);
      // Only a good read reaches this branch unfinished, and it ends the camera here.
      if (run.op == ProfileOp::Save && c.status == kProfileDone) {
        Profile p = *c.session->readResult().profile;
        p.header = c.session->header(run.toolVersion, run.date);
        // With several cameras each file gets a 1-based suffix, so the second camera of prof.vpr
        // writes prof.vpr.2; a lone camera uses the path as given.
        const std::string path = cams.size() > 1 ? run.path + "." + std::to_string(k + 1) : run.path;
        if (auto why = tk::writeFileAtomically(path, formatProfile(p))) {
          // A failed file write counts as kProfileDiffers, not as a refusal.
          c.finish("could not write " + path + ": " + *why, kProfileDiffers);
        } else {
          c.finish(std::to_string(p.entries.size()) + " settings saved to " + path, kProfileDone);
        }
      }
    }
  }

  int status = kProfileDone;
  for (auto& c : cams) {
    // All detail lines come first, each prefixed with its camera's name, then one summary line per
    // camera.
    for (const std::string& l : c->lines) out << c->spec->name << "\t" << l << '\n';
  }
  for (auto& c : cams) {
    std::string title = "-";
    // Only a camera that got a session shows the CName text; the others show -.
    if (c->phase == Camera::Done && c->session) {
      if (auto* t = c->mw->form.findAs<tk::Edit>("CName")) title = "\"" + t->text() + "\"";
    }
    out << "camera\t" << c->spec->name << "\t" << title << "\t" << c->result << '\n';
    status = std::max(status, c->status);
  }
  for (auto& c : cams) {
    // Each session is dropped before its main window closes.
    c->session.reset();
    c->mw->FormClose();
  }
  return status;
}

}  // namespace velnor::profiles
