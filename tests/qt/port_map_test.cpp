/*
 * Checks how serial device paths become Com ports. orderSerialDevices keeps only /dev/ttyUSB,
 * /dev/ttyACM and /dev/ttyS names with a numeric suffix, and sorts USB adapters first, then ACM,
 * then built-in ports, each by number. comDevice picks the Nth device in that order for ComN. An
 * override replaces only its own port. When there are too few devices, ComN falls back to
 * /dev/ttyS(N-1).
 */
#include <gtest/gtest.h>

#include "qt/port_map.h"

using velnor::qt::comDevice;
using velnor::qt::orderSerialDevices;

TEST(PortMap, OrdersAdaptersNaturallyBeforeBuiltInPorts) {
  // tty1, pts/3 and ttyUSBx are dropped. ttyS10 sorts after ttyS2 because numbers compare as
  // values, not as text.
  std::vector<std::string> found = {"/dev/ttyS1",    "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS0",  "/dev/ttyUSB1",
                                    "/dev/ttyUSB0",  "/dev/tty1",     "/dev/ttyS10", "/dev/ttyS2",  "/dev/ttyUSBx",
                                    "/dev/pts/3",    "/dev/ttyACM1"};
  EXPECT_EQ(orderSerialDevices(found),
            (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyACM1",
                                      "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS10"}));
}

TEST(PortMap, ComNTakesTheNthDeviceThenFallsBackToTtyS) {
  struct Case {
    std::vector<std::string> devices;
    std::map<int, std::string> overrides;
    std::array<const char*, 4> expected;  // Com1..Com4
  };
  const std::vector<std::string> fourS = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  // The fourth entry of each case lists the expected device for Com1 through Com4.
  const Case cases[] = {
      // A plain PC: Com1..Com4 are the built-in ports.
      {fourS, {}, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}},
      // One USB adapter comes first and pushes the built-in ports down.
      {{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyUSB0"},
       {},
       {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2"}},
      {{"/dev/ttyACM0", "/dev/ttyUSB3"}, {}, {"/dev/ttyUSB3", "/dev/ttyACM0", "/dev/ttyS2", "/dev/ttyS3"}},
      // Nothing found at all.
      {{}, {}, {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"}},
      // An override replaces its port only; the others keep their places.
      {{"/dev/ttyUSB0", "/dev/ttyS0"},
       {{1, "/dev/pts/7"}, {4, "/dev/ttyUSB9"}},
       {"/dev/pts/7", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyUSB9"}},
  };
  for (const Case& c : cases) {
    for (int n = 1; n <= 4; ++n) {
      // Com n reads expected[n - 1], so Com1 maps to index 0.
      EXPECT_EQ(comDevice(n, c.devices, c.overrides), c.expected[static_cast<size_t>(n - 1)])
          << "Com" << n << " with " << c.devices.size() << " devices";
    }
  }
}
