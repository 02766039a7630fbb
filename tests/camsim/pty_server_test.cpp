#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "camsim/camera.h"
#include "camsim/pty_server.h"

namespace {

using Bytes = std::vector<uint8_t>;
const Bytes kLineRead = {0x89, 0x11, 0x00, 0x00, 0x00, 0x00, 0x66};

// The tool's end of the line: the slave device opened with plain termios.
class ToolEnd {
 public:
  ToolEnd(const std::string& path, speed_t speed, bool twoStop = false) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return;
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (twoStop) t.c_cflag |= CSTOPB;
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~ToolEnd() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

#ifdef __linux__
  // Sets the rate as a plain number through the kernel's termios2, as some serial libraries do.
  bool setNumericRate(unsigned baud) {
    struct {
      tcflag_t iflag, oflag, cflag, lflag;
      cc_t line;
      cc_t cc[19];
      speed_t ispeed, ospeed;
    } k{};
    unsigned long get = _IOR('T', 0x2A, decltype(k)), set = _IOW('T', 0x2B, decltype(k));
    if (ioctl(fd_, get, &k) != 0) return false;
    k.cflag = (k.cflag & ~static_cast<tcflag_t>(CBAUD)) | 0x1000;  // the "other" speed code
    k.ispeed = k.ospeed = baud;
    return ioctl(fd_, set, &k) == 0;
  }
#endif

  // Writes the bytes and collects what comes back until `want` bytes or the time is up; *reads
  // counts the reads that brought bytes.
  Bytes exchange(const Bytes& out, size_t want, int timeoutMs, size_t* reads = nullptr) {
    if (::write(fd_, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return {};
    Bytes in;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (in.size() < want) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      uint8_t b[64];
      ssize_t n = ::read(fd_, b, sizeof b);
      if (n > 0) in.insert(in.end(), b, b + n);
      if (n > 0 && reads) ++*reads;
    }
    return in;
  }

 private:
  int fd_ = -1;
};

struct Served {
  camsim::Camera cam;
  camsim::PtyServer server{cam};
  explicit Served(int baud = 38400) : cam(baud) {
    std::string err;
    EXPECT_TRUE(server.open(&err)) << err;
    server.start();
  }
};

}  // namespace

TEST(PtyServer, AnswersTheLineReadOnlyAtTheCamerasRate) {
  Served s;
  {
    ToolEnd tool(s.server.slavePath(), B9600);
    ASSERT_TRUE(tool.ok());
    EXPECT_TRUE(tool.exchange(kLineRead, 7, 200).empty());
  }
  // The tool closed and opened the device again, as "Cancel" does: the line is still served.
  ToolEnd tool(s.server.slavePath(), B38400, true);
  ASSERT_TRUE(tool.ok());
  EXPECT_EQ(tool.exchange(kLineRead, 7, 2000), (Bytes{0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A}));
  size_t heard = 0;
  s.server.withCamera([&](camsim::Camera& c) { heard = c.commands.size(); });
  EXPECT_EQ(heard, 1u);  // the command at the wrong rate never reached the camera
}

TEST(PtyServer, SplitAndStrayRepliesArriveWhole) {
  Served s;
  ToolEnd tool(s.server.slavePath(), B38400);
  ASSERT_TRUE(tool.ok());
  s.server.withCamera([](camsim::Camera& c) {
    c.inject(camsim::Fault::SplitReply);
    c.inject(camsim::Fault::StrayBefore);
  });
  EXPECT_EQ(tool.exchange(kLineRead, 7, 2000), (Bytes{0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A}));
  EXPECT_EQ(tool.exchange(kLineRead, 9, 2000), (Bytes{0x0A, 0x0D, 0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A}));
}

TEST(PtyServer, WireTimeHoldsTheReplyForTheBytesOnTheLine) {
  camsim::Camera cam(9600);
  camsim::PtyServer server(cam);
  server.wireTime = true;
  std::string err;
  ASSERT_TRUE(server.open(&err)) << err;
  server.start();
  ToolEnd tool(server.slavePath(), B9600);
  ASSERT_TRUE(tool.ok());
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(tool.exchange(kLineRead, 7, 2000).size(), 7u);
  // 14 bytes of 10 bits at 9,600 baud.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::microseconds(14 * 10 * 1000000 / 9600));
}

#ifdef __linux__
TEST(PtyServer, HearsARateSetAsAPlainNumber) {
  Served s(19200);
  ToolEnd tool(s.server.slavePath(), B9600);
  ASSERT_TRUE(tool.ok());
  ASSERT_TRUE(tool.setNumericRate(19200));
  EXPECT_EQ(tool.exchange(kLineRead, 7, 2000), (Bytes{0x89, 0x11, 0x01, 0xCA, 0x00, 0x00, 0x9B}));
}
#endif

TEST(PtyServer, PacedBytesLeaveOneAtATimeInOrder) {
  // At 9,600 baud a byte takes over a millisecond on the wire: a reader that is awake sees them
  // apart, where a reply written whole comes in one read.
  camsim::Camera cam(9600);
  camsim::PtyServer server(cam);
  server.wireTime = true;
  server.paceBytes = true;
  std::string err;
  ASSERT_TRUE(server.open(&err)) << err;
  server.start();
  ToolEnd tool(server.slavePath(), B9600);
  ASSERT_TRUE(tool.ok());
  size_t reads = 0;
  EXPECT_EQ(tool.exchange(kLineRead, 7, 2000, &reads), (Bytes{0x89, 0x11, 0x00, 0xCA, 0x00, 0x00, 0x9C}));
  EXPECT_GT(reads, 1u);
}
