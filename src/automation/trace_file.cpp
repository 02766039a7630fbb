/*
 * Appends each link frame to the trace file through the Link's trace callback, stamped with
 * milliseconds since construction. A failed open or write is kept in error_; once a write fails,
 * nothing more is written.
 */
#include "automation/trace_file.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "link/link.h"

namespace velnor::automation {

TraceFile::TraceFile(std::string path, std::function<int64_t()> nowMs) : nowMs_(std::move(nowMs)) {
  // Without a clock, every line is stamped 0.
  start_ = nowMs_ ? nowMs_() : 0;
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) error_ = path + ": " + std::strerror(errno);
  path_ = std::move(path);
}

TraceFile::~TraceFile() {
  if (file_) std::fclose(file_);
}

void TraceFile::attach(Link& link) {
  // This captures the TraceFile, so it must outlive the link's tracing; it also replaces any trace
  // callback set before.
  link.trace = [this](const char* dir, const std::string& hex) { write(dir, hex); };
}

void TraceFile::write(const char* dir, const std::string& hex) {
  if (!file_ || writeFailed_) return;
  int64_t ms = (nowMs_ ? nowMs_() : 0) - start_;
  if (std::fprintf(file_, "%" PRId64 " %s %s\n", ms, dir, hex.c_str()) < 0 || std::fflush(file_) != 0) {
    // A full disk: stop tracing and keep the reason for the end of the run.
    writeFailed_ = true;
    error_ = path_ + ": " + std::strerror(errno);
  }
}

}  // namespace velnor::automation
