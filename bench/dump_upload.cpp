// An EEPROM 1 dump and the upload of its file, as a technician runs them: the main window on a
// real pseudo-terminal with the Qt serial port and Qt timers, the simulated camera serving the
// other end with the line's own time at 38,400 baud. Next to each, in the same run, the least a
// program can do over the same line: write 7 bytes, read 7 bytes, 1,024 times. The line limit
// is 1,024 round trips of 14 bytes of 10 bits: 1,024 x 3.65 ms = 3.73 s each way.
//
// The resident memory is printed after each step: the dump keeps a fixed table and the upload
// holds one line at a time, so neither grows with the number of words. --long N uploads a file
// of N word lines as well, to show that.
//
// Resends: the clean dump and upload are timed with resends on and off (the path without them),
// and --faults R --tries N then runs N dumps and uploads on a line striking every reply with
// each fault at probability R: how many complete byte-exact, words resent, and the mean time
// against the clean one. A late answer (--late-ms, 400 by default) holds the camera's line: no
// answer overtakes it, so no resend can win that time back; the run prints how much of the
// time the late answers account for, and the time without it.
//
//   velnor_bench_files [--long N] [--faults R] [--tries N] [--seed S] [--late-ms MS] [--no-verify]
// The clean line is measured verified (two reads a word, a read-back a written word) and not
// verified; the tries on a faulty line run verified unless --no-verify is given.

#include <fcntl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/raw_line.h"
#include "bench/resident.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "link/line_monitor.h"
#include "maintenance/uploads.h"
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
constexpr double kLineLimitS = kWords * 14 * 10 / 38400.0;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "velnor_bench_files: %s\n", why.c_str());
  std::exit(1);
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The file dialogs answer with the bench's file; every question is answered Yes.
class BenchDialogs : public tk::Dialogs {
 public:
  std::string file;
  std::vector<std::string> shown;
  tk::Answer message(const std::string& caption, const std::string& text, tk::Buttons, tk::Icon,
                     const std::string& detail) override {
    // The offer to compare the camera with the file after an upload is declined: the
    // benchmark times the upload alone.
    if (caption == "Verify") return tk::Answer::No;
    shown.push_back(caption + ": " + text + " " + detail);
    return tk::Answer::Yes;
  }
  std::optional<std::string> openFile(const tk::FileDialogSpec&) override { return file; }
  std::optional<std::string> saveFile(const tk::FileDialogSpec&) override { return file; }
};

// 1,024 round trips over a raw descriptor: `frameOf(i)` is the i-th command.
template <class F>
double rawLoop(const std::string& device, F frameOf) {
  int fd = openRawLine(device);
  if (fd < 0) die(device + ": " + std::strerror(errno));
  // An answer to the last command of whoever used the line before may still be on its way; one
  // stale answer would let every read below take the previous reply and halve the times.
  usleep(100000);
  tcflush(fd, TCIOFLUSH);
  auto t0 = Clock::now();
  for (int i = 0; i < kWords; ++i) {
    std::array<uint8_t, 7> f = frameOf(i);
    unsigned sum = 0;
    for (int k = 0; k < 6; ++k) sum += f[static_cast<size_t>(k)];
    f[6] = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
    if (::write(fd, f.data(), 7) != 7) die("raw write failed");
    uint8_t in[16];
    size_t got = 0;
    while (got < 7) {
      ssize_t n = ::read(fd, in + got, sizeof in - got);
      if (n <= 0) die("raw read failed");
      got += static_cast<size_t>(n);
    }
  }
  double s = seconds(t0);
  ::close(fd);
  return s;
}

// The line monitor's last n lines.
std::string monitorTail(const velnor::LineMonitor& monitor, int n) {
  const std::string lines = monitor.text(-1);
  size_t from = lines.size();
  for (int i = 0; i < n && from > 0; ++i) from = lines.rfind('\n', from - 2);
  return lines.substr(from);
}

struct Tool {
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler, 1};
  BenchDialogs dialogs;
  tk::Screen screen;
  velnor::qt::QtSerialPort port;
  velnor::MainWindow mw;

  explicit Tool(const std::string& device)
      : port(device), mw(scheduler, dialogs, screen, port, velnor::Level::Debug) {
    mw.FormCreate(0);
    mw.form.show();
    if (!waitConnected()) die("the tool did not connect");
    mw.PageControl1->userSelect(mw.PageControl1->indexOfCaption("EEP"));
    pump.waitFor(5000, [&] { return mw.link->busy() == 0; });
  }
  bool waitConnected() {
    auto running = [this](const char* t) { return mw.form.get<tk::Timer>(t).running(); };
    return pump.waitFor(10000, [&] {
      return !running("PONTimer1") && !running("PONTimer2") && !running("BaudTimer1") && mw.link->busy() == 0;
    });
  }
  // Noise on the idle line leaves the hourglass on in "1:1" mode, as designed: the person
  // presses "Cancel" before the next transfer. Returns whether it was needed.
  bool cancelIfBusy() {
    if (mw.link->busy() == 0) return false;
    mw.form.get<tk::Button>("CancelPush").userClick();
    if (!waitConnected()) die("the tool did not connect again after Cancel");
    return true;
  }

  // Clicks the button and waits until `done`; returns the seconds it took.
  double run(const char* button, const std::function<bool()>& done) {
    auto t0 = Clock::now();
    mw.form.get<tk::Button>(button).userClick();
    if (!pump.waitFor(120000, done)) {
      std::fprintf(stderr, "%s\nbusy %d, answer due %d, resending %d; boxes:\n", monitorTail(*mw.monitor, 80).c_str(),
                   mw.link->busy(), mw.link->answerDue() ? 1 : 0, mw.resender->active() ? 1 : 0);
      for (const auto& m : dialogs.shown) std::fprintf(stderr, "  %s\n", m.c_str());
      die(std::string(button) + " did not finish");
    }
    return seconds(t0);
  }
};

// Not verified: one command a word, against the raw loop doing the same.
void row(const char* what, double tool, double raw) {
  std::printf("%-34s tool %6.3f s   raw loop %6.3f s   tool/raw %.3f (goal <= 1.03: %s)   tool/line limit %.3f\n",
              what, tool, raw, tool / raw, tool / raw <= 1.03 ? "met" : "not met", tool / kLineLimitS);
}

// Verified: two commands a word; two passes' wire time is the floor.
void verifiedRow(const char* what, double tool) {
  std::printf("%-34s tool %6.3f s   tool/line limit of one pass %.3f (goal <= 2.05: %s)\n", what, tool,
              tool / kLineLimitS, tool / kLineLimitS <= 2.05 ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
  int longWords = 0, tries = 100;
  double faults = 0;
  bool verify = true;
  uint64_t seed = 1;
  int lateMs = 400;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--long" && i + 1 < argc) {
      longWords = std::atoi(argv[++i]);
    } else if (a == "--faults" && i + 1 < argc) {
      faults = std::atof(argv[++i]);
    } else if (a == "--tries" && i + 1 < argc) {
      tries = std::atoi(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--no-verify") {
      verify = false;
    } else if (a == "--late-ms" && i + 1 < argc) {
      lateMs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: velnor_bench_files [--long N] [--faults R] [--tries N] [--seed S] [--late-ms MS] [--no-verify]\n");
      return 2;
    }
  }
  // The kernel may let a sleeping thread wake up to 50 us late by default; on the camera's
  // side that would be charged to every answer. The serving thread inherits this setting.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  QCoreApplication app(argc, argv);
  camsim::Camera camera(38400, 1);
  camsim::installFaithfulHandlers(camera);
  camera.lateMs = lateMs;
  for (size_t a = 0; a < camera.mem.eeprom1.size(); ++a) camera.mem.eeprom1[a] = static_cast<uint16_t>(a * 41 + 7);
  camsim::PtyServer server(camera);
  server.wireTime = true;
  std::string err;
  if (!server.open(&err)) die(err);
  server.start();

  // A folder of this run's own, so that runs side by side never share a file.
  std::string dir = (std::filesystem::temp_directory_path() / "velnor-bench-files-XXXXXX").string();
  if (!::mkdtemp(dir.data())) die("cannot create a temporary folder");
  std::string file = dir + "/eeprom1.dat";
  std::printf("EEPROM 1 dump and upload through %s, 38,400 baud, wire time modelled\n", server.slavePath().c_str());
  std::printf("line limit: %d x 3.65 ms = %.3f s each way\n", kWords, kLineLimitS);

  double dumpRaw = 0, uploadRaw = 0, dumpTool = 0, uploadTool = 0, dumpUnverified = 0, uploadUnverified = 0;
  double dumpVerifiedBest = 0, uploadVerifiedBest = 0;
  long rssStart = 0, rssDump = 0, rssUpload = 0;
  {
    Tool tool(server.slavePath());
    tool.dialogs.file = file;
    rssStart = residentKiB();
    dumpTool = tool.run("CtoP", [&] { return tool.mw.link->busy() == 0 && !tool.mw.resender->active(); });
    rssDump = residentKiB();
    if (std::filesystem::file_size(file) != 12288) die("the dump file is not 12,288 bytes");
    auto* uploads = tool.mw.modules.find<velnor::Uploads>();
    uint64_t sent = tool.mw.link->framesSent;
    uploadTool = tool.run("PtoC0", [&] {
      return tool.mw.link->busy() == 0 && !uploads->fileOpen() && tool.mw.link->framesSent >= sent + kWords;
    });
    double dumpVerified = dumpTool, uploadVerified = uploadTool;
    rssUpload = residentKiB();
    if (!tool.dialogs.shown.empty()) die("a message box came up: " + tool.dialogs.shown.front());

    // The same on the clean line without resends, as the tool ran before them. A run on this
    // machine varies by a few per cent from one to the next, more than the difference measured,
    // so on and off take turns, three runs each, and the best of each is compared.
    const std::string reference = std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(file)), {});
    auto cleanRun = [&](bool resends, bool verified, double* dump, double* upload) {
      tool.mw.setResends(resends);
      tool.mw.setVerify(verified);
      std::filesystem::remove(file);
      *dump = std::min(*dump, tool.run("CtoP", [&] { return tool.mw.link->busy() == 0 && !tool.mw.resender->active(); }));
      const uint64_t before = tool.mw.link->framesSent;
      *upload = std::min(*upload, tool.run("PtoC0", [&] {
        return tool.mw.link->busy() == 0 && !uploads->fileOpen() && tool.mw.link->framesSent >= before + kWords;
      }));
    };
    double dumpOn = 1e9, uploadOn = 1e9, dumpOff = 1e9, uploadOff = 1e9;
    for (int round = 0; round < 3; ++round) {
      cleanRun(false, false, &dumpOff, &uploadOff);
      cleanRun(true, false, &dumpOn, &uploadOn);
      if (round < 2) cleanRun(true, true, &dumpVerified, &uploadVerified);
    }
    tool.mw.setResends(true);
    tool.mw.setVerify(verify);
    dumpTool = verify ? dumpVerified : dumpOn;
    uploadTool = verify ? uploadVerified : uploadOn;
    dumpUnverified = dumpOn;
    uploadUnverified = uploadOn;
    dumpVerifiedBest = dumpVerified;
    uploadVerifiedBest = uploadVerified;
    std::printf("clean line, not verified, resends on / off (best of 3 each): dump %.3f / %.3f s (%.3fx), upload %.3f / "
                "%.3f s (%.3fx)\n",
                dumpOn, dumpOff, dumpOn / dumpOff, uploadOn, uploadOff, uploadOn / uploadOff);
    std::printf("clean line, verified / not verified (best of 3 each): dump %.3f / %.3f s (%.3fx), upload %.3f / %.3f s "
                "(%.3fx)\n",
                dumpVerified, dumpOn, dumpVerified / dumpOn, uploadVerified, uploadOn, uploadVerified / uploadOn);

    if (faults > 0) {
      // Each try dumps, then uploads a file of other words, and checks both byte for byte.
      std::string other = dir + "/other.dat";
      int dumpsExact = 0, uploadsExact = 0;
      double dumpTime = 0, uploadTime = 0;
      uint64_t dumpLate = 0, uploadLate = 0;  // late answers the camera sent during each
      int cancels = 0;  // "Cancel" pressed before a transfer, after noise on the idle line
      auto lateSoFar = [&] {
        uint64_t n = 0;
        server.withCamera([&](camsim::Camera& c) { n = c.faultCounts().late; });
        return n;
      };
      // The line monitor's last lines, for a try that failed.
      auto printMonitorTail = [&] { std::fprintf(stderr, "%s\n", monitorTail(*tool.mw.monitor, 60).c_str()); };
      for (int t = 0; t < tries; ++t) {
        server.withCamera([&](camsim::Camera& c) { c.setFaultRates(camsim::FaultRates::all(faults), seed + t); });
        tool.dialogs.file = file;
        std::filesystem::remove(file);
        if (tool.cancelIfBusy()) ++cancels;
        const auto& resender = *tool.mw.resender;
        uint64_t late = lateSoFar();
        dumpTime += tool.run("CtoP", [&] { return tool.mw.link->busy() == 0 && !resender.active(); });
        dumpLate += lateSoFar() - late;
        std::error_code ec;
        const std::string got = std::filesystem::exists(file, ec)
                                    ? std::string(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(file)), {})
                                    : std::string();
        if (got == reference) {
          ++dumpsExact;
        } else if (std::getenv("VELNOR_BENCH_VERBOSE")) {
          size_t d = 0;
          while (d < got.size() && d < reference.size() && got[d] == reference[d]) ++d;
          std::fprintf(stderr, "dump %d: %zu bytes, first difference at %zu: '%s' for '%s'; boxes %zu\n", t + 1,
                       got.size(), d, got.substr(d / 12 * 12, 12).c_str(), reference.substr(d / 12 * 12, 12).c_str(),
                       tool.dialogs.shown.size());
          for (const auto& m : tool.dialogs.shown) std::fprintf(stderr, "  box: %s\n", m.c_str());
          printMonitorTail();
        }
        const uint16_t flip = static_cast<uint16_t>(0x1111 * (t % 15 + 1));
        {
          std::ofstream out(other, std::ios::binary);
          char line[16];
          for (int a = 0; a < kWords - 1; ++a) {
            std::snprintf(line, sizeof line, "92%04X%04X\r\n", a, static_cast<uint16_t>((a * 41 + 7) ^ flip));
            out << line;
          }
          out << "8F00000000\r\n";
        }
        tool.dialogs.file = other;
        if (tool.cancelIfBusy()) ++cancels;
        late = lateSoFar();
        uploadTime += tool.run("PtoC0", [&] { return tool.mw.link->busy() == 0 && !uploads->fileOpen() && !resender.active(); });
        uploadLate += lateSoFar() - late;
        bool exact = true;
        server.withCamera([&](camsim::Camera& c) {
          for (int a = 0; a < kWords - 1; ++a) {
            exact = exact && c.mem.eeprom1[static_cast<size_t>(a)] == static_cast<uint16_t>((a * 41 + 7) ^ flip);
            c.mem.eeprom1[static_cast<size_t>(a)] = static_cast<uint16_t>(a * 41 + 7);  // back for the next dump
          }
        });
        if (exact) {
          ++uploadsExact;
        } else if (std::getenv("VELNOR_BENCH_VERBOSE")) {
          std::fprintf(stderr, "upload %d failed; boxes %zu\n", t + 1, tool.dialogs.shown.size());
          printMonitorTail();
          server.withCamera([&](camsim::Camera& c) {
            std::fprintf(stderr, "the camera's last commands:");
            for (size_t i = c.commands.size() > 6 ? c.commands.size() - 6 : 0; i < c.commands.size(); ++i) {
              std::fprintf(stderr, " %02X%02X%02X", c.commands[i][0], c.commands[i][1], c.commands[i][2]);
            }
            const camsim::FaultCounts n = c.faultCounts();
            std::fprintf(stderr, "\nreplies %llu, dropped %llu, late %llu, bursts %llu\n",
                         static_cast<unsigned long long>(n.replies), static_cast<unsigned long long>(n.dropReply),
                         static_cast<unsigned long long>(n.late), static_cast<unsigned long long>(n.garbageBurst));
          });
        }
        std::fprintf(stderr, "try %d: dumps exact %d, uploads exact %d, resent %d\n", t + 1, dumpsExact, uploadsExact,
                     tool.mw.resender->resentWords());
        server.withCamera([&](camsim::Camera& c) { c.setFaultRates(camsim::FaultRates{}, seed); });
        tool.pump.waitFor(500, [] { return false; });  // late replies of this try come in
      }
      std::printf("faults %g of each kind per reply, %d tries: dumps complete byte-exact %d, uploads %d; mean dump "
                  "%.3f s (%.2fx clean), mean upload %.3f s (%.2fx clean); message boxes %zu\n",
                  faults, tries, dumpsExact, uploadsExact, dumpTime / tries, dumpTime / tries / dumpTool,
                  uploadTime / tries, uploadTime / tries / uploadTool, tool.dialogs.shown.size());
      std::printf("\"Cancel\" pressed before a transfer (noise on the idle line left the hourglass on): %d\n", cancels);
      // A late answer keeps the camera from answering anything for lateMs (late answers that
      // overlap are rare and count once each here).
      const double dumpHeld = static_cast<double>(dumpLate) * lateMs / 1000.0 / tries;
      const double uploadHeld = static_cast<double>(uploadLate) * lateMs / 1000.0 / tries;
      std::printf("late answers (%d ms each): %.1f per dump, %.1f per upload; the rest of the time: dump %.3f s (%.2fx "
                  "clean), upload %.3f s (%.2fx clean)\n",
                  lateMs, static_cast<double>(dumpLate) / tries, static_cast<double>(uploadLate) / tries,
                  dumpTime / tries - dumpHeld, (dumpTime / tries - dumpHeld) / dumpTool, uploadTime / tries - uploadHeld,
                  (uploadTime / tries - uploadHeld) / uploadTool);
      std::filesystem::remove(other);
      if (std::getenv("VELNOR_BENCH_VERBOSE")) {
        for (const auto& m : tool.dialogs.shown) std::fprintf(stderr, "box: %s\n", m.c_str());
      }
    }

    if (longWords > 0) {
      std::string longFile = dir + "/long.dat";
      {
        std::ofstream out(longFile, std::ios::binary);
        char line[16];
        for (int i = 0; i < longWords; ++i) {
          std::snprintf(line, sizeof line, "92%04X%04X\r\n", i & 0x3FE, i & 0xFFFF);
          out << line;
        }
        out << "8F00000000\r\n";
      }
      tool.dialogs.file = longFile;
      sent = tool.mw.link->framesSent;
      double s = tool.run("PtoC0", [&] {
        return tool.mw.link->busy() == 0 && !uploads->fileOpen() &&
               tool.mw.link->framesSent >= sent + static_cast<uint64_t>(longWords) + 1;
      });
      std::printf("upload of %d word lines: %.3f s, resident memory %ld KiB (after the 1,024-word upload %ld KiB)\n",
                  longWords, s, residentKiB(), rssUpload);
      std::filesystem::remove(longFile);
    }
  }
  // The raw loop runs on the same line once the tool has let go of it.
  dumpRaw = rawLoop(server.slavePath(), [](int i) {
    return std::array<uint8_t, 7>{0x90, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF), 0, 0, 0, 0};
  });
  uploadRaw = rawLoop(server.slavePath(), [](int i) {
    if (i == kWords - 1) return std::array<uint8_t, 7>{0x8F, 0, 0, 0, 0, 0, 0};
    return std::array<uint8_t, 7>{0x92, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF), 0x12, 0x34, 0, 0};
  });
  server.stop();
  std::filesystem::remove_all(dir);

  row("dump, not verified (1,024 reads)", dumpUnverified, dumpRaw);
  row("upload, not verified (1,023 lines)", uploadUnverified, uploadRaw);
  verifiedRow("dump, verified (2 x 1,024 reads)", dumpVerifiedBest);
  verifiedRow("upload, verified (1,023 x write+read)", uploadVerifiedBest);
  std::printf("resident memory: %ld KiB before, %ld KiB after the dump, %ld KiB after the upload\n", rssStart, rssDump,
              rssUpload);
  return 0;
}
