// "GO" to the home page read complete, against the simulated camera on a pseudo-terminal with
// the line's own time, at each of the three rates: a first meeting (the search) and a camera met
// before (its remembered line tried first). The goal for a camera met before: at most the home
// page chain's wire time (its frames, a 7-byte command and a 7-byte reply of 10 bits a byte)
// plus 150 ms; the first meeting as the search makes it.
//
//   velnor_bench_reconnect

#include <sys/prctl.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "automation/offline_window.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "link/connection.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "toolkit/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "velnor_bench_reconnect: %s\n", why.c_str());
  std::exit(1);
}

struct Result {
  double seconds;
  uint64_t frames;  // sent from the first page read on
};

// One "GO": the time until the home page's chain has run, and the frames the chain sent.
Result go(const std::string& device, std::optional<velnor::RememberedLine> remembered) {
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler, 1};
  velnor::automation::NoDialogs dialogs;
  tk::Screen screen;
  velnor::qt::QtSerialPort port(device);
  velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::User);
  auto& c = *mw.connection;
  c.recallLine = [remembered] { return remembered; };
  uint64_t atHome = 0;
  bool homeStarted = false;
  const auto t0 = Clock::now();
  mw.FormCreate(0);
  mw.form.show();
  const bool done = pump.waitFor(20000, [&] {
    // The home page's chain begins once the start-up has ended (its first frame is the title read).
    if (!homeStarted && !c.PONTimer1->running() && !c.PONTimer2->running() && !c.QuickTimer->running() &&
        mw.link->framesSent > 0) {
      homeStarted = true;
      atHome = mw.link->framesSent - (mw.link->busy() ? 1 : 0);
    }
    return homeStarted && mw.link->busy() == 0;
  });
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!done) die("the home page was not read");
  return {s, mw.link->framesSent - atHome};
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_TIMERSLACK, 1UL);
  QCoreApplication app(argc, argv);
  for (int baud : {9600, 19200, 38400}) {
    camsim::Camera camera(baud, 1);
    camsim::installFaithfulHandlers(camera);
    camsim::PtyServer server(camera);
    std::string err;
    if (!server.open(&err)) die(err);
    server.wireTime = true;
    server.start();
    const Result first = go(server.slavePath(), std::nullopt);
    const Result again = go(server.slavePath(), velnor::RememberedLine{baud, 1});
    const double wire = static_cast<double>(again.frames) * 14 * 10 / baud;
    std::printf("%6d baud: first meeting %.3f s; met before %.3f s, home page chain %llu frames = %.3f s of wire "
                "+ %.0f ms (goal <= 150 ms)\n",
                baud, first.seconds, again.seconds, static_cast<unsigned long long>(again.frames), wire,
                (again.seconds - wire) * 1000);
    server.stop();
  }
  return 0;
}
