#include "profiles/profile_command.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "automation/idle.h"
#include "automation/offline_window.h"
#include "automation/pump.h"
#include "profiles/profile_file.h"
#include "profiles/profile_session.h"
#include "shell/app.h"
#include "toolkit/atomic_file.h"

namespace velnor::profiles {
namespace {

// The port chooser's own controls, as a person uses them; then the start-up runs to its end.
MainWindow* connect(App& app, automation::Pump& pump, int comPort, std::string& error) {
  if (MainWindow* open = app.form1()) open->ExitClick();
  pump.processPending();
  app.form2().get<tk::RadioGroup>("Com_Port").userSelect(comPort - 1);
  app.form2().get<tk::Button>("Com_Port_Go").userClick();
  MainWindow* mw = app.form1();
  if (!mw) {
    error = "the port could not be opened";
    return nullptr;
  }
  const bool idle = pump.waitFor(20000, [mw] { return automation::busyReason(*mw).empty(); });
  if (!idle || mw->StatusBar1->panel(0) == "Not Connect") {
    error = "no camera answered";
    return nullptr;
  }
  return mw;
}

struct CameraLine {
  std::string port, reported, result;
  int status = kProfileDone;
};

std::string readFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return {};
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int runProfile(App& app, automation::Pump& pump, const ProfileRun& run, std::ostream& out, std::ostream& err) {
  // A profile to compare or apply is read and checked whole before any camera is touched.
  Profile wanted;
  if (run.op != ProfileOp::Save) {
    std::string error;
    const std::string text = readFile(run.path, error);
    if (!error.empty()) {
      err << "velnor: " << error << '\n';
      return kProfileRefused;
    }
    automation::OfflineWindow offline(Level::All);
    ParsedProfile parsed = parseProfile(text, offline.mw.form);
    if (!parsed.profile) {
      err << "velnor: " << run.path << ": " << parsed.error << " (nothing was written)\n";
      return kProfileRefused;
    }
    wanted = std::move(*parsed.profile);
  }

  std::vector<int> ports = run.ports.empty() ? std::vector<int>{1} : run.ports;
  std::vector<CameraLine> lines;
  for (int com : ports) {
    CameraLine line;
    std::string error;
    MainWindow* mw = connect(app, pump, com, error);
    line.port = "Com" + std::to_string(com);
    if (mw && !mw->link->port().deviceName().empty()) line.port += " " + mw->link->port().deviceName();
    if (!mw) {
      line.result = error;
      line.status = kProfileNoCamera;
      lines.push_back(line);
      continue;
    }
    ProfileSession session(
        *mw, [&pump, mw](int64_t ms) { return pump.waitFor(ms, [mw] { return automation::busyReason(*mw).empty(); }); },
        [&pump] { pump.processPending(); });
    if (run.op == ProfileOp::Apply) {
      const ApplyReport report = session.apply(wanted);
      for (const ApplyRow& r : report.rows) {
        if (r.outcome == ApplyRow::Unchanged) continue;
        out << line.port << "\t" << r.page << "/" << r.control << "\t" << quoteValue(r.before) << " -> "
            << quoteValue(r.wanted) << "\t" << outcomeText(r.outcome);
        if (r.outcome == ApplyRow::NotVerified && !r.after.empty()) out << " (the camera shows " << quoteValue(r.after) << ")";
        out << '\n';
      }
      line.result = std::to_string(report.written()) + " settings changed";
      if (!report.error.empty()) {
        line.result += "; " + report.error;
        line.status = kProfileNoCamera;
      } else if (!report.ok()) {
        line.result += "; some NOT verified";
        line.status = kProfileDiffers;
      } else {
        line.result += ", all verified";
      }
    } else {
      const ProfileSession::Read read = session.read();
      if (!read.profile) {
        line.result = read.error;
        line.status = kProfileNoCamera;
      } else if (run.op == ProfileOp::Compare) {
        const auto diffs = differences(wanted, *read.profile);
        for (const Difference& d : diffs) {
          out << line.port << "\t" << d.page << "/" << d.control << "\tprofile " << quoteValue(d.wanted) << ", camera "
              << (d.missing ? std::string("(greyed out or hidden)") : quoteValue(d.camera)) << '\n';
        }
        line.result = diffs.empty() ? "no differences" : std::to_string(diffs.size()) + " settings differ";
        line.status = diffs.empty() ? kProfileDone : kProfileDiffers;
      } else {
        Profile p = *read.profile;
        p.header = session.header(run.toolVersion, run.date);
        // One camera writes the path as given; each camera of a site writes its own file.
        std::string path = run.path;
        if (ports.size() > 1) path += ".com" + std::to_string(com);
        if (auto why = tk::writeFileAtomically(path, formatProfile(p))) {
          line.result = "could not write " + path + ": " + *why;
          line.status = kProfileDiffers;
        } else {
          line.result = std::to_string(p.entries.size()) + " settings saved to " + path;
        }
      }
    }
    if (auto* title = mw->form.findAs<tk::Edit>("CName")) line.reported = "\"" + title->text() + "\"";
    lines.push_back(line);
  }
  int status = kProfileDone;
  for (const CameraLine& l : lines) {
    out << "camera\t" << l.port << "\t" << (l.reported.empty() ? "-" : l.reported) << "\t" << l.result << '\n';
    status = std::max(status, l.status);
  }
  return status;
}

}  // namespace velnor::profiles
