// A main window on the simulated camera with a scratch folder for command files, and the
// expected bytes of a command file built independently of the tool's writer.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/link.h"
#include "maintenance/dumps.h"
#include "maintenance/uploads.h"
#include "camsim/sim_dumps.h"
#include "support/rig.h"
#include "support/small_disk.h"

namespace files_rig {

using camsim::Frame;
using testing_rig::frame;

inline std::string line(uint8_t c0, uint16_t address, uint16_t word) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X%04X%04X\r\n", c0, address, word);
  return b;
}

// The process's peak resident memory in KiB. restartPeak() makes the kernel count the peak
// afresh, so that a test measures its own peak rather than an earlier test's.
inline long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long kib = 0;
    if (key == "VmHWM:" && status >> kib) return kib;
  }
  return 0;
}
inline long restartPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return peakKiB();
}

struct FilesRig {
  testing_rig::Rig rig;
  std::string dir = testfs::makeTempDir("files");

  explicit FilesRig(const char* page = "EEP", int camBaud = 38400) : rig(velnor::Level::Debug, camBaud) {
    rig.connect();
    rig.page(page);
    rig.forget();
  }
  ~FilesRig() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  velnor::Link& link() { return *rig.mw->link; }
  velnor::Session& session() { return rig.mw->session; }
  velnor::Uploads& uploads() { return *rig.mw->modules.find<velnor::Uploads>(); }
  std::string value(const std::string& spec) { return rig.value(spec); }

  // A person clicks; everything that follows runs to its end (a whole dump takes seconds of
  // line time).
  void click(const std::string& name, int limitMs = 30000) {
    rig.get<tk::Button>(name).userClick();
    rig.settle(limitMs);
  }
  // Lets the line run until `n` more commands have reached the camera.
  void runUntilSent(size_t n) {
    size_t target = rig.cam.commands.size() + n;
    for (int t = 0; t < 60000 && rig.cam.commands.size() < target; ++t) {
      rig.clock.runDue();
      if (rig.cam.commands.size() < target) rig.clock.advance(1);
    }
  }
  // Message boxes shown so far as "caption|text".
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (auto& m : rig.dialogs.shown) out.push_back(m.caption + "|" + m.text);
    return out;
  }
};

}  // namespace files_rig
