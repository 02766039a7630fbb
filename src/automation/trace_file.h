// --trace: every frame sent and received appended to a file, one line each:
// "<ms since start> TX|RX|STRAY <hex>".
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
  TraceFile(std::string path, std::function<int64_t()> nowMs);
  ~TraceFile();
  bool ok() const { return file_ != nullptr; }
  std::string error() const { return error_; }
  void attach(Link& link);
  void write(const char* dir, const std::string& hex);

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
  std::function<int64_t()> nowMs_;
};

}  // namespace velnor::automation
