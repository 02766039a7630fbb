// A small termios serial port for the benchmarks: opens a device (a pseudo-terminal slave
// here), sets the line and writes without blocking. pump() waits for the line, takes what has
// arrived into the port's own buffer and raises the receive notification, as the application's
// event loop and serial port do.
#pragma once

#include <deque>
#include <string>

#include "link/serial_port.h"

namespace bench {

class PosixPort : public velnor::SerialPort {
 public:
  // How pump() waits: in poll() as an event loop does, or in read() itself, which the line's
  // termios timer (VMIN 0, VTIME) ends after two seconds without bytes.
  enum class Wait { Poll, Read };
  explicit PosixPort(std::string device, Wait wait = Wait::Poll) : device_(std::move(device)), wait_(wait) {}
  ~PosixPort() override { close(); }

  void setPortNumber(int) override {}  // the device is given up front
  void setBaudRate(int baud) override;
  void setStopBits(int bits) override;
  bool open() override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
  bool write(const uint8_t* data, size_t n) override;
  size_t read(uint8_t* data, size_t max) override;
  size_t bytesAvailable() const override;
  int errorCode() const override { return errno_; }
  std::string errorString() const override;
  std::string deviceName() const override { return device_; }

  // Waits for bytes (up to timeoutMs with Wait::Poll, two seconds with Wait::Read) and raises
  // onReceive when some have arrived. false on time-out or a line error.
  bool pump(int timeoutMs);

 private:
  bool applyLine();
  bool fail();

  std::string device_;
  Wait wait_;
  int fd_ = -1;
  int baud_ = 38400, stopBits_ = 1;
  int errno_ = 0;
  std::deque<uint8_t> rx_;
};

}  // namespace bench
