// The EEPROM 1 dump through a serial device server on loopback against the same dump on the
// pseudo-terminal directly, in one run: the simulated camera with the line's own time at
// 38,400 baud, ser2net (RFC 2217 accepter on 127.0.0.1, configured as the README's example) in
// front of its terminal, plainly and inside TLS (a CA and a certificate for 127.0.0.1 made with
// openssl for the run). The three dumps run twice: with the camera writing each reply as one
// block, then byte by byte at the line's pace as a real camera's UART does, which a server that
// waits for the tool's acknowledgement before sending on makes pay on every command. Prints the
// times, their ratios to the direct dump of the same kind and the resident memory before and
// after each dump.
//
//   velnor_bench_net [--chardelay] [--no-nodelay]     (needs ser2net and openssl on the PATH)
//
// --chardelay keeps ser2net's default small wait after the camera's bytes (to fill network
// packets); without it the configuration turns that wait off, as the README recommends.
// --no-nodelay leaves the Nagle delay on in ser2net's accepters (no tcp(nodelay)), to see what
// a server configured without it costs.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bench/resident.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "link/net_address.h"
#include "qt/net_serial_port.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWords = 1024;
constexpr int kPort = 47917;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "velnor_bench_net: %s\n", why.c_str());
  std::exit(1);
}

class BenchDialogs : public tk::Dialogs {
 public:
  std::string file;
  tk::Answer message(const std::string& caption, const std::string& text, tk::Buttons, tk::Icon,
                     const std::string& detail) override {
    die("a message box came up: " + caption + ": " + text + " " + detail);
  }
  std::optional<std::string> openFile(const tk::FileDialogSpec&) override { return file; }
  std::optional<std::string> saveFile(const tk::FileDialogSpec&) override { return file; }
};

struct Result {
  double seconds;
  long rssBefore, rssAfter;
};

Result dump(velnor::SerialPort& port, const std::string& file) {
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump(scheduler, 1);
  BenchDialogs dialogs;
  dialogs.file = file;
  tk::Screen screen;
  velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::Debug);
  mw.FormCreate(0);
  mw.form.show();
  auto running = [&](const char* t) { return mw.form.get<tk::Timer>(t).running(); };
  if (!pump.waitFor(20000, [&] {
        return !running("PONTimer1") && !running("PONTimer2") && !running("BaudTimer1") && mw.link->busy() == 0 &&
               mw.link->repliesReceived >= 2;
      })) {
    die("the tool did not connect through " + port.deviceName());
  }
  mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption("EEP"));
  pump.waitFor(5000, [&] { return mw.link->busy() == 0; });
  std::filesystem::remove(file);
  auto& bar = mw.form.get<tk::ProgressBar>("CtoPBar");
  long before = residentKiB();
  auto t0 = Clock::now();
  mw.form.get<tk::Button>("CtoP").userClick();
  if (!pump.waitFor(600000, [&] { return mw.link->busy() == 0 && bar.position() >= kWords - 1; })) die("the dump did not finish");
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (std::filesystem::file_size(file) != 12288) die("the dump file is not 12,288 bytes");
  return {s, before, residentKiB()};
}

struct Row {
  Result direct, net, tls;
};

void printRow(const char* what, const Result& r, const Result& direct) {
  std::printf("  %-22s %7.3f s  %5.3fx   RSS %ld -> %ld KiB\n", what, r.seconds, r.seconds / direct.seconds, r.rssBefore,
              r.rssAfter);
}

const char* verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

int main(int argc, char** argv) {
  bool chardelay = false, nodelay = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--chardelay") {
      chardelay = true;
    } else if (arg == "--no-nodelay") {
      nodelay = false;
    } else {
      die("unknown argument " + arg + " (usage: velnor_bench_net [--chardelay] [--no-nodelay])");
    }
  }
  // The camera's thread inherits this: a byte due in 260 us leaves then, not 50 us later.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  QCoreApplication app(argc, argv);
  camsim::Camera camera(38400, 1);
  camsim::installFaithfulHandlers(camera);
  for (size_t a = 0; a < camera.mem.eeprom1.size(); ++a) camera.mem.eeprom1[a] = static_cast<uint16_t>(a * 41 + 7);
  camsim::PtyServer server(camera);
  server.wireTime = true;
  std::string err;
  if (!server.open(&err)) die(err);
  server.start();

  // A folder of this run's own, so that runs side by side never share a file.
  std::string dir = (std::filesystem::temp_directory_path() / "velnor-bench-net-XXXXXX").string();
  if (!::mkdtemp(dir.data())) die("cannot create a temporary folder");
  std::string config = dir + "/ser2net.yaml";
  {
    std::ofstream(dir + "/local.ext") << "subjectAltName=IP:127.0.0.1\n";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    const std::string make =
        "cd '" + dir + "' && (openssl req -x509" + ec + "-keyout ca.key -out ca.crt -subj '/CN=Bench CA' -days 2" +
        " && openssl req -new" + ec + "-keyout server.key -out server.csr -subj '/CN=bench'" +
        " && openssl x509 -req -in server.csr -extfile local.ext -CA ca.crt -CAkey ca.key -CAcreateserial -days 2" +
        " -out server.crt) >openssl.log 2>&1";
    if (std::system(make.c_str()) != 0) die("openssl could not make the certificates (see " + dir + "/openssl.log)");
    std::ofstream out(config, std::ios::trunc);
    // The same line behind both connections, one at a time.
    for (int tls = 0; tls < 2; ++tls) {
      out << "connection: &camera" << tls << "\n  accepter: telnet(rfc2217),"
          << (tls ? "ssl(key=" + dir + "/server.key,cert=" + dir + "/server.crt)," : std::string())
          << (nodelay ? "tcp(nodelay)," : "tcp,") << "127.0.0.1," << kPort + tls << "\n  connector: serialdev,"
          << server.slavePath() << ",38400n81,local\n  options:\n"
          << (chardelay ? "" : "    chardelay: false\n") << "    kickolduser: true\n";
    }
  }
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen((dir + "/ser2net.log").c_str(), "w", stderr);
    std::freopen((dir + "/ser2net.log").c_str(), "a", stdout);
    execlp("ser2net", "ser2net", "-n", "-c", config.c_str(), "-P", (dir + "/ser2net.pid").c_str(), nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // ser2net binds its port

  auto runAll = [&](const std::string& kind) {
    Row row;
    {
      velnor::qt::QtSerialPort port(server.slavePath());
      row.direct = dump(port, dir + "/direct-" + kind + ".dat");
    }
    {
      auto address = velnor::parseNetAddress("rfc2217://127.0.0.1:" + std::to_string(kPort));
      velnor::qt::NetSerialPort port(*address.address);
      row.net = dump(port, dir + "/net-" + kind + ".dat");
    }
    {
      auto address = velnor::parseNetAddress("rfc2217+tls://127.0.0.1:" + std::to_string(kPort + 1));
      velnor::qt::NetSerialPort port(*address.address, velnor::qt::NetSerialPort::kConnectTimeoutMs,
                                     {dir + "/ca.crt", "", ""});
      row.tls = dump(port, dir + "/tls-" + kind + ".dat");
    }
    return row;
  };
  const Row block = runAll("block");
  // The same camera, now handing its replies over byte by byte.
  server.stop();
  server.paceBytes = true;
  server.start();
  const Row paced = runAll("paced");
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  server.stop();

  std::printf("EEPROM 1 dump, 1,024 words, camera at 38,400 baud with wire time; ser2net accepters %s, chardelay %s\n",
              nodelay ? "tcp(nodelay)" : "tcp (Nagle on)", chardelay ? "on" : "off");
  for (const auto& [title, row] : {std::pair<const char*, const Row&>{"replies in one block", block},
                                   std::pair<const char*, const Row&>{"replies byte by byte", paced}}) {
    std::printf(" %s\n", title);
    printRow("pseudo-terminal", row.direct, row.direct);
    printRow("ser2net on loopback", row.net, row.direct);
    printRow("ser2net with TLS", row.tls, row.direct);
  }
  const double blockNet = block.net.seconds / block.direct.seconds;
  const double pacedNet = paced.net.seconds / paced.direct.seconds;
  const double pacedTls = paced.tls.seconds / paced.direct.seconds;
  std::printf(" goals\n");
  std::printf("  block, ser2net / direct        %.3f (<= 1.10: %s)\n", blockNet, verdict(blockNet <= 1.10));
  std::printf("  byte by byte, ser2net / direct %.3f (<= 1.30: %s)\n", pacedNet, verdict(pacedNet <= 1.30));
  std::printf("  byte by byte, TLS / direct     %.3f (<= 1.40: %s)\n", pacedTls, verdict(pacedTls <= 1.40));
  std::filesystem::remove_all(dir);
  return 0;
}
