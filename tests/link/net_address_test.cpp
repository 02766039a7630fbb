// Addresses of serial device servers as the user writes them in --port and in the chooser.
#include "link/net_address.h"

#include <gtest/gtest.h>

#include "automation/command_line.h"

using velnor::NetAddress;
using velnor::parseNetAddress;

TEST(NetAddress, GoodAddresses) {
  struct Row {
    const char* text;
    NetAddress::Scheme scheme;
    const char* host;
    int port;
    // Defaults to false so that only the three "+tls" rows need to set it; the "+tls" suffix sets
    // this flag and leaves the scheme as Rfc2217 or Tcp.
    bool tls = false;
  };
  // "fec0::1" lies just past the fe80::/10 link-local range, so it passes without an interface,
  // while "FEBF::9" is inside it and passes only because it names one; "cam01.0x10.example" is a
  // host name, not a hex IPv4 address like those refused below.
  const Row rows[] = {
      {"rfc2217://camera-3.site.example:4001", NetAddress::Scheme::Rfc2217, "camera-3.site.example", 4001},
      {"tcp://192.168.1.20:2000", NetAddress::Scheme::Tcp, "192.168.1.20", 2000},
      {"RFC2217://[fe80::1%eth0]:1", NetAddress::Scheme::Rfc2217, "fe80::1%eth0", 1},
      {"rfc2217://[FEBF::9%25enp3s0]:4001", NetAddress::Scheme::Rfc2217, "FEBF::9%enp3s0", 4001},
      {"tcp://[fec0::1]:4001", NetAddress::Scheme::Tcp, "fec0::1", 4001},
      {"tcp://[::ffff:10.0.0.1]:65535", NetAddress::Scheme::Tcp, "::ffff:10.0.0.1", 65535},
      {"rfc2217://localhost:00080", NetAddress::Scheme::Rfc2217, "localhost", 80},
      {"tcp://10.0.0.0:2000", NetAddress::Scheme::Tcp, "10.0.0.0", 2000},
      {"tcp://cam01.0x10.example:2000", NetAddress::Scheme::Tcp, "cam01.0x10.example", 2000},
      {"rfc2217+tls://camera-3.site.example:4001", NetAddress::Scheme::Rfc2217, "camera-3.site.example", 4001, true},
      {"TCP+TLS://[2001:db8::7]:4002", NetAddress::Scheme::Tcp, "2001:db8::7", 4002, true},
      {"tcp+tls://192.168.1.20:2000", NetAddress::Scheme::Tcp, "192.168.1.20", 2000, true},
  };
  // A good address must be recognised as a network address before it is parsed, or the command
  // line would treat it as a device path.
  for (const Row& r : rows) {
    EXPECT_TRUE(velnor::looksLikeNetAddress(r.text)) << r.text;
    auto p = parseNetAddress(r.text);
    // ASSERT ends this row's checks when parsing fails, printing the parser's reason.
    ASSERT_TRUE(p.address) << r.text << ": " << p.error;
    EXPECT_EQ(p.address->scheme, r.scheme) << r.text;
    EXPECT_EQ(p.address->host, r.host) << r.text;
    EXPECT_EQ(p.address->port, r.port) << r.text;
    EXPECT_EQ(p.address->tls, r.tls) << r.text;
    // The original text is kept as written, so "localhost:00080" keeps its zeros here even though
    // the port reads as 80.
    EXPECT_EQ(p.address->text, r.text);
    // The command line and the site file take every form the chooser takes.
    auto cl = velnor::automation::parseCommandLine({"--port", std::string("4=") + r.text});
    // The "4=" prefix only keys the ports map; the address after it must reach that entry
    // unchanged.
    ASSERT_TRUE(cl.commandLine) << r.text << ": " << cl.error;
    EXPECT_EQ(cl.commandLine->ports.at(4), r.text);
  }
}

// Each is refused before anything connects, with the reason in one line.
TEST(NetAddress, MalformedAddressesAreRefusedWithTheirReason) {
  // Holds the exact one-line message expected for each refused address.
  struct Row {
    const char* text;
    const char* error;
  };
  // The port checks give two different messages: "65536" is a number out of range, while "123456",
  // "-1" and "4001/x" are not read as port numbers at all. A missing port under "+tls" gives
  // advice in the "+tls" form.
  const Row rows[] = {
      {"rfc2217://camera", "no port in \"rfc2217://camera\": write rfc2217://HOST:PORT"},
      {"tcp://camera:", "no port in \"tcp://camera:\": write tcp://HOST:PORT"},
      {"rfc2217://[::1]", "no port in \"rfc2217://[::1]\": write rfc2217://HOST:PORT"},
      {"rfc2217://camera:0", "port 0 in \"rfc2217://camera:0\" is out of range (1 to 65535)"},
      {"tcp://camera:65536", "port 65536 in \"tcp://camera:65536\" is out of range (1 to 65535)"},
      {"tcp://camera:123456", "\"123456\" in \"tcp://camera:123456\" is no port number (1 to 65535)"},
      {"tcp://camera:-1", "\"-1\" in \"tcp://camera:-1\" is no port number (1 to 65535)"},
      {"telnet://camera:23",
       "unknown kind of address \"telnet://\" in \"telnet://camera:23\": write rfc2217://HOST:PORT or tcp://HOST:PORT "
       "(rfc2217+tls:// or tcp+tls:// for TLS)"},
      {"rfc2217+ssl://camera:4001",
       "unknown kind of address \"rfc2217+ssl://\" in \"rfc2217+ssl://camera:4001\": write rfc2217://HOST:PORT or "
       "tcp://HOST:PORT (rfc2217+tls:// or tcp+tls:// for TLS)"},
      {"tls://camera:4001",
       "unknown kind of address \"tls://\" in \"tls://camera:4001\": write rfc2217://HOST:PORT or tcp://HOST:PORT "
       "(rfc2217+tls:// or tcp+tls:// for TLS)"},
      {"rfc2217:camera:4001", "\"rfc2217:camera:4001\" is no network address: write rfc2217://HOST:PORT or "
       "tcp://HOST:PORT (rfc2217+tls:// or tcp+tls:// for TLS)"},
      {"tcp+tls:camera:4001", "\"tcp+tls:camera:4001\" is no network address: write rfc2217://HOST:PORT or "
       "tcp://HOST:PORT (rfc2217+tls:// or tcp+tls:// for TLS)"},
      {"rfc2217+tls://camera", "no port in \"rfc2217+tls://camera\": write rfc2217+tls://HOST:PORT"},
      {"tcp+tls://127.000.000.010:2000",
       "\"127.000.000.010\" in \"tcp+tls://127.000.000.010:2000\" is no plain IPv4 address (a leading zero reads as "
       "octal, 0x as hex): write four numbers from 0 to 255 without leading zeros, as in 192.168.1.10"},
      {"rfc2217://", "no host and no port in \"rfc2217://\": write rfc2217://HOST:PORT"},
      {"rfc2217://:4001", "no host in \"rfc2217://:4001\": write rfc2217://HOST:PORT"},
      {"rfc2217://::1:4001", "an IPv6 address goes in brackets: write rfc2217://[IPv6]:PORT, not \"rfc2217://::1:4001\""},
      {"rfc2217://[::1:4001", "unclosed '[' in \"rfc2217://[::1:4001\": write rfc2217://[IPv6]:PORT"},
      {"rfc2217://[zz]:4001", "\"zz\" in \"rfc2217://[zz]:4001\" is no IPv6 address"},
      // A link-local address names no interface by itself: the system could not say which to use.
      {"rfc2217://[fe80::1]:4001",
       "the link-local address \"fe80::1\" in \"rfc2217://[fe80::1]:4001\" needs the interface it is reached through: "
       "write [fe80::1%INTERFACE], as in [fe80::1%eth0]"},
      {"tcp://[fe80::1%]:4001",
       "\"\" in \"tcp://[fe80::1%]:4001\" is no interface name: write [ADDRESS%INTERFACE], as in [fe80::1%eth0]"},
      {"tcp://[fe80::1%eth/0]:4001",
       "\"eth/0\" in \"tcp://[fe80::1%eth/0]:4001\" is no interface name: write [ADDRESS%INTERFACE], as in "
       "[fe80::1%eth0]"},
      // The resolver would read these as 127.0.0.8, 127.0.0.1 and 127.0.0.1.
      {"tcp://127.000.000.010:2000",
       "\"127.000.000.010\" in \"tcp://127.000.000.010:2000\" is no plain IPv4 address (a leading zero reads as "
       "octal, 0x as hex): write four numbers from 0 to 255 without leading zeros, as in 192.168.1.10"},
      {"tcp://0x7f.0.0.1:2000",
       "\"0x7f.0.0.1\" in \"tcp://0x7f.0.0.1:2000\" is no plain IPv4 address (a leading zero reads as octal, 0x "
       "as hex): write four numbers from 0 to 255 without leading zeros, as in 192.168.1.10"},
      {"tcp://127.1:2000",
       "\"127.1\" in \"tcp://127.1:2000\" is no plain IPv4 address (a leading zero reads as octal, 0x as hex): "
       "write four numbers from 0 to 255 without leading zeros, as in 192.168.1.10"},
      {"tcp://10.0.0.256:2000",
       "\"10.0.0.256\" in \"tcp://10.0.0.256:2000\" is no plain IPv4 address (a leading zero reads as octal, 0x "
       "as hex): write four numbers from 0 to 255 without leading zeros, as in 192.168.1.10"},
      {"rfc2217://[::1]x:4001", "unexpected \"x:4001\" after the host in \"rfc2217://[::1]x:4001\""},
      {"tcp://cam era:4001", "\"cam era\" in \"tcp://cam era:4001\" is no host name or address"},
      {"tcp://user@camera:4001", "\"user@camera\" in \"tcp://user@camera:4001\" is no host name or address"},
      {"tcp://camera:4001/x", "\"4001/x\" in \"tcp://camera:4001/x\" is no port number (1 to 65535)"},
      {"tcp://camera..site:4001", "\"camera..site\" in \"tcp://camera..site:4001\" is no host name or address"},
  };
  // Every malformed row still looks like a network address, so it reaches the parser and gets a
  // reason instead of being opened as a device path.
  for (const Row& r : rows) {
    EXPECT_TRUE(velnor::looksLikeNetAddress(r.text)) << r.text;
    auto p = parseNetAddress(r.text);
    // EXPECT rather than ASSERT, so the error text is still compared when an address is wrongly
    // accepted.
    EXPECT_FALSE(p.address) << r.text;
    EXPECT_EQ(p.error, r.error) << r.text;
    // The command line refuses the same text with the same reason, before any connection.
    auto cl = velnor::automation::parseCommandLine({"--port", std::string("2=") + r.text});
    // The command line has to fail as a whole, so a bad address is rejected before any port is
    // opened.
    EXPECT_FALSE(cl.commandLine) << r.text;
    // The command line adds "--port N: " in front of the parser's message, with N being the slot
    // number written before "=".
    EXPECT_EQ(cl.error, std::string("--port 2: ") + r.error);
  }
}

TEST(NetAddress, DevicePathsStayDevicePaths) {
  for (const char* d : {"/dev/ttyUSB0", "/dev/pts/7", "relative/tty", "/dev/serial/by-id/usb-x:1.0-port0", "ttyS0"}) {
    EXPECT_FALSE(velnor::looksLikeNetAddress(d)) << d;
    auto cl = velnor::automation::parseCommandLine({"--port", std::string("1=") + d});
    ASSERT_TRUE(cl.commandLine) << d << ": " << cl.error;
    EXPECT_EQ(cl.commandLine->ports.at(1), d);
  }
  // A bracketed IPv6 loopback address written on the command line is accepted and stored as typed,
  // the same as a good address entered in the chooser.
  auto cl = velnor::automation::parseCommandLine({"--port", "3=rfc2217://[::1]:4001"});
  ASSERT_TRUE(cl.commandLine) << cl.error;
  EXPECT_EQ(cl.commandLine->ports.at(3), "rfc2217://[::1]:4001");
}
