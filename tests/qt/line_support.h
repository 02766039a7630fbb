// A camera on a pseudo-terminal that a test can pull out and plug back in: the tool opens a
// fixed path (a symbolic link, as a udev rule gives a USB adapter) that points at whichever
// terminal the camera has now. Pulling closes both ends of the terminal, as an unplugged
// adapter takes its device away.
#pragma once

#include <dirent.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"

namespace line_rig {

class Plug {
 public:
  // The camera keeps its state across plugs; linkPath is where the tool finds it.
  Plug(camsim::Camera& cam, std::string linkPath) : cam_(cam), link_(std::move(linkPath)) {}
  ~Plug() {
    pull();
    ::unlink(link_.c_str());
  }

  bool plugIn(std::string* err) {
    pull();
    server_ = std::make_unique<camsim::PtyServer>(cam_);
    if (!server_->open(err)) return false;
    ::unlink(link_.c_str());
    if (::symlink(server_->slavePath().c_str(), link_.c_str()) != 0) {
      if (err) *err = "symlink failed";
      return false;
    }
    slave_ = server_->slavePath();
    server_->start();
    return true;
  }
  void pull() { server_.reset(); }
  bool pluggedIn() const { return server_ != nullptr; }
  camsim::PtyServer& server() { return *server_; }
  const std::string& link() const { return link_; }
  const std::string& lastSlave() const { return slave_; }

 private:
  camsim::Camera& cam_;
  std::string link_;
  std::string slave_;
  std::unique_ptr<camsim::PtyServer> server_;
};

// Descriptors of this process that still refer to `path`.
inline int openDescriptorsOn(const std::string& path) {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return -1;
  while (dirent* e = ::readdir(d)) {
    std::string fd = std::string("/proc/self/fd/") + e->d_name;
    char target[PATH_MAX];
    ssize_t len = ::readlink(fd.c_str(), target, sizeof target - 1);
    if (len <= 0) continue;
    target[len] = 0;
    if (path == target) ++n;
  }
  ::closedir(d);
  return n;
}

inline double processCpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Resident memory of this process in kB (VmRSS).
inline long residentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb;
}

}  // namespace line_rig
