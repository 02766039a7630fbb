// The byte stream to a serial device server, without the socket.
//
// RFC 2217 mode speaks the few telnet commands the tool needs, with a parser of its own that
// trusts nothing the server sends:
// - the byte 0xFF in the data is doubled on the way out and undoubled on the way in;
// - option offers and requests are answered by a fixed policy: BINARY both ways (no byte of a
//   frame is taken for a line ending), the COM-PORT-OPTION on our side (the server may also offer
//   it on its own side), SUPPRESS-GO-AHEAD when the server offers or asks for it; every other
//   option is refused, and nothing is switched on that the tool did not ask for or agree to;
// - a subnegotiation is read into a buffer of kMaxSubnegotiation bytes; a longer one is skipped
//   to its end, and only those of the COM-PORT-OPTION, once agreed, are looked at.
// A server normally opens the negotiation itself when it accepts the connection; the tool
// answers, offers what is still missing, and waits for the server to agree to the COM-PORT-
// OPTION. Only then do the line settings (baud rate, 8 data bits, no parity, stop bits, no
// handshake, DTR and RTS raised) go out, and after them the data; each setting's answer is
// compared with what was asked (lineMismatch()), and FLOWCONTROL-SUSPEND holds the data until
// the server resumes. A server that stays silent is offered the options after a grace
// (offer()), as some wait for the client to begin.
//
// Raw mode passes the bytes through as they are; the server's own line settings hold there and
// rate changes do nothing. A server that opens with telnet negotiation is noted, not answered.
//
// The camera's bytes wait in an inbox of at most kInboxLimit bytes for take(); the caller drains
// it at every receive. What comes while it is full is dropped (and counted): the link then sees a
// broken reply, as after noise on the line, and recovers as it does there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace velnor {

class ComPortProtocol {
 public:
  enum class Mode { Rfc2217, Raw };
  // What the far end turned out to be, as far as the bytes so far tell.
  enum class Server {
    Unknown,      // nothing decided yet
    Agreed,       // RFC 2217: the server agreed to the COM-PORT-OPTION
    Refused,      // RFC 2217: a telnet server that refused the COM-PORT-OPTION
    NotTelnet,    // RFC 2217: the server's first bytes are no telnet negotiation
    TelnetOnRaw,  // raw mode: the server opened with telnet negotiation
  };
  static constexpr size_t kMaxSubnegotiation = 64;
  static constexpr size_t kInboxLimit = 64 * 1024;
  // Data written before the server is ready waits in at most this many bytes.
  static constexpr size_t kHeldLimit = 4096;

  // toNetwork receives every byte to put on the connection, in order.
  ComPortProtocol(Mode mode, std::function<void(const uint8_t*, size_t)> toNetwork);
  ComPortProtocol(const ComPortProtocol&) = delete;
  ComPortProtocol& operator=(const ComPortProtocol&) = delete;

  // The connection is up. Raw mode is ready at once and sends the data written before;
  // RFC 2217 mode waits for the server to open the negotiation (or for offer()).
  void start();
  bool started() const { return started_; }
  // RFC 2217: offers BINARY both ways and the COM-PORT-OPTION, where the server has not yet
  // negotiated them; done once, by the first telnet bytes of the server or by the caller.
  void offer();
  // Data goes to the camera: raw mode once started, RFC 2217 once the server agreed.
  bool ready() const { return started_ && server_ == (mode_ == Mode::Raw ? Server::Unknown : Server::Agreed); }
  Server server() const { return server_; }
  // Any byte of telnet negotiation came from the server.
  bool heardTelnet() const { return heardTelnet_; }
  bool heardAnything() const { return heardAnything_; }

  // Take effect on the server at once when ready, else when it becomes ready. A change while
  // not ready drops the data held: it was written for the line as it was.
  void setBaudRate(int baud);
  void setStopBits(int bits);

  // Data for the camera; held (up to kHeldLimit bytes, the rest dropped) until ready.
  void send(const uint8_t* data, size_t n);
  // Bytes that came from the server; the camera's data among them waits for take().
  void receive(const uint8_t* data, size_t n);
  size_t available() const { return inbox_.size() - inboxHead_; }
  size_t take(uint8_t* out, size_t max);
  // Camera bytes dropped because the inbox was full.
  uint64_t droppedBytes() const { return dropped_; }

  // What the server reported back (0 until it did).
  int serverBaudRate() const { return serverBaud_; }
  // The first line setting the server answered with another value than the one asked for, in
  // words ("set its serial port to 4,800 baud when asked for 9,600 baud; ..."), or "".
  const std::string& lineMismatch() const { return lineMismatch_; }
  // The server asked the tool to stop sending (FLOWCONTROL-SUSPEND) and has not yet resumed;
  // data written meanwhile is held as before the server agreed.
  bool suspended() const { return suspended_; }
  int serverStopBits() const { return serverStop_; }
  bool comPortAccepted() const { return server_ == Server::Agreed; }

 private:
  enum class Opt : uint8_t { No, WantYes, Yes };
  enum class State : uint8_t { Data, Iac, Negotiation, SbOption, Sb, SbIac };
  void parse(uint8_t b);
  void iacCommand(uint8_t b);
  void sbAppend(uint8_t b);
  void negotiate(uint8_t command, uint8_t option);
  void subnegotiation();
  void agreed();
  void refused();
  void toInbox(const uint8_t* data, size_t n);
  void sendCommand(uint8_t command, uint8_t option);
  void sendSettings();
  void sendBaud();
  void sendStop();
  void sendOption(uint8_t command, const uint8_t* value, size_t n);
  void sendEscaped(const uint8_t* data, size_t n);
  void flushHeld();
  void out(const uint8_t* data, size_t n) {
    if (toNetwork_) toNetwork_(data, n);
  }

  Mode mode_;
  std::function<void(const uint8_t*, size_t)> toNetwork_;
  bool started_ = false;
  bool offered_ = false;
  bool heardTelnet_ = false, heardAnything_ = false;
  Server server_ = Server::Unknown;
  int baud_ = 38400;
  int stopBits_ = 1;
  std::vector<uint8_t> held_;  // data written before ready
  std::vector<uint8_t> inbox_;
  size_t inboxHead_ = 0;
  uint64_t dropped_ = 0;
  int serverBaud_ = 0, serverStop_ = 0;
  // The settings sent and not yet answered, oldest first.
  std::deque<int> askedBaud_, askedStop_, askedDataSize_, askedParity_;
  std::string lineMismatch_;
  bool suspended_ = false;

  // The telnet parser.
  State state_ = State::Data;
  uint8_t command_ = 0;  // WILL, WONT, DO or DONT awaiting its option
  uint8_t sbOption_ = 0;
  std::array<uint8_t, kMaxSubnegotiation> sb_{};
  size_t sbLength_ = 0;
  bool sbOverlong_ = false;
  std::array<Opt, 256> us_{}, him_{};  // options on our side and on the server's
  // Raw mode: the first byte, held while it may begin a telnet command.
  bool rawFirstHeld_ = false;
};

// The message for a server that is not what the address form expects, or that did not agree
// in time; hostPort as the user would write it after the scheme ("camera-box:4001").
std::string serverMismatchText(ComPortProtocol::Server server, const std::string& hostPort);
// RFC 2217: the server did not agree within `seconds`, having said nothing at all, or having
// spoken telnet.
// A line setting the server's port took otherwise: what ("baud", "data", "parity" or "stop"),
// the value it answered and the one asked for (RFC 2217's numbers).
std::string lineSettingText(const std::string& what, int got, int asked);
std::string noAgreementText(bool heardTelnet, bool heardAnything, const std::string& hostPort, int seconds);

}  // namespace velnor
