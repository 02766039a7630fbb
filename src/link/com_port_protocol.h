// The byte stream to a serial device server, without the socket. RFC 2217 mode speaks telnet
// (through libtelnet): it offers the COM-PORT-OPTION, sets the line (baud rate, 8 data bits, no
// parity, stop bits, DTR and RTS raised, RTS/CTS handshake) with its subnegotiations, and
// escapes the byte 0xFF in the data both ways. Raw mode passes the bytes through as they are;
// the server's own line settings hold there and rate changes do nothing.
//
// Nothing here waits for the server: settings and data go out at once, and the server's
// answers to the settings are only noted. (A server in front of a pseudo-terminal cannot set
// DTR or RTS and never confirms them.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct telnet_t;
union telnet_event_t;

namespace velnor {

class ComPortProtocol {
 public:
  enum class Mode { Rfc2217, Raw };
  // toNetwork receives every byte to put on the connection, in order.
  ComPortProtocol(Mode mode, std::function<void(const uint8_t*, size_t)> toNetwork);
  ~ComPortProtocol();
  ComPortProtocol(const ComPortProtocol&) = delete;
  ComPortProtocol& operator=(const ComPortProtocol&) = delete;

  // The connection is up: offers the options and sends the current line settings, then the
  // data written before.
  void start();
  bool started() const { return started_; }

  // Take effect on the server at once when started, else at start().
  void setBaudRate(int baud);
  void setStopBits(int bits);

  // Data for the camera.
  void send(const uint8_t* data, size_t n);
  // Bytes that came from the server; the camera's data among them waits for take().
  void receive(const uint8_t* data, size_t n);
  size_t available() const { return inbox_.size() - inboxHead_; }
  size_t take(uint8_t* out, size_t max);

  // What the server reported back (0 until it did).
  int serverBaudRate() const { return serverBaud_; }
  int serverStopBits() const { return serverStop_; }
  // The server agreed to the COM-PORT-OPTION.
  bool comPortAccepted() const { return comPortAccepted_; }

  // The telnet stream broke (a protocol error the library could not recover from).
  bool failed() const { return failed_; }

 private:
  static void onEvent(telnet_t* t, telnet_event_t* ev, void* self);
  void handle(telnet_event_t* ev);
  void sendBaud();
  void sendStop();
  void sendOption(uint8_t command, const uint8_t* value, size_t n);
  void out(const uint8_t* data, size_t n) {
    if (toNetwork_) toNetwork_(data, n);
  }

  Mode mode_;
  std::function<void(const uint8_t*, size_t)> toNetwork_;
  telnet_t* telnet_ = nullptr;
  bool started_ = false;
  bool failed_ = false;
  int baud_ = 38400;
  int stopBits_ = 1;
  std::vector<uint8_t> early_;  // data written before start()
  std::vector<uint8_t> inbox_;
  size_t inboxHead_ = 0;
  int serverBaud_ = 0, serverStop_ = 0;
  bool comPortAccepted_ = false;
};

}  // namespace velnor
