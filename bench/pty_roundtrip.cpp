// Round trips per second through a pseudo-terminal against the simulated camera: the tool's
// own path (the link over a termios port, reply parsed and routed before the next command)
// next to the least a program can do (write 7 bytes, read 7 bytes) over the same line. Both
// are measured twice, like against like: waiting for the reply in read() itself, and waiting
// in poll() first as an event loop does. Wall time is what the user sees; the client thread's
// CPU time shows the cost on the tool's side whatever else the machine is doing.
//
//   velnor_bench [--rounds N] [--trials N] [--wire-time]

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/raw_line.h"
#include "bench/posix_port.h"
#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "link/line_monitor.h"
#include "link/link.h"
#include "toolkit/control.h"
#include "toolkit/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
const uint8_t kLineRead[7] = {0x89, 0x11, 0x00, 0x00, 0x00, 0x00, 0x66};

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "velnor_bench: %s\n", why.c_str());
  std::exit(1);
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// CPU time of the calling thread: what one side of the line costs, whatever else the machine
// is doing.
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One trial: round trips per second of wall time and microseconds of this thread's CPU each.
struct Trial {
  double rate = 0, cpuUs = 0;
};

template <class Fn>
Trial measure(int rounds, Fn&& fn) {
  double c0 = threadCpuSeconds();
  auto t0 = Clock::now();
  fn();
  Trial t;
  t.rate = rounds / seconds(t0);
  t.cpuUs = (threadCpuSeconds() - c0) * 1e6 / rounds;
  return t;
}

// The tool's path: Link::send writes the frame; the receive notification feeds the parser,
// which hands the valid reply to onValidReply; that clears the busy flag, as a reply handler
// does, and only then may the next command go.
struct ToolPath {
  tk::Form form{"Form1", "VELNOR", 800, 600, nullptr};
  tk::StatusBar& status = form.add<tk::StatusBar>("StatusBar1", std::vector<int>{110, 280, 288});
  tk::RadioGroup& mode =
      form.add<tk::RadioGroup>("CommMode", "COMM Mode", std::vector<std::string>{"1:1", "1:N"}, 2, 0);
  tk::Screen screen;
  bench::PosixPort port;
  velnor::Link link{port, velnor::LinkUi{&status, &screen, nullptr, &mode, nullptr}};
  // The line monitor's record, as the main window keeps it while its window is open.
  velnor::LineMonitor monitor{[] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  }};

  ToolPath(const std::string& device, bench::PosixPort::Wait wait, bool withMonitor = false) : port(device, wait) {
    link.onValidReply = [this] {
      for (auto& o : routed) o();
      link.clearBusy();
    };
    if (withMonitor) {
      link.observers.push_back([this](const velnor::LineEvent& e) { monitor.record(e); });
      routed.push_back([this] { monitor.routed("Trans_end_Cid"); });
    }
  }
  std::vector<std::function<void()>> routed;

  // Each path opens the line for its own trial: the line settings (and the termios read timer)
  // belong to the device, not to one descriptor.
  Trial run(int rounds) {
    if (!link.CnctDataLink(1, 38400, 0)) die(port.deviceName() + ": " + port.errorString());
    struct Closer {
      velnor::Link& l;
      ~Closer() { l.closePort(); }
    } closer{link};
    return measure(rounds, [&] {
      for (int i = 0; i < rounds; ++i) {
        if (!link.send(0x89, 0x11, 0, 0, 0, 1)) die("link busy before sending");
        while (link.busy()) {
          if (!port.pump(2000)) die("no reply on the tool's path");
        }
      }
    });
  }
};

// The tool's own work per round trip with no line at all: the reply is waiting the moment the
// command is written.
class CannedPort : public velnor::SerialPort {
 public:
  void setPortNumber(int) override {}
  void setBaudRate(int) override {}
  void setStopBits(int) override {}
  bool open() override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
  bool write(const uint8_t*, size_t) override {
    waiting_ = 7;
    return true;
  }
  size_t read(uint8_t* data, size_t max) override {
    size_t n = std::min(max, waiting_);
    std::memcpy(data, kReply + (7 - waiting_), n);
    waiting_ -= n;
    return n;
  }
  size_t bytesAvailable() const override { return waiting_; }
  int errorCode() const override { return 0; }
  std::string errorString() const override { return {}; }
  std::string deviceName() const override { return "canned"; }

 private:
  static constexpr uint8_t kReply[7] = {0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A};
  size_t waiting_ = 0;
};

double ownWorkUs(int rounds, bool withMonitor = false) {
  tk::Form form{"Form1", "VELNOR", 800, 600, nullptr};
  auto& status = form.add<tk::StatusBar>("StatusBar1", std::vector<int>{110, 280, 288});
  tk::Screen screen;
  CannedPort port;
  velnor::Link link{port, velnor::LinkUi{&status, &screen, nullptr, nullptr, nullptr}};
  velnor::LineMonitor monitor{nullptr};
  link.onValidReply = [&] {
    if (withMonitor) monitor.routed("Trans_end_Cid");
    link.clearBusy();
  };
  if (withMonitor) link.observers.push_back([&](const velnor::LineEvent& e) { monitor.record(e); });
  auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    link.send(0x89, 0x11, 0, 0, 0, 1);
    port.onReceive();
    if (link.busy()) die("canned reply not taken");
  }
  return seconds(t0) * 1e6 / rounds;
}

// The least a program can do: a blocking raw descriptor, write 7, read until 7 are back. With
// withPoll, each read waits in poll() first, as an event loop does.
Trial rawLoop(const std::string& device, int rounds, bool withPoll = false) {
  int fd = openRawLine(device);
  if (fd < 0) die(device + ": " + std::strerror(errno));
  uint8_t in[16];
  Trial t = measure(rounds, [&] {
    for (int i = 0; i < rounds; ++i) {
      if (::write(fd, kLineRead, 7) != 7) die("raw write failed");
      size_t got = 0;
      while (got < 7) {
        if (withPoll) {
          pollfd p{fd, POLLIN, 0};
          if (poll(&p, 1, 2000) <= 0) die("raw poll failed");
        }
        ssize_t n = ::read(fd, in + got, sizeof in - got);
        if (n <= 0) die("raw read failed");
        got += static_cast<size_t>(n);
      }
    }
  });
  ::close(fd);
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Summary {
  double rate, bestRate, cpuUs;
};

Summary summarise(const std::vector<Trial>& trials) {
  std::vector<double> rates, cpu;
  for (const auto& t : trials) {
    rates.push_back(t.rate);
    cpu.push_back(t.cpuUs);
  }
  return {median(rates), *std::max_element(rates.begin(), rates.end()), median(cpu)};
}

int positive(const char* s) {
  int v = std::atoi(s);
  if (v <= 0) die(std::string("bad count ") + s);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 1000, trials = 15;
  bool wireTime = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = positive(argv[++i]);
    } else if (a == "--trials" && i + 1 < argc) {
      trials = positive(argv[++i]);
    } else if (a == "--wire-time") {
      wireTime = true;
    } else {
      std::fprintf(stderr, "usage: velnor_bench [--rounds N] [--trials N] [--wire-time]\n");
      return 2;
    }
  }
  if (wireTime) rounds = std::min(rounds, 300);

  camsim::Camera camera(38400, 1);
  camsim::installFaithfulHandlers(camera);
  camsim::PtyServer server(camera);
  server.wireTime = wireTime;
  std::string err;
  if (!server.open(&err)) die(err);
  server.start();

  ToolPath tool(server.slavePath(), bench::PosixPort::Wait::Read);
  ToolPath toolPolling(server.slavePath(), bench::PosixPort::Wait::Poll);
  ToolPath toolMonitored(server.slavePath(), bench::PosixPort::Wait::Read, true);
  // Warm every path up, then alternate them so all see the same machine load.
  int warm = rounds / 10 + 1;
  tool.run(warm);
  toolPolling.run(warm);
  toolMonitored.run(warm);
  rawLoop(server.slavePath(), warm);
  std::vector<Trial> toolTrials, rawTrials, toolPollTrials, rawPollTrials, monitorTrials;
  for (int t = 0; t < trials; ++t) {
    rawTrials.push_back(rawLoop(server.slavePath(), rounds));
    toolTrials.push_back(tool.run(rounds));
    monitorTrials.push_back(toolMonitored.run(rounds));
    rawPollTrials.push_back(rawLoop(server.slavePath(), rounds, true));
    toolPollTrials.push_back(toolPolling.run(rounds));
  }
  server.stop();

  Summary tl = summarise(toolTrials), raw = summarise(rawTrials);
  Summary tlPoll = summarise(toolPollTrials), rawPoll = summarise(rawPollTrials);
  Summary tlMon = summarise(monitorTrials);
  double own = ownWorkUs(rounds * 10);
  double ownMonitored = ownWorkUs(rounds * 10, true);
  double limit = 38400.0 / (14 * 10);
  std::printf("round trips through a pseudo-terminal, 38,400 baud, %s; %d trials of %d, medians\n",
              wireTime ? "wire time modelled" : "no wire time", trials, rounds);
  std::printf("%-36s %10s %10s %12s %14s\n", "", "rate /s", "best /s", "wall us", "client CPU us");
  auto row = [](const char* name, const Summary& s) {
    std::printf("%-36s %10.0f %10.0f %12.1f %14.2f\n", name, s.rate, s.bestRate, 1e6 / s.rate, s.cpuUs);
  };
  row("tool path, waiting in read()", tl);
  row("tool path with the line monitor", tlMon);
  row("raw write 7 / read 7 loop", raw);
  row("tool path, waiting in poll()", tlPoll);
  row("raw loop, waiting in poll()", rawPoll);
  double ratio = raw.rate / tl.rate, pollRatio = rawPoll.rate / tlPoll.rate;
  std::printf("cost ratio tool / raw (median wall time): %.3f (goal <= 1.10: %s); both waiting in poll(): %.3f\n",
              ratio, ratio <= 1.10 ? "met" : "not met", pollRatio);
  std::printf("client CPU ratio: %.3f; both waiting in poll(): %.3f\n", tl.cpuUs / raw.cpuUs,
              tlPoll.cpuUs / rawPoll.cpuUs);
  double monRatio = tl.rate / tlMon.rate;
  std::printf("line monitor attached: speed ratio without / with (median wall time): %.3f (goal <= 1.02: %s); "
              "%zu entries kept of %llu\n",
              monRatio, monRatio <= 1.02 ? "met" : "not met", toolMonitored.monitor.size(),
              static_cast<unsigned long long>(toolMonitored.monitor.total()));
  std::printf("the tool's own work with no line: %.2f us a round trip; %.2f us with the line monitor\n", own,
              ownMonitored);
  // The wall-time ratio swings with the machine's load; the monitor's own CPU cost per round trip
  // against the time a round trip takes is the figure that does not.
  std::printf("the line monitor's own cost: %.3f%% of a round trip of the tool's path\n",
              (ownMonitored - own) * 100.0 / (1e6 / tl.rate));
  std::printf("line limit at 38,400 baud (14 bytes of 10 bits): %.0f /s\n", limit);
  return 0;
}
