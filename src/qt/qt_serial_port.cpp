#include "qt/qt_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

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

// Another program holds the line in exclusive mode. The kernel refuses such a line to everyone
// but a privileged user; the tool run as root would otherwise open it and set its own line
// settings under the other program. Looking sets nothing on the line.
bool heldExclusivelyByOther(const std::string& device) {
#ifdef TIOCGEXCL
  if (::geteuid() != 0) return false;  // the kernel's own refusal says "busy" then
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int exclusive = 0;
  bool held = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
  ::close(fd);
  return held;
#else
  (void)device;
  return false;
#endif
}

// The process number in a serial program's lock file: text (ten columns, or a line of its own),
// or a binary int in the oldest programs. 0 when there is none.
long lockHolder(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return 0;
  char text[64] = {};
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  if (end != text && pid > 0) return pid;
  int binary = 0;
  if (n == sizeof binary) std::memcpy(&binary, text, sizeof binary);
  return binary > 0 ? binary : 0;
}

// Another program has locked the device the way serial programs do: a lock file named after
// the device that names a process still running. Qt's own locking takes such a file for stale
// and removes it, which would take the line from under that program.
bool lockedByOther(const std::string& device) {
  std::vector<std::string> names;
  auto add = [&](std::string path) {
    if (path.rfind("/dev/", 0) == 0) path.erase(0, 5);
    std::replace(path.begin(), path.end(), '/', '_');
    names.push_back("LCK.." + path);
  };
  add(device);
  char real[PATH_MAX];
  if (::realpath(device.c_str(), real) && device != real) add(real);
  for (const char* dir : {"/var/lock", "/run/lock"}) {
    for (const std::string& name : names) {
      long pid = lockHolder(std::string(dir) + "/" + name);
      if (pid <= 0 || pid == ::getpid()) continue;
      if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return true;
    }
  }
  return false;
}

// Why an open line failed, from the line itself: a hung-up line reads as end of file, and the
// error Qt then reports carries whatever an earlier call left behind (a pseudo-terminal's refusal
// of a modem-line request, say). Empty when the line shows nothing wrong.
std::string lineFailureReason(int fd, const std::string& device) {
  struct stat st;
  if (::stat(device.c_str(), &st) != 0) return std::strerror(errno);  // the device is gone
  pollfd p{fd, POLLIN, 0};
  if (fd >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) return std::strerror(EIO);
  return {};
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

namespace {
// The system's error number behind what QSerialPort reports, as the error boxes give it: the one
// whose text QSerialPort passed on, else the nearest for its kind of error.
int systemError(QSerialPort::SerialPortError e, const std::string& text) {
  for (int n = 1; n < 200; ++n) {
    if (text == std::strerror(n)) return n;
  }
  switch (e) {
    case QSerialPort::DeviceNotFoundError: return ENOENT;
    case QSerialPort::PermissionError: return EACCES;
    case QSerialPort::OpenError: return EBUSY;
    case QSerialPort::NotOpenError: return EBADF;
    case QSerialPort::TimeoutError: return ETIMEDOUT;
    case QSerialPort::UnsupportedOperationError: return ENOTSUP;
    default: return EIO;
  }
}
}  // namespace

void QtSerialPort::recordError() {
  errorString_ = port_.errorString().toStdString();
  errorCode_ = systemError(port_.error(), errorString_);
}

void QtSerialPort::explainOpenFailure() {
  // A port another program holds is refused on its lock file, with a message about locking
  // (or none at all) rather than the system's reason: say it is busy.
  bool lockRefused = port_.error() == QSerialPort::PermissionError && port_.errorString().contains("lock");
  if (!lockRefused && port_.error() != QSerialPort::NoError && port_.error() != QSerialPort::UnknownError) return;
  struct stat st;
  if (::stat(device_.c_str(), &st) != 0) {
    errorCode_ = errno;
    errorString_ = std::strerror(errno);
  } else {
    errorCode_ = EBUSY;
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
  if (lockedByOther(device_) || heldExclusivelyByOther(device_)) {
    errorCode_ = EBUSY;
    errorString_ = std::strerror(EBUSY);
    return false;
  }
  if (!port_.open(QIODevice::ReadWrite)) {
    recordError();
    explainOpenFailure();
    return false;
  }
  // A pseudo-terminal, named as such or through a link, passes bytes at once whatever rate is
  // set: no line to time.
  std::error_code ec;
  const std::string real = std::filesystem::canonical(device_, ec).string();
  pseudoTerminal_ = (ec ? device_ : real).rfind("/dev/pts/", 0) == 0;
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
  std::string why = lineFailureReason(static_cast<int>(port_.handle()), device_);
  if (!why.empty()) errorString_ = why;
  // Close before telling anyone: a vanished device keeps the descriptor readable and would
  // flood us with the same error.
  port_.close();
  if (onLineError) onLineError();
}

}  // namespace velnor::qt
