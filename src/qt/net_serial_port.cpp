#include "qt/net_serial_port.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace velnor::qt {

NetSerialPort::NetSerialPort(velnor::NetAddress address, int connectTimeoutMs)
    : address_(std::move(address)), connectTimeoutMs_(connectTimeoutMs) {
  connectTimer_.setSingleShot(true);
  QObject::connect(&connectTimer_, &QTimer::timeout, &socket_, [this] {
    if (state_ != State::Connecting) return;
    fail(ETIMEDOUT, "no answer from the server within " + std::to_string((connectTimeoutMs_ + 999) / 1000) + " s");
  });
  agreementTimer_.setSingleShot(true);
  QObject::connect(&agreementTimer_, &QTimer::timeout, &socket_, [this] {
    if (state_ != State::Agreeing) return;
    fail(EPROTO, velnor::noAgreementText(protocol_->heardTelnet(), protocol_->heardAnything(), velnor::hostPort(address_),
                                         (kAgreementTimeoutMs + 999) / 1000));
  });
  offerTimer_.setSingleShot(true);
  QObject::connect(&offerTimer_, &QTimer::timeout, &socket_, [this] {
    if (state_ != State::Agreeing) return;
    protocol_->offer();
    if (protocol_->ready()) becomeReady();
  });
  QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { onConnected(); });
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { onReadyRead(); });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, [this](QAbstractSocket::SocketError e) {
    if (state_ == State::Closed) return;
    switch (e) {
      case QAbstractSocket::HostNotFoundError:
        fail(EHOSTUNREACH, "the name \"" + address_.host + "\" does not resolve");
        break;
      case QAbstractSocket::ConnectionRefusedError:
        fail(ECONNREFUSED, "the server refused the connection");
        break;
      case QAbstractSocket::RemoteHostClosedError:
        fail(ECONNRESET, closedText());
        break;
      case QAbstractSocket::SocketTimeoutError:
        fail(ETIMEDOUT, "the connection timed out");
        break;
      default:
        fail(EIO, socket_.errorString().toStdString());
        break;
    }
  });
  // A close without an error report (an orderly shutdown the socket saw first as end of data).
  QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] {
    if (state_ != State::Closed) fail(ECONNRESET, closedText());
  });
}

NetSerialPort::~NetSerialPort() {
  onReceive = nullptr;
  onLineError = nullptr;
  onReady = nullptr;
  QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
  QObject::disconnect(&connectTimer_, nullptr, nullptr, nullptr);
  QObject::disconnect(&agreementTimer_, nullptr, nullptr, nullptr);
  QObject::disconnect(&offerTimer_, nullptr, nullptr, nullptr);
  state_ = State::Closed;
  socket_.abort();
}

void NetSerialPort::setBaudRate(int baud) {
  baud_ = baud;
  if (protocol_) protocol_->setBaudRate(baud);
}

void NetSerialPort::setStopBits(int bits) {
  stopBits_ = bits == 2 ? 2 : 1;
  if (protocol_) protocol_->setStopBits(stopBits_);
}

bool NetSerialPort::open() {
  if (state_ != State::Closed) return true;
  errorCode_ = 0;
  errorString_.clear();
  lineErrorRaised_ = false;
  auto mode = address_.scheme == velnor::NetAddress::Scheme::Rfc2217 ? velnor::ComPortProtocol::Mode::Rfc2217
                                                                      : velnor::ComPortProtocol::Mode::Raw;
  protocol_ = std::make_unique<velnor::ComPortProtocol>(mode, [this](const uint8_t* d, size_t n) { toNetwork(d, n); });
  protocol_->setBaudRate(baud_);
  protocol_->setStopBits(stopBits_);
  state_ = State::Connecting;
  connectTimer_.start(connectTimeoutMs_);
  // Small frames one at a time: each should leave at once.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket_.connectToHost(QString::fromStdString(address_.host), static_cast<quint16>(address_.port));
  return true;
}

void NetSerialPort::close() {
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  connectTimer_.stop();
  agreementTimer_.stop();
  offerTimer_.stop();
  socket_.abort();
  protocol_.reset();
}

void NetSerialPort::onConnected() {
  if (state_ != State::Connecting) return;
  connectTimer_.stop();
  state_ = State::Agreeing;
  serverText_.clear();
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
  // A server that vanishes (a cable pulled, a device server powered off) leaves a connection that
  // never fails by itself: ask for a sign of life after a short silence.
  const auto fd = socket_.socketDescriptor();
  if (fd >= 0) {
    const int idle = kKeepAliveIdleS, interval = kKeepAliveIntervalS, probes = kKeepAliveProbes;
    setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  }
  protocol_->start();
  if (protocol_->ready()) {
    becomeReady();
  } else {
    agreementTimer_.start(kAgreementTimeoutMs);
    offerTimer_.start(kOfferGraceMs);
  }
}

void NetSerialPort::becomeReady() {
  if (state_ != State::Agreeing) return;
  agreementTimer_.stop();
  offerTimer_.stop();
  state_ = State::Ready;
  if (onReady) onReady();
}

void NetSerialPort::toNetwork(const uint8_t* data, size_t n) {
  // The protocol holds what comes before the connection stands.
  if (state_ != State::Agreeing && state_ != State::Ready) return;
  qint64 w = socket_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(n));
  if (w != static_cast<qint64>(n) && state_ != State::Closed) {
    // Reported from the event loop, not from inside the caller's write.
    QMetaObject::invokeMethod(&socket_, [this] {
      if (state_ != State::Closed) fail(EIO, socket_.errorString().toStdString());
    }, Qt::QueuedConnection);
  }
}

bool NetSerialPort::write(const uint8_t* data, size_t n) {
  if (state_ == State::Closed || lineErrorRaised_) return false;
  protocol_->send(data, n);
  return true;
}

void NetSerialPort::onReadyRead() {
  if (state_ != State::Agreeing && state_ != State::Ready) return;
  QByteArray bytes = socket_.readAll();
  const bool text = !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) || u == '\r' || u == '\n' || u == '\t';
  });
  if (!text) {
    serverText_.clear();
  } else if (serverText_.size() < 200) {
    serverText_.append(bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), 200)));
  }
  protocol_->receive(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
  const auto server = protocol_->server();
  if (server != velnor::ComPortProtocol::Server::Unknown && server != velnor::ComPortProtocol::Server::Agreed) {
    // Plain text first is a server turning the connection away ("Port already in use"): its
    // close tells why, in its own words.
    if (serverText_.empty()) fail(EPROTO, velnor::serverMismatchText(server, velnor::hostPort(address_)));
    return;
  }
  if (state_ == State::Agreeing && protocol_->ready()) becomeReady();
  if (state_ == State::Ready && protocol_->available() > 0) deliver();
}

size_t NetSerialPort::read(uint8_t* data, size_t max) { return protocol_ ? protocol_->take(data, max) : 0; }

size_t NetSerialPort::bytesAvailable() const { return protocol_ ? protocol_->available() : 0; }

void NetSerialPort::deliver() {
  redeliverPending_ = false;
  if (onReceive) onReceive();
  // Bytes left over while the receiver ran (a message box's event loop, say) come with no new
  // readyRead until the server sends more: hand them over on the next turn of the loop.
  if (protocol_ && protocol_->available() > 0 && !redeliverPending_) {
    redeliverPending_ = true;
    QMetaObject::invokeMethod(&socket_, [this] {
      if (redeliverPending_) deliver();
    }, Qt::QueuedConnection);
  }
}

std::string NetSerialPort::closedText() const {
  std::string said;
  for (char c : serverText_) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (c == ' ' && (said.empty() || said.back() == ' ')) continue;
    said += c;
  }
  while (!said.empty() && said.back() == ' ') said.pop_back();
  if (said.empty()) return "the server closed the connection";
  return "the server closed the connection, saying \"" + said + "\"";
}

void NetSerialPort::fail(int code, const std::string& why) {
  if (lineErrorRaised_) return;
  lineErrorRaised_ = true;
  errorCode_ = code;
  errorString_ = why;
  // Let go of the connection before telling anyone; the reply bytes already here are dropped
  // with it, as a vanished adapter takes its queue with it.
  close();
  if (onLineError) onLineError();
}

}  // namespace velnor::qt
