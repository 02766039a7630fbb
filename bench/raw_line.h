// The raw side of the benchmarks: a pseudo-terminal opened as the least a program could do,
// raw 8N1 at 38,400 baud, blocking reads of at least one byte.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

// Returns the descriptor, or -1 with errno set.
inline int openRawLine(const std::string& device) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B38400);
  cfsetospeed(&tio, B38400);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}
