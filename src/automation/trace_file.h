// --trace: every frame sent and received appended to a file, one line each:
// "<ms since start> TX|RX|STRAY <hex>", and "BAD <hex>" for a reply whose checksum is wrong.
// Each line is flushed as it is written, so a trace survives a crash of the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace velnor {
class Link;
}

namespace velnor::automation {

class TraceFile {
 public:
  // Lines carry nowMs() counted from its value here, so open the trace at the start of the run.
  TraceFile(std::string path, std::function<int64_t()> nowMs);
  ~TraceFile();
  // Opened, and every line so far written; error() tells why not.
  bool ok() const { return file_ != nullptr && !writeFailed_; }
  std::string error() const { return error_; }
  void attach(Link& link);
  void write(const char* dir, const std::string& hex);

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
  std::string path_;
  std::function<int64_t()> nowMs_;
  int64_t start_ = 0;
  bool writeFailed_ = false;
};

}  // namespace velnor::automation
