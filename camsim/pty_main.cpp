// velnor-camsim: the simulated camera on a pseudo-terminal. Prints the device path to open
// (one line on standard output) and serves it until interrupted.
//
//   velnor-camsim [--baud 9600|19200|38400] [--stop 1|2] [--wire-time] [--link PATH]
//                 [--faults RATE] [--fault NAME=RATE]... [--seed N]
//   velnor --port 1=$(path printed)

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"

namespace {

// Printed to standard output for --help, and to standard error after each usage error.
const char* kUsage =
    "usage: velnor-camsim [--baud 9600|19200|38400] [--stop 1|2] [--wire-time] [--link PATH]\n"
    "                     [--faults RATE] [--fault NAME=RATE]... [--seed N]\n"
    "  Serves the simulated camera on a new pseudo-terminal and prints its path.\n"
    "  --baud       the camera's line rate (default 38400)\n"
    "  --stop       the camera's stop bits (default 1)\n"
    "  --wire-time  deliver replies no faster than the line rate carries them\n"
    "  --link PATH  also make PATH a symbolic link to the terminal, so the camera keeps one\n"
    "               name across restarts (an unplug and re-plug); removed on exit\n"
    "  --faults R   every random fault at probability R (0..1) per reply\n"
    "  --fault NAME=R  one fault: drop-reply, drop-byte, flip-bit, stray, duplicate, late,\n"
    "               error-reply, garbage-burst, trailing (0A 0D behind the reply), chunked\n"
    "  --seed N     seed of the random faults (default 1), so a run can be repeated\n";

// Defaults match the usage text; wire time stays off unless --wire-time is given.
struct Options {
  int baud = 38400;
  int stopBits = 1;
  bool wireTime = false;
  std::string link;
  camsim::FaultRates faults;
  uint64_t seed = 1;
};

// Accepts only a whole-string number in 0..1: "0.5x" fails the end check, and NaN fails the range
// test because every comparison with it is false.
bool parseRate(const std::string& v, double* out) {
  char* end = nullptr;
  double r = std::strtod(v.c_str(), &end);
  if (v.empty() || *end != '\0' || !(r >= 0.0 && r <= 1.0)) return false;
  *out = r;
  return true;
}

// Maps a fault name to the field it sets; an unknown name gives nullptr, which parse reports as a
// bad fault.
double* faultRate(camsim::FaultRates& f, const std::string& name) {
  if (name == "drop-reply") return &f.dropReply;
  if (name == "drop-byte") return &f.dropByte;
  if (name == "flip-bit") return &f.flipBit;
  if (name == "stray") return &f.stray;
  if (name == "duplicate") return &f.duplicate;
  if (name == "late") return &f.late;
  if (name == "error-reply") return &f.errorReply;
  if (name == "garbage-burst") return &f.garbageBurst;
  if (name == "trailing") return &f.trailing;
  if (name == "chunked") return &f.chunked;
  return nullptr;
}

// Exit status 2 marks a command-line error, apart from the 1 that main returns when serving cannot
// begin.
int usageError(const std::string& what) {
  std::fprintf(stderr, "velnor-camsim: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// Returns -1 to go on, else the exit status.
int parse(int argc, char** argv, Options* o) {
  // Options apply in order, so later ones win: "--faults 0.1 --fault late=0" leaves late at 0,
  // while "--fault late=0 --faults 0.1" puts it back to 0.1.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--wire-time") {
      o->wireTime = true;
      continue;
    }
    // Every option but --help and --wire-time takes the next argument as its value.
    if (a != "--baud" && a != "--stop" && a != "--link" && a != "--faults" && a != "--fault" && a != "--seed") {
      return usageError("unknown option " + a);
    }
    if (i + 1 >= argc) return usageError(a + " needs a value");
    std::string v = argv[++i];
    if (a == "--link") {
      o->link = v;
    } else if (a == "--faults") {
      double r = 0;
      if (!parseRate(v, &r)) return usageError("bad rate " + v);
      // FaultRates::all builds a whole new set, so the burst length already set is carried over.
      int burst = o->faults.burstBytes;
      o->faults = camsim::FaultRates::all(r);
      o->faults.burstBytes = burst;
    } else if (a == "--fault") {
      auto eq = v.find('=');
      // Split at the first '=': "drop-byte=0.2" names drop-byte with rate "0.2"; no '=' at all
      // counts as a bad fault.
      double* rate = eq == std::string::npos ? nullptr : faultRate(o->faults, v.substr(0, eq));
      if (!rate) return usageError("bad fault " + v);
      // The field is written only when the rate parses.
      if (!parseRate(v.substr(eq + 1), rate)) return usageError("bad rate in " + v);
    } else if (a == "--seed") {
      char* end = nullptr;
      o->seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0') return usageError("bad seed " + v);
    } else if (a == "--baud") {
      // Only these three values pass, so stoi below cannot throw.
      if (v != "9600" && v != "19200" && v != "38400") return usageError("bad rate " + v);
      o->baud = std::stoi(v);
    } else {
      if (v != "1" && v != "2") return usageError("bad stop bits " + v);
      o->stopBits = std::stoi(v);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  // 0 after --help, 2 after a usage error; -1 goes on to serve.
  int status = parse(argc, argv, &opt);
  if (status >= 0) return status;

  // Wait for the stop signals synchronously; the serving thread inherits them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // This must happen before start() creates the serving thread, or that thread could take a signal
  // that sigwait below is waiting for.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  camsim::Camera camera(opt.baud, opt.stopBits);
  // Handlers and fault rates are set before the server starts; afterwards only the serving thread
  // touches the camera.
  camsim::installFaithfulHandlers(camera);
  camera.setFaultRates(opt.faults, opt.seed);
  camsim::PtyServer server(camera);
  server.wireTime = opt.wireTime;
  // Called on the serving thread each time the tool's rate or stop bits change.
  server.onLineChange = [](int baud, int stopBits) {
    std::fprintf(stderr, "velnor-camsim: tool line %d baud, %d stop bit%s\n", baud, stopBits, stopBits == 2 ? "s" : "");
  };
  std::string err;
  if (!server.open(&err)) {
    std::fprintf(stderr, "velnor-camsim: %s\n", err.c_str());
    return 1;
  }
  if (!opt.link.empty()) {
    // A leftover link from an earlier run is replaced; anything else at that path is kept.
    struct stat st {};
    // lstat rather than stat, so a link whose terminal is gone is still found and removed.
    if (::lstat(opt.link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(opt.link.c_str());
    // Fails if a file that is not a link holds the path; the program then exits with 1.
    if (::symlink(server.slavePath().c_str(), opt.link.c_str()) != 0) {
      std::fprintf(stderr, "velnor-camsim: cannot link %s: %s\n", opt.link.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::printf("%s\n", server.slavePath().c_str());
  // Flushed now, since standard output to a pipe is fully buffered and the reader needs the path
  // before serving begins.
  std::fflush(stdout);
  std::fprintf(stderr, "velnor-camsim: camera at %d baud, %d stop bit%s%s\n", opt.baud, opt.stopBits,
               opt.stopBits == 2 ? "s" : "", opt.wireTime ? ", wire time modelled" : "");
  server.start();
  int sig = 0;
  // The main thread sleeps here until SIGINT, SIGTERM or SIGHUP arrives.
  sigwait(&stopSignals, &sig);
  // stop() joins the serving thread, so the counts below are read with no other thread using the
  // camera.
  server.stop();
  if (!opt.link.empty()) ::unlink(opt.link.c_str());
  const camsim::FaultCounts& c = camera.faultCounts();
  // The summary appears only when some reply was sent and at least one fault was injected.
  if (c.replies > 0 && (c.dropReply + c.dropByte + c.flipBit + c.stray + c.duplicate + c.late + c.errorReply +
                        c.garbageBurst + c.trailing + c.chunked) > 0) {
    std::fprintf(stderr,
                 "velnor-camsim: %llu replies; faults: drop-reply %llu, drop-byte %llu, flip-bit %llu, stray %llu, "
                 "duplicate %llu, late %llu, error-reply %llu, garbage-burst %llu, trailing %llu, chunked %llu\n",
                 (unsigned long long)c.replies, (unsigned long long)c.dropReply, (unsigned long long)c.dropByte,
                 (unsigned long long)c.flipBit, (unsigned long long)c.stray, (unsigned long long)c.duplicate,
                 (unsigned long long)c.late, (unsigned long long)c.errorReply, (unsigned long long)c.garbageBurst,
                 (unsigned long long)c.trailing, (unsigned long long)c.chunked);
  }
  return 0;
}
