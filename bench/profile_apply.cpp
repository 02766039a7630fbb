// Applying a profile, as the command line does, against simulated cameras on pseudo-terminals
// with the line's own time at 38,400 baud.
//
// One camera: the profile of a camera whose settings differ on several pages is applied to a
// camera at its start values; the time from the first step to the read-back's end is set
// against the wire time of the frames the apply sent (each a 7-byte command and a 7-byte reply
// of 10 bits a byte). Goal: at most 1.1 times the wire time.
//
// A site: the same apply on 1 and then on N cameras (8 by default) at once, each on its own
// pseudo-terminal, from the start (connecting included) to the last camera's report. Goal: the
// site takes at most 1.3 times the one camera's time.
//
//   velnor_bench_profile [--cameras N]

#include <sys/prctl.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/idle.h"
#include "automation/offline_window.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "profiles/profile_command.h"
#include "profiles/profile_file.h"
#include "profiles/profile_session.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "toolkit/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "velnor_bench_profile: %s\n", why.c_str());
  std::exit(1);
}

struct Served {
  camsim::Camera camera;
  camsim::PtyServer server{camera};
  Served() {
    camsim::installFaithfulHandlers(camera);
    std::string err;
    if (!server.open(&err)) die(err);
    server.wireTime = true;
    server.start();
  }
};

// The profile a camera at its start values differs from: settings on six pages changed.
std::string changedProfile(const std::string& device) {
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler, 1};
  velnor::automation::NoDialogs dialogs;
  tk::Screen screen;
  velnor::qt::QtSerialPort port(device);
  velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::All);
  mw.FormCreate(0);
  mw.form.show();
  auto idle = [&](int64_t ms) { return pump.waitFor(ms, [&] { return velnor::automation::busyReason(mw).empty(); }); };
  if (!idle(20000)) die("the tool did not connect");
  velnor::profiles::ProfileSession session(mw, idle, [&] { pump.processPending(); });
  auto r = session.read();
  if (!r.profile) die("reading the camera: " + r.error);
  std::string text = velnor::profiles::formatProfile(*r.profile);
  const std::pair<const char*, const char*> changes[] = {
      {"\nEASY/AGCBar = 0\n", "\nEASY/AGCBar = 5\n"}, {"\nALC/ALC = 0\n", "\nALC/ALC = 1\n"},
      {"\nBLC/BLC = 0\n", "\nBLC/BLC = 1\n"},         {"\nCol/RYGain = 4\n", "\nCol/RYGain = 2\n"},
      {"\nOth/Gamma = 0\n", "\nOth/Gamma = 1\n"},     {"\nMot/MoLv = 4\n", "\nMot/MoLv = 7\n"},
  };
  for (auto [from, to] : changes) {
    auto at = text.find(from);
    if (at == std::string::npos) die(std::string("the start profile has no ") + from);
    text.replace(at, std::string(from).size(), to);
  }
  mw.FormClose();
  return text;
}

// One camera: the apply's own time against the wire time of its frames.
void oneCamera(const std::string& profileText) {
  Served cam;
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler, 1};
  velnor::automation::NoDialogs dialogs;
  tk::Screen screen;
  velnor::qt::QtSerialPort port(cam.server.slavePath());
  velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::All);
  mw.FormCreate(0);
  mw.form.show();
  auto idle = [&](int64_t ms) { return pump.waitFor(ms, [&] { return velnor::automation::busyReason(mw).empty(); }); };
  if (!idle(20000)) die("the tool did not connect");
  velnor::automation::OfflineWindow offline(velnor::Level::All);
  auto parsed = velnor::profiles::parseProfile(profileText, offline.mw.form);
  if (!parsed.profile) die(parsed.error);
  velnor::profiles::ProfileSession session(mw, idle, [&] { pump.processPending(); });
  const uint64_t before = mw.link->framesSent;
  const auto t0 = Clock::now();
  const auto report = session.apply(*parsed.profile);
  const double s = seconds(t0);
  if (!report.ok()) die("the apply did not verify: " + report.error);
  const uint64_t frames = mw.link->framesSent - before;
  const double wire = static_cast<double>(frames) * 14 * 10 / 38400.0;
  std::printf("one camera: %d settings written, %llu frames, %.3f s; wire time %.3f s; ratio %.3f (goal <= 1.1)\n",
              report.written(), static_cast<unsigned long long>(frames), s, wire, s / wire);
  mw.FormClose();
}

// N cameras at once through the command line's driver, from the start to the last report.
double site(int n, const std::string& profilePath) {
  std::vector<std::unique_ptr<Served>> cams;
  for (int i = 0; i < n; ++i) cams.push_back(std::make_unique<Served>());
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler, 1};
  velnor::automation::NoDialogs dialogs;
  velnor::profiles::ProfileRun run;
  run.op = velnor::profiles::ProfileOp::Apply;
  run.path = profilePath;
  for (int i = 0; i < n; ++i) {
    const std::string device = cams[static_cast<size_t>(i)]->server.slavePath();
    run.cameras.push_back({device, i + 1, [device] { return std::make_unique<velnor::qt::QtSerialPort>(device); }});
  }
  std::ostringstream out, err;
  const auto t0 = Clock::now();
  const int status = velnor::profiles::runProfile({scheduler, dialogs, pump}, run, out, err);
  const double s = seconds(t0);
  if (status != 0) die("the site apply failed:\n" + out.str() + err.str());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int cameras = 8;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cameras" && i + 1 < argc) {
      cameras = std::atoi(argv[++i]);
    } else {
      die("usage: velnor_bench_profile [--cameras N]");
    }
  }
  // The kernel's default timer slack would be charged to every answer of the camera's thread.
  prctl(PR_SET_TIMERSLACK, 1UL);
  QCoreApplication app(argc, argv);

  std::string text;
  {
    Served start;
    text = changedProfile(start.server.slavePath());
  }
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "velnor_bench_profile.vpr";
  std::ofstream(path) << text;

  oneCamera(text);
  const double one = site(1, path.string());
  const double many = site(cameras, path.string());
  std::printf("site: 1 camera %.3f s, %d cameras %.3f s; ratio %.3f (goal <= 1.3)\n", one, cameras, many, many / one);
  std::filesystem::remove(path);
  return 0;
}
