/*
 * A serial port over a POSIX descriptor. open() sets a raw 8-bit line with hardware flow control
 * at the chosen speed and stop bits. pump() moves whatever the device has into an internal queue
 * and calls onReceive, and read() only drains that queue, so bytes appear only after a pump. In
 * Poll mode the descriptor is non-blocking and pump() waits in poll() for up to timeoutMs. In Read
 * mode read() blocks on the termios timer instead.
 */
#include "bench/posix_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bench {
namespace {
// Any rate other than 9600 or 19200 falls back to 38400, so 115200 gives B38400.
speed_t speedCode(int baud) {
  switch (baud) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    default:
      return B38400;
  }
}
}  // namespace

bool PosixPort::fail() {
  errno_ = errno;
  return false;
}

std::string PosixPort::errorString() const { return std::strerror(errno_); }

void PosixPort::setBaudRate(int baud) {
  baud_ = baud;
  if (isOpen()) applyLine();
}

void PosixPort::setStopBits(int bits) {
  stopBits_ = bits;
  if (isOpen()) applyLine();
}

bool PosixPort::applyLine() {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return fail();
  cfmakeraw(&t);  // 8 data bits, no parity
  t.c_cflag |= CLOCAL | CREAD | CRTSCTS;
  t.c_cc[VMIN] = 0;
  // VTIME counts tenths of a second, so in Read mode an idle read returns 0 after 2 s; VMIN 0 lets
  // it return as soon as any byte arrives.
  t.c_cc[VTIME] = wait_ == Wait::Read ? 20 : 0;
  if (stopBits_ == 2) {
    t.c_cflag |= CSTOPB;
  } else {
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  }
  cfsetispeed(&t, speedCode(baud_));
  cfsetospeed(&t, speedCode(baud_));
  return tcsetattr(fd_, TCSANOW, &t) == 0 || fail();
}

bool PosixPort::open() {
  if (isOpen()) return true;
  int flags = O_RDWR | O_NOCTTY | O_CLOEXEC | (wait_ == Wait::Poll ? O_NONBLOCK : 0);
  fd_ = ::open(device_.c_str(), flags);
  if (fd_ < 0) return fail();
  if (!applyLine()) {
    int e = errno_;
    close();
    errno_ = e;
    return false;
  }
  return true;
}

void PosixPort::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  rx_.clear();
}

bool PosixPort::write(const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd_, data, n);
    // A full non-blocking descriptor waits up to 100 ms for room, then retries; the loop also
    // finishes partial writes.
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return fail();
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

size_t PosixPort::read(uint8_t* data, size_t max) {
  size_t n = 0;
  while (n < max && !rx_.empty()) {
    data[n++] = rx_.front();
    rx_.pop_front();
  }
  return n;
}

size_t PosixPort::bytesAvailable() const { return rx_.size(); }

bool PosixPort::pump(int timeoutMs) {
  if (wait_ == Wait::Poll) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
  }
  uint8_t chunk[4096];
  ssize_t n = ::read(fd_, chunk, sizeof chunk);
  // In Poll mode, after poll() reported input, a 0 means end of file and is recorded as EIO.
  if (n == 0 && wait_ == Wait::Read) return false;  // the termios timer ran out
  if (n <= 0) {
    // An interrupted or empty non-blocking read reports the line still alive without touching the
    // queue.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    errno_ = n == 0 ? EIO : errno;
    if (onLineError) onLineError();
    return false;
  }
  rx_.insert(rx_.end(), chunk, chunk + n);
  if (onReceive) onReceive();
  return true;
}

}  // namespace bench
