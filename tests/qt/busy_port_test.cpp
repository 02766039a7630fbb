// A port another program holds: the tool's box says "busy" with the reason, and the other
// program keeps its line as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "support/rig.h"

namespace {

// The other program: a child process that opens the line, sets it up its own way, locks it as
// the holder chooses, and echoes what arrives until it is told to stop.
struct OtherProgram {
  pid_t pid = -1;
  int ready[2] = {-1, -1};
  std::string lockFile;

  bool start(const std::string& slave, bool exclusive, const std::string& lock) {
    if (::pipe(ready) != 0) return false;
    lockFile = lock;
    pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0) ::_exit(1);
      termios t{};
      ::tcgetattr(fd, &t);
      ::cfmakeraw(&t);
      ::cfsetispeed(&t, B1200);
      ::cfsetospeed(&t, B1200);
      ::tcsetattr(fd, TCSANOW, &t);
      if (exclusive && ::ioctl(fd, TIOCEXCL) != 0) ::_exit(2);
      if (!lock.empty()) {
        // The usual lock file of serial programs: the holder's process number, ten columns.
        char text[16];
        std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
        int lf = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (lf < 0 || ::write(lf, text, std::strlen(text)) < 0) ::_exit(3);
        ::close(lf);
      }
      char ok = 'R';
      if (::write(ready[1], &ok, 1) != 1) ::_exit(4);
      char b[64];
      for (;;) {
        ssize_t n = ::read(fd, b, sizeof b);
        if (n <= 0) ::_exit(0);
        if (::write(fd, b, static_cast<size_t>(n)) != n) ::_exit(5);
      }
    }
    char c = 0;
    pollfd p{ready[0], POLLIN, 0};
    return ::poll(&p, 1, 3000) == 1 && ::read(ready[0], &c, 1) == 1 && c == 'R';
  }
  ~OtherProgram() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    for (int fd : ready) {
      if (fd >= 0) ::close(fd);
    }
    if (!lockFile.empty()) ::unlink(lockFile.c_str());
  }
};

struct Line {
  int master = -1;
  std::string slave;
  Line() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~Line() {
    if (master >= 0) ::close(master);
  }
  speed_t speed() const {
    termios t{};
    ::tcgetattr(master, &t);
    return cfgetospeed(&t);
  }
  // The far end writes, the other program echoes: its session still works.
  bool echoes(const std::string& text) {
    if (::write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    std::string got;
    pollfd p{master, POLLIN, 0};
    while (got.size() < text.size() && ::poll(&p, 1, 2000) > 0) {
      char b[64];
      ssize_t n = ::read(master, b, sizeof b);
      if (n <= 0) break;
      got.append(b, static_cast<size_t>(n));
    }
    return got == text;
  }
};

// The lock file name serial programs use for a device: LCK.. and the name under /dev.
std::string lockFileFor(const std::string& slave) {
  std::string name = slave.substr(std::strlen("/dev/"));
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "/var/lock/LCK.." + name;
}

TEST(BusyPort, AHeldPortIsReportedBusyAndTheHoldersLineIsLeftAlone) {
  struct Case {
    const char* how;
    bool exclusive;
    bool lockFile;
  };
  for (const Case& c : {Case{"exclusive mode", true, false}, Case{"lock file", false, true}}) {
    SCOPED_TRACE(c.how);
    Line line;
    ASSERT_FALSE(line.slave.empty());
    // A lock file left for this device name by a program that ended before (the names of
    // pseudo-terminals come round again) is stale: this line is new.
    if (c.lockFile) ::unlink(lockFileFor(line.slave).c_str());
    OtherProgram other;
    ASSERT_TRUE(other.start(line.slave, c.exclusive, c.lockFile ? lockFileFor(line.slave) : ""));
    ASSERT_EQ(line.speed(), B1200);

    velnor::qt::QtScheduler scheduler;
    velnor::qt::QtPump pump(scheduler);
    testing_rig::RecordingDialogs dialogs;
    tk::Screen screen;
    velnor::qt::QtSerialPort port(line.slave);
    velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::User);
    mw.FormCreate(0);
    mw.form.show();
    ASSERT_TRUE(pump.waitFor(3000, [&] { return !dialogs.shown.empty(); }));
    pump.waitFor(100, [] { return false; });
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "オープンエラー ErrorCode = 16");
    EXPECT_EQ(dialogs.shown[0].detail, line.slave + ": Device or resource busy");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(line.speed(), B1200) << "the holder's line settings were changed";
    EXPECT_TRUE(line.echoes("still mine"));
  }
}

TEST(BusyPort, TheToolsOwnEarlierSessionDoesNotCountAsAnotherHolder) {
  Line line;
  ASSERT_FALSE(line.slave.empty());
  // Something keeps the line up between the tool's opens, as a camera simulator does.
  int keep = ::open(line.slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(keep, 0);
  velnor::qt::QtSerialPort port(line.slave);
  ASSERT_TRUE(port.open()) << port.errorString();
  port.close();
  EXPECT_TRUE(port.open()) << port.errorString();
  port.close();
  ::close(keep);
}

}  // namespace
