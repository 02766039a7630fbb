// The simulated camera behind a pseudo-terminal: the tool opens the slave side as it would a
// serial device, and the camera answers through the master side. The line settings the tool
// chose on the slave are read back through the master before each batch of bytes is handed to
// the camera, so the camera answers only when the tool talks at the camera's own rate.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camsim/camera.h"

namespace camsim {

class PtyServer {
 public:
  explicit PtyServer(Camera& camera);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pseudo-terminal (raw mode). false with the reason in *err on failure.
  bool open(std::string* err);
  std::string slavePath() const { return slavePath_; }
  // Serves on a background thread until stop(). While serving, only that thread touches the
  // camera; use withCamera() to reach it from elsewhere.
  void start();
  void stop();
  bool running() const { return thread_.joinable(); }

  // Runs fn with the camera on the serving thread and waits for it (or runs it here when not
  // serving): fault injection and inspection while a test is under way.
  void withCamera(const std::function<void(Camera&)>& fn);

  // Models the time bytes take on the wire at the tool's line settings. Set before start().
  bool wireTime = false;
  // With wireTime: each reply byte is written on its own when its last bit would be on the wire,
  // as the camera's UART hands them over, rather than the whole reply once its last byte is in.
  // Set before start().
  bool paceBytes = false;
  // Gap between the deliveries of a reply the camera splits, so the tool sees them apart.
  int partGapMs = 5;
  // The tool's line settings changed (called on the serving thread, before the bytes that
  // came with them are answered).
  std::function<void(int baud, int stopBits)> onLineChange;

 private:
  using Clock = std::chrono::steady_clock;
  struct Outgoing {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
  };
  struct Line {
    int outBaud = 0, inBaud = 0, stopBits = 1;
    bool operator==(const Line&) const = default;
  };

  void run();
  bool readLine(Line* line) const;
  void handleInput(const uint8_t* data, size_t n);
  void schedule(const Answer& a, size_t inputBytes, const Line& line);
  void flushDue();
  void runCalls();
  void wake();

  Camera& camera_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line does not hang up between the tool's opens
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::string slavePath_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::deque<Outgoing> out_;
  Line lastLine_;
  bool lineKnown_ = false;

  struct Call {
    const std::function<void(Camera&)>* fn;
    bool done = false;
  };
  std::mutex callMutex_;
  std::deque<Call*> calls_;
  std::condition_variable callDone_;
};

}  // namespace camsim
