#include "qt/net_serial_port.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace velnor::qt {
namespace {

std::string text(const QString& s) { return s.toStdString(); }

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string joined(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

struct LoadedTls {
  QList<QSslCertificate> cas, chain;
  QSslKey key;
};

// Reads the files of --ca, --cert and --key; "" or what is wrong with them.
std::string loadTls(const TlsFiles& files, LoadedTls& out) {
  if (!files.ca.empty()) {
    if (!QFile::exists(QString::fromStdString(files.ca))) return "--ca " + files.ca + ": no such file";
    out.cas = QSslCertificate::fromPath(QString::fromStdString(files.ca), QSsl::Pem);
    if (out.cas.isEmpty()) return "--ca " + files.ca + ": no PEM certificate in it";
  }
  if (files.cert.empty() != files.key.empty()) return "--cert and --key go together";
  if (files.cert.empty()) return {};
  if (!QFile::exists(QString::fromStdString(files.cert))) return "--cert " + files.cert + ": no such file";
  out.chain = QSslCertificate::fromPath(QString::fromStdString(files.cert), QSsl::Pem);
  if (out.chain.isEmpty()) return "--cert " + files.cert + ": no PEM certificate in it";
  QFile keyFile(QString::fromStdString(files.key));
  if (!keyFile.open(QIODevice::ReadOnly)) return "--key " + files.key + ": cannot be read";
  const QByteArray pem = keyFile.readAll();
  for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
    out.key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
    if (!out.key.isNull()) return {};
  }
  return "--key " + files.key + ": no unencrypted PEM private key in it (remove a passphrase with openssl pkey)";
}

}  // namespace

std::string tlsFilesError(const TlsFiles& files) {
  LoadedTls loaded;
  return loadTls(files, loaded);
}

NetSerialPort::NetSerialPort(velnor::NetAddress address, int connectTimeoutMs, TlsFiles tls, HostLookup lookup)
    : address_(std::move(address)), connectTimeoutMs_(connectTimeoutMs), tls_(std::move(tls)), lookup_(std::move(lookup)) {
  if (!lookup_) {
    lookup_ = [](const QString& host, QObject* context, std::function<void(const QHostInfo&)> done) {
      QHostInfo::lookupHost(host, context, std::move(done));
    };
  }
  connectTimer_.setSingleShot(true);
  QObject::connect(&connectTimer_, &QTimer::timeout, &socket_, [this] {
    if (state_ != State::Connecting) return;
    const std::string seconds = std::to_string((connectTimeoutMs_ + 999) / 1000);
    if (resolving_) {
      fail(ETIMEDOUT, "the name \"" + address_.host + "\" was not resolved within " + seconds +
                          " s: the name server is slow or cannot be reached; try again, or give the server's IP address");
      return;
    }
    if (address_.tls && socket_.state() == QAbstractSocket::ConnectedState) {
      const std::string hp = velnor::hostPort(address_);
      fail(ETIMEDOUT, "the server at " + hp + " accepted the connection but made no TLS handshake within " + seconds +
                          " s; switch TLS on in the server (ser2net: ssl(key=FILE,cert=FILE)), or use " +
                          (address_.scheme == velnor::NetAddress::Scheme::Rfc2217 ? "rfc2217://" : "tcp://") + hp +
                          " (unencrypted)");
      return;
    }
    fail(ETIMEDOUT, "no answer from the server within " + seconds + " s");
  });
  agreementTimer_.setSingleShot(true);
  QObject::connect(&agreementTimer_, &QTimer::timeout, &socket_, [this] {
    if (state_ != State::Agreeing) return;
    fail(EPROTO, withTls(velnor::noAgreementText(protocol_->heardTelnet(), protocol_->heardAnything(),
                                                 velnor::hostPort(address_), (kAgreementTimeoutMs + 999) / 1000)));
  });
  offerTimer_.setSingleShot(true);
  QObject::connect(&offerTimer_, &QTimer::timeout, &socket_, [this] {
    if (state_ != State::Agreeing) return;
    protocol_->offer();
    if (protocol_->ready()) becomeReady();
  });
  // Over TLS the connection stands once the handshake is done and the certificate verified.
  QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] {
    if (!address_.tls) onConnected();
  });
  QObject::connect(&socket_, &QSslSocket::encrypted, &socket_, [this] { onConnected(); });
  // Not ignored: the handshake fails after this, and its failure carries this reason.
  QObject::connect(&socket_, &QSslSocket::sslErrors, &socket_,
                   [this](const QList<QSslError>& errors) { tlsRefusal_ = refusalText(errors); });
  QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { onReadyRead(); });
  QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, [this](QAbstractSocket::SocketError e) {
    if (state_ == State::Closed) return;
    if (!tlsRefusal_.empty()) {
      fail(EACCES, tlsRefusal_);
      return;
    }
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
      case QAbstractSocket::SslHandshakeFailedError:
      case QAbstractSocket::SslInternalError:
      case QAbstractSocket::SslInvalidUserDataError:
        fail(EPROTO, handshakeText());
        break;
      default:
        fail(EIO, socket_.errorString().toStdString());
        break;
    }
  });
  // A close without an error report (an orderly shutdown the socket saw first as end of data).
  QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] {
    if (state_ == State::Closed) return;
    if (!tlsRefusal_.empty()) {
      fail(EACCES, tlsRefusal_);
    } else {
      fail(ECONNRESET, closedText());
    }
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
  failedOpening_ = false;
  tlsRefusal_.clear();
  auto mode = address_.scheme == velnor::NetAddress::Scheme::Rfc2217 ? velnor::ComPortProtocol::Mode::Rfc2217
                                                                      : velnor::ComPortProtocol::Mode::Raw;
  protocol_ = std::make_unique<velnor::ComPortProtocol>(mode, [this](const uint8_t* d, size_t n) { toNetwork(d, n); });
  protocol_->setBaudRate(baud_);
  protocol_->setStopBits(stopBits_);
  state_ = State::Connecting;
  connectTimer_.start(connectTimeoutMs_);
  // Small frames one at a time: each should leave at once.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  if (address_.tls) {
    if (std::string why = configureTls(); !why.empty()) {
      // Reported from the event loop, as every failure to connect is.
      QMetaObject::invokeMethod(&socket_, [this, why] {
        if (state_ != State::Closed) fail(EACCES, why);
      }, Qt::QueuedConnection);
      return true;
    }
  }
  const QString host = QString::fromStdString(address_.host);
  if (!QHostAddress(host).isNull()) {
    connectSocket();
    return true;
  }
  // A name is looked up first, on its own: a slow name server is then told apart from a server
  // that does not answer.
  resolving_ = true;
  const uint64_t attempt = ++attempt_;
  lookup_(host, &socket_, [this, attempt](const QHostInfo& info) {
    if (attempt == attempt_ && resolving_) onLookedUp(info);
  });
  return true;
}

void NetSerialPort::onLookedUp(const QHostInfo& info) {
  resolving_ = false;
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
    fail(EHOSTUNREACH, "the name \"" + address_.host + "\" does not resolve");
    return;
  }
  // The socket looks the name up again, answered from the resolver's cache, and tries each
  // address found in turn.
  connectSocket();
}

void NetSerialPort::connectSocket() {
  const QString host = QString::fromStdString(address_.host);
  const auto port = static_cast<quint16>(address_.port);
  if (!address_.tls) {
    socket_.connectToHost(host, port);
  } else {
    // The certificate must name HOST as the user wrote it (a name or an address).
    socket_.connectToHostEncrypted(host, port, host);
  }
}

std::string NetSerialPort::configureTls() {
  if (!QSslSocket::supportsSsl()) {
    return "TLS is not available: Qt found no TLS backend (it needs OpenSSL 3, Debian package libssl3)";
  }
  LoadedTls loaded;
  if (std::string why = loadTls(tls_, loaded); !why.empty()) return why;
  QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
  conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
  conf.setProtocol(QSsl::TlsV1_2OrLater);
  // A CA file given replaces the system's CAs: a site's own CA vouches for its servers only.
  if (!loaded.cas.isEmpty()) conf.setCaCertificates(loaded.cas);
  if (!loaded.chain.isEmpty()) {
    conf.setLocalCertificateChain(loaded.chain);
    conf.setPrivateKey(loaded.key);
  }
  socket_.setSslConfiguration(conf);
  return {};
}

std::string NetSerialPort::refusalText(const QList<QSslError>& errors) const {
  const std::string hp = velnor::hostPort(address_);
  std::vector<std::string> reasons;
  std::set<QSslError::SslError> seen;
  for (const QSslError& e : errors) {
    if (!seen.insert(e.error()).second) continue;
    const QSslCertificate cert = e.certificate().isNull() ? socket_.peerCertificate() : e.certificate();
    const auto date = [&](const QDateTime& d) { return text(d.toUTC().toString("yyyy-MM-dd HH:mm 'UTC'")); };
    switch (e.error()) {
      case QSslError::HostNameMismatch: {
        std::vector<std::string> names;
        const auto alt = cert.subjectAlternativeNames();
        for (auto it = alt.cbegin(); it != alt.cend(); ++it) names.push_back(inQuotes(text(it.value())));
        if (names.empty()) {
          for (const QString& cn : cert.subjectInfo(QSslCertificate::CommonName)) names.push_back(inQuotes(text(cn)));
        }
        reasons.push_back("it is made out to " + (names.empty() ? std::string("no name") : joined(names, ", ")) +
                          ", not to " + inQuotes(address_.host) + "; connect by a name it holds, or have the server's"
                          " certificate made for " + inQuotes(address_.host));
        break;
      }
      case QSslError::CertificateExpired:
        reasons.push_back("it expired on " + date(cert.expiryDate()) +
                          "; the server needs a new certificate (or this computer's clock is wrong)");
        break;
      case QSslError::CertificateNotYetValid:
        reasons.push_back("it is valid only from " + date(cert.effectiveDate()) +
                          " on; check this computer's clock and the server's certificate");
        break;
      case QSslError::UnableToGetLocalIssuerCertificate:
      case QSslError::UnableToGetIssuerCertificate:
      case QSslError::UnableToVerifyFirstCertificate:
      case QSslError::SelfSignedCertificate:
      case QSslError::SelfSignedCertificateInChain:
      case QSslError::CertificateUntrusted:
      case QSslError::CertificateRejected: {
        const QSslCertificate leaf = socket_.peerCertificate().isNull() ? cert : socket_.peerCertificate();
        std::string issuer = text(leaf.issuerDisplayName());
        if (issuer.empty()) issuer = "an unnamed issuer";
        reasons.push_back("it is issued by " + inQuotes(issuer) + ", which is not a trusted CA " +
                          (tls_.ca.empty() ? std::string("on this computer") : "in --ca " + tls_.ca) +
                          "; if that CA is your site's, give its certificate with --ca FILE");
        break;
      }
      default:
        reasons.push_back(text(e.errorString()));
        break;
    }
  }
  if (reasons.empty()) reasons.push_back("it could not be verified");
  return "refused the server at " + hp + ": its TLS certificate cannot be trusted: " + joined(reasons, "; and ");
}

std::string NetSerialPort::handshakeText() const {
  const std::string hp = velnor::hostPort(address_);
  const std::string said = text(socket_.errorString());
  const bool rfc2217 = address_.scheme == velnor::NetAddress::Scheme::Rfc2217;
  // What a plain server sends (telnet negotiation, or nothing a TLS record can be) breaks the
  // handshake at its first record.
  if (said.find("wrong version number") != std::string::npos || said.find("packet length too long") != std::string::npos ||
      said.find("record layer failure") != std::string::npos) {
    return "the server at " + hp + " does not speak TLS; switch TLS on in the server (ser2net: ssl(key=FILE,cert=FILE)),"
           " or use " + (rfc2217 ? "rfc2217://" : "tcp://") + hp + " (unencrypted)";
  }
  return "the TLS handshake with the server at " + hp + " failed (" + said + ")" + clientCertificateHint();
}

std::string NetSerialPort::clientCertificateHint() const {
  return tls_.cert.empty() ? "; if it asks for a client certificate, give one with --cert FILE --key FILE"
                           : "; it may not accept the client certificate " + tls_.cert;
}

std::string NetSerialPort::withTls(std::string message) const {
  if (!address_.tls) return message;
  for (const char* form : {"tcp://", "rfc2217://"}) {
    const std::string plain = form, secure = plain.substr(0, plain.size() - 3) + "+tls://";
    for (size_t at = message.find(plain); at != std::string::npos; at = message.find(plain, at + secure.size())) {
      if (at > 0 && message[at - 1] == '+') continue;
      message.replace(at, plain.size(), secure);
    }
  }
  return message;
}

void NetSerialPort::close() {
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  resolving_ = false;
  ++attempt_;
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
  heardServer_ = false;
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
#ifdef TCP_QUICKACK
    // Acknowledge the server's bytes at once (see onReadyRead()).
    const int one = 1;
    setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#endif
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
#ifdef TCP_QUICKACK
  // A server without nodelay holds a camera's byte-by-byte reply back until its first byte is
  // acknowledged, and the system delays that acknowledgement (40 ms) hoping to carry it on the
  // next command: an EEPROM 1 dump took 11 times as long, and 1.02 times with this (no change
  // with nodelay). The system drops quick acknowledgement again on its own: re-arm it.
  if (const int one = 1, fd = static_cast<int>(socket_.socketDescriptor()); fd >= 0) {
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
  }
#endif
  if (!bytes.isEmpty()) heardServer_ = true;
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
    if (serverText_.empty()) {
      fail(EPROTO, withTls(velnor::serverMismatchText(server, velnor::hostPort(address_))), true);
    }
    return;
  }
  if (!protocol_->lineMismatch().empty()) {
    fail(EPROTO, "the server at " + velnor::hostPort(address_) + " " + protocol_->lineMismatch());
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
  if (said.empty()) {
    // Over TLS 1.3 a server that turns the client's certificate (or its lack) away does so only
    // after the handshake, by closing before its first word.
    if (address_.tls && !heardServer_) return "the server closed the TLS connection before it said anything" +
                                               clientCertificateHint();
    return "the server closed the connection";
  }
  return "the server closed the connection, saying \"" + said + "\"";
}

void NetSerialPort::fail(int code, const std::string& why, bool opening) {
  if (lineErrorRaised_) return;
  lineErrorRaised_ = true;
  failedOpening_ = opening || state_ == State::Connecting || state_ == State::Agreeing;
  errorCode_ = code;
  errorString_ = why;
  // Let go of the connection before telling anyone; the reply bytes already here are dropped
  // with it, as a vanished adapter takes its queue with it.
  close();
  if (onLineError) onLineError();
}

}  // namespace velnor::qt
