#include "camsim/loopback_port.h"

#include <cerrno>
#include <cstring>

namespace camsim {
namespace {
// The system's error number whose text the reason is, as a real port's open would give it.
int errorNumberOf(const std::string& reason) {
  for (int n = 1; n < 200; ++n) {
    if (reason == std::strerror(n)) return n;
  }
  return EIO;
}
}  // namespace

LoopbackPort::LoopbackPort(Camera& camera, tk::Scheduler& scheduler, std::string name)
    : camera_(camera), scheduler_(scheduler), name_(std::move(name)), alive_(std::make_shared<bool>(true)) {}

LoopbackPort::~LoopbackPort() { *alive_ = false; }

bool LoopbackPort::open() {
  if (open_) return true;
  if (!failNextOpen.empty()) {
    error_ = failNextOpen;
    errorCode_ = errorNumberOf(failNextOpen);
    failNextOpen.clear();
    return false;
  }
  if (unplugged_) {
    error_ = "No such file or directory";
    errorCode_ = 2;
    return false;
  }
  open_ = true;
  rx_.clear();
  return true;
}

void LoopbackPort::close() {
  open_ = false;
  rx_.clear();
}

void LoopbackPort::unplug() {
  unplugged_ = true;
  if (!open_) return;
  error_ = "Input/output error";
  errorCode_ = 5;
  if (onLineError) onLineError();
}

bool LoopbackPort::write(const uint8_t* data, size_t n) {
  if (!open_) return false;
  if (unplugged_) {
    error_ = "Input/output error";
    errorCode_ = 5;
    return false;
  }
  Answer a = camera_.receive(data, n, baud_);
  int delay = a.delayMs;
  if (wireTime) {
    // 10 or 11 bits a byte: the command out and the reply back.
    int bitsPerByte = 9 + stopBits_;
    delay += static_cast<int>((static_cast<long>(n + a.bytes.size()) * bitsPerByte * 1000) / baud_);
  }
  if (a.bytes.empty()) return true;
  // The camera answers in order on one line: an answer that comes late holds back the answers
  // to the commands after it, none overtakes another.
  const int64_t at = std::max(scheduler_.nowMs() + delay, lineFreeAt_);
  lineFreeAt_ = at;
  inject(a.bytes, a.parts, static_cast<int>(at - scheduler_.nowMs()));
  return true;
}

void LoopbackPort::inject(const std::vector<uint8_t>& bytes, int parts, int delayMs) {
  if (parts < 1) parts = 1;
  size_t per = (bytes.size() + static_cast<size_t>(parts) - 1) / static_cast<size_t>(parts);
  for (size_t off = 0; off < bytes.size(); off += per) {
    std::vector<uint8_t> piece(bytes.begin() + static_cast<long>(off),
                               bytes.begin() + static_cast<long>(std::min(bytes.size(), off + per)));
    auto alive = alive_;
    scheduler_.post(delayMs, [this, alive, piece]() mutable {
      if (*alive) deliver(std::move(piece));
    });
  }
}

void LoopbackPort::deliver(std::vector<uint8_t> bytes) {
  if (!open_) return;
  rx_.insert(rx_.end(), bytes.begin(), bytes.end());
  if (onReceive) onReceive();
}

size_t LoopbackPort::read(uint8_t* data, size_t max) {
  size_t n = 0;
  while (n < max && !rx_.empty()) {
    data[n++] = rx_.front();
    rx_.pop_front();
  }
  return n;
}

}  // namespace camsim
