// What the tool needs of a serial port. The application uses QSerialPort; tests and
// --simulate use an in-process loopback to the simulated camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace velnor {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void setPortNumber(int n) = 0;  // 1..4, used at the next open
  virtual void setBaudRate(int baud) = 0;  // at once when open, else at the next open
  virtual void setStopBits(int bits) = 0;  // 1 or 2
  // Opens with the current settings (8 data bits, no parity, RTS/CTS, DTR raised); does nothing
  // when already open. false on failure, with errorString() telling why.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Open and taking data for the camera. A network port is open from the moment it starts to
  // connect, but ready only once the connection stands and the server has agreed to carry the
  // line settings; it then raises onReady.
  virtual bool ready() const { return isOpen(); }
  virtual bool write(const uint8_t* data, size_t n) = 0;  // false on a line error
  virtual size_t read(uint8_t* data, size_t max) = 0;
  virtual size_t bytesAvailable() const = 0;
  virtual int errorCode() const = 0;  // the last error's number
  virtual std::string errorString() const = 0;  // the operating system's reason
  virtual std::string deviceName() const = 0;
  // The rate bytes travel at on a real line, or 0 where there is none to time (a
  // pseudo-terminal): the link then knows how soon an answer can come at the earliest.
  virtual int lineRate() const { return 0; }
  // A network connection can be dead or half open without a word from either side: "Cancel"
  // closes it, so that the search for the camera makes a new one.
  virtual bool reconnectsOnCancel() const { return false; }
  // The last line error came while the port was still being opened (a network connection that
  // could not be made, a server of the wrong kind): the port never carried a byte of the
  // camera's, and the user is told it could not be opened rather than that the line failed.
  virtual bool failedOpening() const { return false; }
  // The rate and stop bits the tool sets reach the line. A raw network port passes bytes only:
  // the server's own serial port runs the rate it was given, whatever the tool asks for.
  virtual bool setsLineSettings() const { return true; }

  // Bytes have arrived (runs on the GUI thread).
  std::function<void()> onReceive;
  // An open port that was not ready at once became ready (runs on the GUI thread).
  std::function<void()> onReady;
  // The line failed while open (an unplugged adapter): raised at most once per open.
  std::function<void()> onLineError;
};

}  // namespace velnor
