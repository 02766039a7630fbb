// The Qt serial port on a real pseudo-terminal and on a device that does not exist.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>

#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "support/rig.h"

namespace {

// The tool's end of a pseudo-terminal is the slave; the test plays the line's far end.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~Pty() { hangUp(); }
  void hangUp() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  std::string readSome(int timeoutMs) {
    pollfd p{master, POLLIN, 0};
    std::string out;
    while (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
      char b[64];
      ssize_t n = ::read(master, b, sizeof b);
      if (n <= 0) break;
      out.append(b, static_cast<size_t>(n));
      timeoutMs = 20;
    }
    return out;
  }
};

TEST(QtSerialPort, WorksOnAPseudoTerminalAndReportsAHangUpOnce) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump(scheduler);
  velnor::qt::QtSerialPort port(pty.slave);
  std::string received;
  int lineErrors = 0;
  // A receiver that leaves bytes waiting (as one that opened a message box would) gets them
  // handed over again without new bytes having to arrive.
  port.onReceive = [&] {
    uint8_t b[2];
    size_t n = port.read(b, sizeof b);
    received.append(reinterpret_cast<char*>(b), n);
  };
  port.onLineError = [&] { ++lineErrors; };

  port.setBaudRate(19200);
  port.setStopBits(2);
  // A pseudo-terminal has no modem lines: the handshake requests fail, the open does not.
  ASSERT_TRUE(port.open()) << port.errorString();
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.errorString(), "");

  const uint8_t frame[7] = {0x89, 0x11, 0, 0, 0, 0, 0x66};
  ASSERT_TRUE(port.write(frame, 7));
  pump.waitFor(200, [] { return false; });
  EXPECT_EQ(pty.readSome(500), std::string(reinterpret_cast<const char*>(frame), 7));

  ASSERT_EQ(::write(pty.master, "\xC9\x11\x02", 3), 3);
  pump.waitFor(2000, [&] { return received.size() == 3; });
  EXPECT_EQ(received, "\xC9\x11\x02");

  // The far end goes away, like an unplugged adapter: one report, the port closed, no flood.
  pty.hangUp();
  pump.waitFor(2000, [&] { return lineErrors > 0; });
  pump.waitFor(300, [] { return false; });
  EXPECT_EQ(lineErrors, 1);
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.errorString().empty());
}

TEST(QtSerialPort, ASecondOpenOfABusyDeviceFailsWithAReason) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  velnor::qt::QtSerialPort first(pty.slave), second(pty.slave);
  ASSERT_TRUE(first.open()) << first.errorString();
  EXPECT_FALSE(second.open());
  EXPECT_EQ(second.errorString(), "Device or resource busy");
  EXPECT_NE(second.errorCode(), 0);
}

TEST(QtSerialPort, AMissingDeviceFailsToOpenWithTheSystemsReason) {
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump(scheduler);
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  velnor::qt::QtSerialPort port("/dev/velnor-no-such-device");
  velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::User);
  mw.FormCreate(0);
  mw.form.show();
  ASSERT_TRUE(pump.waitFor(3000, [&] { return !dialogs.shown.empty(); }));
  EXPECT_EQ(dialogs.shown[0].caption, "VELNOR");
  EXPECT_EQ(dialogs.shown[0].text, "オープンエラー ErrorCode = 2");
  EXPECT_NE(dialogs.shown[0].detail.find("No such file or directory"), std::string::npos) << dialogs.shown[0].detail;
  EXPECT_NE(dialogs.shown[0].detail.find("/dev/velnor-no-such-device"), std::string::npos);
  EXPECT_FALSE(port.isOpen());
}

}  // namespace
