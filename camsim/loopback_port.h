// An in-process serial port wired to a simulated camera: what the tool writes reaches the
// camera at the port's line rate, and the answer arrives later on the scheduler, as bytes on
// a real line would.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>
#include <memory>

#include "camsim/camera.h"
#include "link/serial_port.h"
#include "toolkit/scheduler.h"

namespace camsim {

class LoopbackPort : public velnor::SerialPort {
 public:
  LoopbackPort(Camera& camera, tk::Scheduler& scheduler, std::string name = "simulated camera");
  ~LoopbackPort() override;

  void setPortNumber(int n) override { portNumber_ = n; }
  void setBaudRate(int baud) override { baud_ = baud; }
  void setStopBits(int bits) override { stopBits_ = bits; }
  bool open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  bool write(const uint8_t* data, size_t n) override;
  size_t read(uint8_t* data, size_t max) override;
  size_t bytesAvailable() const override { return rx_.size(); }
  int errorCode() const override { return errorCode_; }
  std::string errorString() const override { return error_; }
  std::string deviceName() const override { return name_; }
  int lineRate() const override { return wireTime ? baud_ : 0; }

  int baud() const { return baud_; }
  int stopBits() const { return stopBits_; }
  int portNumber() const { return portNumber_; }

  // Test hooks: the next open fails with this reason; the line fails now (an unplugged adapter).
  std::string failNextOpen;
  void unplug();
  // Models the time bytes take on the wire at the current rate. On by default: an answer that
  // took no time at all would let an endless monitor loop run forever at one instant.
  bool wireTime = true;
  // Raw bytes delivered to the tool as if the camera had sent them.
  void inject(const std::vector<uint8_t>& bytes, int parts = 1, int delayMs = 0);

 private:
  void deliver(std::vector<uint8_t> bytes);

  Camera& camera_;
  tk::Scheduler& scheduler_;
  std::string name_;
  int portNumber_ = 1, baud_ = 38400, stopBits_ = 1;
  bool open_ = false;
  bool unplugged_ = false;
  int errorCode_ = 0;
  std::string error_;
  std::deque<uint8_t> rx_;
  int64_t lineFreeAt_ = 0;  // when the last answer on its way has been delivered
  std::shared_ptr<bool> alive_;
};

}  // namespace camsim
