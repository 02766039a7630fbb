// The serial port of a camera behind a serial device server: a TCP connection to the address
// the user gave (never a listening socket), speaking RFC 2217 or passing raw bytes.
//
// open() starts the connection and returns at once; the port counts as open from then on, but
// is ready() only once the connection stands and, over RFC 2217, the server has agreed to the
// COM port option (onReady is raised then). Line settings given before go out then; data
// written before waits unless the line settings change meanwhile (then it is dropped: it was
// meant for the line as it was). A failure to connect (a name that does not resolve, a refusal,
// no answer within the bound), a server of the wrong kind for the address form (a raw server
// given rfc2217://, one refusing the COM port option, a telnet server given tcp://) and the
// server closing the connection later are line errors: the connection is dropped and
// onLineError raised once, with the reason in errorString(). open() then connects anew.
//
// rfc2217+tls:// and tcp+tls:// run the same inside TLS: the connection stands only once the
// server's certificate is verified for HOST (against the system's CAs, or only the CA file when
// one is given), so nothing of the camera's goes to a server that is not the one named. An
// unverified certificate is a line error like a refused connection, its reason (the name, the
// dates, the issuer) and its remedy in errorString().
#pragma once

#include <QHostInfo>
#include <QSslSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "link/com_port_protocol.h"
#include "link/net_address.h"
#include "link/serial_port.h"

namespace velnor::qt {

// The files of --ca, --cert and --key (PEM); empty when not given.
struct TlsFiles {
  std::string ca;          // the only CAs trusted for the server's certificate; the system's when empty
  std::string cert, key;   // a client certificate and its key, for a server that asks for one
};

// Why the files cannot serve (unreadable, no certificate or key in them, a key that does not
// match the certificate), or "" when they can.
std::string tlsFilesError(const TlsFiles& files);

// Looks a host name up and calls back once with the result (on the GUI thread). The default is
// the system's resolver; a test gives one that is slow or never answers.
using HostLookup = std::function<void(const QString& host, QObject* context, std::function<void(const QHostInfo&)> done)>;

class NetSerialPort : public velnor::SerialPort {
 public:
  // The bound on making the connection, name resolution included.
  static constexpr int kConnectTimeoutMs = 5000;
  // RFC 2217: the bound on the server's agreement to the COM port option once connected, and
  // how long the tool waits for the server to open the negotiation before it offers the options
  // itself (a server usually opens at once; only one that waits for the client hears the offer
  // later, and a raw server in front of a silent camera is spared telnet bytes until then).
  static constexpr int kAgreementTimeoutMs = 3000, kOfferGraceMs = 1000;

  explicit NetSerialPort(velnor::NetAddress address, int connectTimeoutMs = kConnectTimeoutMs, TlsFiles tls = {},
                         HostLookup lookup = {});
  ~NetSerialPort() override;

  void setPortNumber(int n) override { portNumber_ = n; }
  void setBaudRate(int baud) override;
  void setStopBits(int bits) override;
  bool open() override;
  void close() override;
  bool isOpen() const override { return state_ != State::Closed; }
  bool ready() const override { return state_ == State::Ready; }
  bool write(const uint8_t* data, size_t n) override;
  size_t read(uint8_t* data, size_t max) override;
  size_t bytesAvailable() const override;
  // The QAbstractSocket::SocketError of the last failure (0 = none).
  int errorCode() const override { return errorCode_; }
  std::string errorString() const override { return errorString_; }
  std::string deviceName() const override { return address_.text; }
  // lineRate() stays 0: behind the server may be a real line or a pseudo-terminal, and its rate
  // is not known over raw TCP.
  bool reconnectsOnCancel() const override { return true; }
  bool failedOpening() const override { return failedOpening_; }
  bool setsLineSettings() const override { return address_.scheme == velnor::NetAddress::Scheme::Rfc2217; }
  // A connection whose peer has vanished is noticed within about this long of silence.
  static constexpr int kKeepAliveIdleS = 5, kKeepAliveIntervalS = 2, kKeepAliveProbes = 3;

  bool connected() const { return state_ == State::Ready; }
  const velnor::ComPortProtocol* protocol() const { return protocol_.get(); }

 private:
  enum class State { Closed, Connecting, Agreeing, Ready };
  // Connects to the address found for the host (the host itself when it is an address).
  void connectSocket();
  void onLookedUp(const QHostInfo& info);
  void onConnected();
  void becomeReady();
  void onReadyRead();
  // opening: the port is to count as never opened, whatever the state (a raw connection stands
  // at once, and only the server's first bytes tell it is of the wrong kind).
  void fail(int code, const std::string& why, bool opening = false);
  // Sets up TLS for the next connection; "" or why it cannot be.
  std::string configureTls();
  // Why the server's certificate was not accepted, and what to do about it.
  std::string refusalText(const QList<QSslError>& errors) const;
  // Why a handshake failed without a verdict on the certificate (a server that does not speak
  // TLS, or one that wants a client certificate).
  std::string handshakeText() const;
  // What to do when a TLS server may have turned the client's certificate away.
  std::string clientCertificateHint() const;
  // The server's words for what went wrong, with the address form to use named as the user wrote
  // it (tcp+tls:// rather than tcp:// when the user asked for TLS).
  std::string withTls(std::string text) const;
  // Why the server closed the connection, with what it said just before.
  std::string closedText() const;
  void deliver();
  void toNetwork(const uint8_t* data, size_t n);

  velnor::NetAddress address_;
  int connectTimeoutMs_;
  TlsFiles tls_;
  HostLookup lookup_;
  // The name is being looked up (the connection is not yet being made); bumped by every open
  // and close, so that a lookup's late answer for an earlier attempt is passed over.
  bool resolving_ = false;
  uint64_t attempt_ = 0;
  // Plain connections use it as a QTcpSocket.
  QSslSocket socket_;
  // Set when the server's certificate was refused: the handshake's failure that follows reports it.
  std::string tlsRefusal_;
  QTimer connectTimer_;
  QTimer agreementTimer_, offerTimer_;
  std::unique_ptr<velnor::ComPortProtocol> protocol_;
  State state_ = State::Closed;
  int portNumber_ = 1, baud_ = 38400, stopBits_ = 1;
  int errorCode_ = 0;
  std::string errorString_;
  bool lineErrorRaised_ = false;
  // The last failure came before the connection stood and the server agreed.
  bool failedOpening_ = false;
  bool redeliverPending_ = false;
  // Plain text the server sent last (a camera's frames always hold a byte above 0x7F): a server
  // that turns the connection away says why before it closes ("Port already in use").
  std::string serverText_;
  // The server sent something over this connection.
  bool heardServer_ = false;
};

}  // namespace velnor::qt
