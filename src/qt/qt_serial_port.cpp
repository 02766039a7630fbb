#include "qt/qt_serial_port.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velnor::qt {
namespace {

// Errors that mean the line is gone or broken while the port is open (an unplugged adapter
// raises them over and over).
bool isLineError(QSerialPort::SerialPortError e) {
  switch (e) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::UnknownError:
      return true;
    default:
      return false;
  }
}

QSerialPort::StopBits qtStopBits(int bits) { return bits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop; }

}  // namespace

QtSerialPort::QtSerialPort(std::string device) : device_(std::move(device)) {
  port_.setPortName(QString::fromStdString(device_));
  QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { deliver(); });
  QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                   [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialPort::~QtSerialPort() {
  onReceive = nullptr;
  onLineError = nullptr;
  QObject::disconnect(&port_, nullptr, nullptr, nullptr);
  if (port_.isOpen()) port_.close();
}

void QtSerialPort::setBaudRate(int baud) {
  baud_ = baud;
  if (port_.isOpen()) port_.setBaudRate(baud);
}

void QtSerialPort::setStopBits(int bits) {
  stopBits_ = bits == 2 ? 2 : 1;
  if (port_.isOpen()) port_.setStopBits(qtStopBits(stopBits_));
}

void QtSerialPort::recordError() {
  errorCode_ = static_cast<int>(port_.error());
  errorString_ = port_.errorString().toStdString();
}

void QtSerialPort::explainOpenFailure() {
  // A port another program holds is refused on its lock file, with a message about locking
  // (or none at all) rather than the system's reason: say it is busy.
  bool lockRefused = port_.error() == QSerialPort::PermissionError && port_.errorString().contains("lock");
  if (!lockRefused && port_.error() != QSerialPort::NoError && port_.error() != QSerialPort::UnknownError) return;
  struct stat st;
  if (::stat(device_.c_str(), &st) != 0) {
    errorCode_ = QSerialPort::DeviceNotFoundError;
    errorString_ = std::strerror(errno);
  } else {
    errorCode_ = QSerialPort::PermissionError;
    errorString_ = std::strerror(EBUSY);
  }
}

bool QtSerialPort::open() {
  if (port_.isOpen()) return true;
  port_.clearError();
  // The handshake is asked for after the open, so that a line that cannot do it (a
  // pseudo-terminal) still opens.
  port_.setFlowControl(QSerialPort::NoFlowControl);
  port_.setBaudRate(baud_);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(qtStopBits(stopBits_));
  if (!port_.open(QIODevice::ReadWrite)) {
    recordError();
    explainOpenFailure();
    return false;
  }
  configuring_ = true;
  port_.setFlowControl(QSerialPort::HardwareControl);
  port_.setDataTerminalReady(true);
  configuring_ = false;
  port_.clearError();
  lineErrorRaised_ = false;
  errorCode_ = 0;
  errorString_.clear();
  return true;
}

void QtSerialPort::close() {
  if (port_.isOpen()) port_.close();
}

bool QtSerialPort::write(const uint8_t* data, size_t n) {
  if (!port_.isOpen() || lineErrorRaised_) return false;
  qint64 w = port_.write(reinterpret_cast<const char*>(data), static_cast<qint64>(n));
  if (w != static_cast<qint64>(n)) {
    if (errorString_.empty()) recordError();
    return false;
  }
  return true;
}

size_t QtSerialPort::read(uint8_t* data, size_t max) {
  if (!port_.isOpen()) return 0;
  qint64 r = port_.read(reinterpret_cast<char*>(data), static_cast<qint64>(max));
  return r > 0 ? static_cast<size_t>(r) : 0;
}

size_t QtSerialPort::bytesAvailable() const {
  if (!port_.isOpen()) return 0;
  qint64 n = port_.bytesAvailable();
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void QtSerialPort::deliver() {
  redeliverPending_ = false;
  if (onReceive) onReceive();
  // Bytes that came in while the receiver ran (a message box's event loop, say) raise no new
  // readyRead until more bytes come: hand them over on the next turn of the loop.
  if (port_.isOpen() && port_.bytesAvailable() > 0 && !redeliverPending_) {
    redeliverPending_ = true;
    QMetaObject::invokeMethod(&port_, [this] {
      if (redeliverPending_) deliver();
    }, Qt::QueuedConnection);
  }
}

void QtSerialPort::onError(QSerialPort::SerialPortError e) {
  if (configuring_ || !port_.isOpen() || !isLineError(e)) return;
  if (lineErrorRaised_) return;
  lineErrorRaised_ = true;
  recordError();
  // Close before telling anyone: a vanished device keeps the descriptor readable and would
  // flood us with the same error.
  port_.close();
  if (onLineError) onLineError();
}

}  // namespace velnor::qt
