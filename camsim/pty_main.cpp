// velnor-camsim: the simulated camera on a pseudo-terminal. Prints the device path to open
// (one line on standard output) and serves it until interrupted.
//
//   velnor-camsim [--baud 9600|19200|38400] [--stop 1|2] [--wire-time]
//   velnor --port 1=$(path printed)

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"

namespace {

const char* kUsage =
    "usage: velnor-camsim [--baud 9600|19200|38400] [--stop 1|2] [--wire-time]\n"
    "  Serves the simulated camera on a new pseudo-terminal and prints its path.\n"
    "  --baud       the camera's line rate (default 38400)\n"
    "  --stop       the camera's stop bits (default 1)\n"
    "  --wire-time  deliver replies no faster than the line rate carries them\n";

struct Options {
  int baud = 38400;
  int stopBits = 1;
  bool wireTime = false;
};

int usageError(const std::string& what) {
  std::fprintf(stderr, "velnor-camsim: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// Returns -1 to go on, else the exit status.
int parse(int argc, char** argv, Options* o) {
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
    if (a != "--baud" && a != "--stop") return usageError("unknown option " + a);
    if (i + 1 >= argc) return usageError(a + " needs a value");
    std::string v = argv[++i];
    if (a == "--baud") {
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
  int status = parse(argc, argv, &opt);
  if (status >= 0) return status;

  // Wait for the stop signals synchronously; the serving thread inherits them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  camsim::Camera camera(opt.baud, opt.stopBits);
  camsim::installFaithfulHandlers(camera);
  camsim::PtyServer server(camera);
  server.wireTime = opt.wireTime;
  server.onLineChange = [](int baud, int stopBits) {
    std::fprintf(stderr, "velnor-camsim: tool line %d baud, %d stop bit%s\n", baud, stopBits, stopBits == 2 ? "s" : "");
  };
  std::string err;
  if (!server.open(&err)) {
    std::fprintf(stderr, "velnor-camsim: %s\n", err.c_str());
    return 1;
  }
  std::printf("%s\n", server.slavePath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "velnor-camsim: camera at %d baud, %d stop bit%s%s\n", opt.baud, opt.stopBits,
               opt.stopBits == 2 ? "s" : "", opt.wireTime ? ", wire time modelled" : "");
  server.start();
  int sig = 0;
  sigwait(&stopSignals, &sig);
  server.stop();
  return 0;
}
