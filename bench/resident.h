// The process's resident memory, for the benchmarks' memory figures.
#pragma once

#include <fstream>
#include <string>

// VmRSS in KiB, or -1 when it cannot be read.
inline long residentKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
    in.ignore(1 << 16, '\n');
  }
  return -1;
}
