// The serial port of the application: a QSerialPort on one device path (a tty, a USB adapter or
// a pseudo-terminal), 8 data bits, no parity, RTS/CTS, DTR raised while open.
#pragma once

#include <QSerialPort>
#include <string>

#include "link/serial_port.h"

namespace velnor::qt {

class QtSerialPort : public velnor::SerialPort {
 public:
  explicit QtSerialPort(std::string device);
  ~QtSerialPort() override;

  void setPortNumber(int n) override { portNumber_ = n; }
  void setBaudRate(int baud) override;
  void setStopBits(int bits) override;
  bool open() override;
  void close() override;
  bool isOpen() const override { return port_.isOpen(); }
  bool write(const uint8_t* data, size_t n) override;
  size_t read(uint8_t* data, size_t max) override;
  size_t bytesAvailable() const override;
  // The QSerialPort::SerialPortError of the last failure (0 = none).
  int errorCode() const override { return errorCode_; }
  std::string errorString() const override { return errorString_; }
  std::string deviceName() const override { return device_; }
  int lineRate() const override { return pseudoTerminal_ ? 0 : baud_; }

  int baudRate() const { return baud_; }
  int stopBits() const { return stopBits_; }
  int portNumber() const { return portNumber_; }

 private:
  void deliver();
  void onError(QSerialPort::SerialPortError e);
  void recordError();
  void explainOpenFailure();

  std::string device_;
  bool pseudoTerminal_ = true;  // known at the open
  QSerialPort port_;
  int portNumber_ = 1, baud_ = 38400, stopBits_ = 1;
  int errorCode_ = 0;
  std::string errorString_;
  // Set while the line is configured after open: a pseudo-terminal refuses modem-line
  // requests, which is no failure of the port.
  bool configuring_ = false;
  bool lineErrorRaised_ = false;
  bool redeliverPending_ = false;
};

}  // namespace velnor::qt
