// Cameras behind a serial device server: the tool connects to ser2net on 127.0.0.1, which
// serves the simulated camera's pseudo-terminal. Through rfc2217:// the probe, page chains,
// dumps and uploads run as on a local line; the server going away tells the user once, keeps
// no partial file, and "Cancel" reconnects once it is back. Through tcp:// the server's own line
// settings hold. A connection that cannot be made is reported once with its reason.
#include <gtest/gtest.h>

#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>

#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "line_support.h"
#include "link/net_address.h"
#include "net_support.h"
#include "qt/net_serial_port.h"
#include "shell/no_reply_hint.h"
#include "window_rig.h"

namespace {

using window_rig::commandLine;
using window_rig::filesIn;
using window_rig::transferStopped;

velnor::NetAddress address(const std::string& text) {
  auto p = velnor::parseNetAddress(text);
  EXPECT_TRUE(p.address) << p.error;
  return p.address.value_or(velnor::NetAddress{});
}

// EEPROM 1 words that put 0xFF (the telnet escape) and CR/NUL pairs into the frames both ways.
uint16_t wordAt(int a) {
  switch (a % 5) {
    case 0: return 0xFFFF;
    case 1: return static_cast<uint16_t>(0xFF00 | (a & 0xFF));
    case 2: return 0x0D00;
    case 3: return static_cast<uint16_t>(0x0DFF - a);
    default: return static_cast<uint16_t>(a * 37);
  }
}

struct NetRig : window_rig::WindowRig<velnor::qt::NetSerialPort> {
  camsim::Camera cam;
  camsim::PtyServer line{cam};
  net_rig::Ser2net server{dir};
  int tcpPort = net_rig::freePort();

  explicit NetRig(int camBaud = 19200, int camStopBits = 2) : WindowRig("net"), cam(camBaud, camStopBits) {
    camsim::installFaithfulHandlers(cam);
    cut = [this] { server.kill(); };
  }
  ~NetRig() {
    closeWindow();
    server.kill();
    line.stop();
  }
  std::string url(const char* scheme) const { return std::string(scheme) + "://127.0.0.1:" + std::to_string(tcpPort); }

  bool startLine(std::string* err) {
    if (!line.open(err)) return false;
    line.start();
    return true;
  }
  // The RFC 2217 accepter leaves the line at a rate the camera does not use: only the tool's
  // own settings, sent over the network, can find it.
  bool startRfc2217(std::string* err, const std::string& lineSettings = "9600n81") {
    return server.start(tcpPort, "telnet(rfc2217),tcp,127.0.0.1," + std::to_string(tcpPort),
                        "serialdev," + line.slavePath() + "," + lineSettings + ",local", err);
  }
  // Telnet without the COM-PORT-OPTION.
  bool startTelnetOnly(std::string* err) {
    return server.start(tcpPort, "telnet,tcp,127.0.0.1," + std::to_string(tcpPort),
                        "serialdev," + line.slavePath() + ",19200n82,local", err);
  }
  // TLS in front of either kind: ser2net's ssl layer with the server key and the certificate
  // given; `ssl` adds options to it (a client certificate asked for).
  bool startTls(std::string* err, bool rfc2217, const net_rig::Pki& pki, const std::string& cert,
                const std::string& ssl = "", const std::string& options = "") {
    return server.start(tcpPort,
                        std::string(rfc2217 ? "telnet(rfc2217)," : "") + "ssl(key=" + pki.path("server.key") +
                            ",cert=" + pki.path(cert) + ssl + "),tcp,127.0.0.1," + std::to_string(tcpPort),
                        "serialdev," + line.slavePath() + (rfc2217 ? ",9600n81" : ",19200n82") + ",local", err, options);
  }
  bool startRaw(std::string* err) {
    return server.start(tcpPort, "tcp,127.0.0.1," + std::to_string(tcpPort),
                        "serialdev," + line.slavePath() + ",19200n82,local", err);
  }

  void openWindow(const std::string& url, int connectTimeoutMs = velnor::qt::NetSerialPort::kConnectTimeoutMs,
                  velnor::qt::TlsFiles tls = {}) {
    WindowRig::openWindow(std::make_unique<velnor::qt::NetSerialPort>(address(url), connectTimeoutMs, std::move(tls)));
  }
  size_t cameraCommands() {
    size_t n = 0;
    line.withCamera([&](camsim::Camera& c) { n = c.commands.size(); });
    return n;
  }
};

std::string uploadSource() {
  std::string s;
  for (int a = 0; a < 1023; ++a) s += commandLine(0x92, a, wordAt(a));
  return s + "8F00000000\r\n";
}

TEST(Network, Rfc2217FindsTheCameraAndRunsPagesDumpsAndUploadsByteExact) {
  NetRig r;
  std::string err;
  ASSERT_TRUE(r.startLine(&err)) << err;
  ASSERT_TRUE(r.startRfc2217(&err)) << err;
  r.openWindow(r.url("rfc2217"));
  ASSERT_TRUE(r.waitConnected(15000)) << r.said();
  // Found at 19,200 baud; the camera's 2 stop bits adopted and sent to the server.
  EXPECT_EQ(r.mw->connection->T_baud_rate->itemIndex(), 1);
  EXPECT_EQ(r.mw->connection->T_stop_bit->itemIndex(), 1);
  ASSERT_TRUE(r.pump.waitFor(5000, [&] { return r.port->protocol()->serverStopBits() == 2; }));
  EXPECT_EQ(r.port->protocol()->serverBaudRate(), 19200);

  // A page chain.
  uint64_t before = r.mw->link->repliesReceived;
  r.page("ALC");
  ASSERT_TRUE(r.waitIdle(15000));
  EXPECT_GT(r.mw->link->repliesReceived, before + 3);

  // An upload of EEPROM 1, then a dump of it: every word crosses the network both ways.
  r.page("EEP");
  ASSERT_TRUE(r.waitIdle(15000));
  std::string source = r.files() + "/upload.dat";
  testfs::writeAll(source, uploadSource());
  r.dialogs.files.push_back(source);
  r.get<tk::Button>("PtoC0").userClick();
  ASSERT_TRUE(r.waitIdle(120000));
  std::array<uint16_t, 1024> eeprom{};
  r.line.withCamera([&](camsim::Camera& c) { eeprom = c.mem.eeprom1; });
  for (int a = 0; a < 1023; ++a) ASSERT_EQ(eeprom[static_cast<size_t>(a)], wordAt(a)) << "address " << a;

  std::string dump = r.files() + "/dump.dat";
  r.dialogs.files.push_back(dump);
  r.get<tk::Button>("CtoP").userClick();
  ASSERT_TRUE(r.waitIdle(120000));
  EXPECT_EQ(testfs::readAll(dump), uploadSource());
  for (const auto& d : r.dialogs.shown) EXPECT_EQ(d.text.find("エラー"), std::string::npos) << r.said();
  EXPECT_EQ(r.lineErrors, 0);
}

TEST(Network, TheServerGoingAwayFailsOnceKeepsNoPartialFileAndCancelReconnects) {
  NetRig r;
  std::string err;
  ASSERT_TRUE(r.startLine(&err)) << err;
  ASSERT_TRUE(r.startRfc2217(&err)) << err;
  r.openWindow(r.url("rfc2217"));
  ASSERT_TRUE(r.waitConnected(15000)) << r.said();
  std::string source = r.files() + "/upload.dat";
  const std::string sourceBytes = uploadSource();
  testfs::writeAll(source, sourceBytes);

  struct Activity {
    const char* name;
    const char* page;
    std::function<void(NetRig&)> begin;
  };
  const Activity activities[] = {
      {"page chain", "EASY", [](NetRig& r) { r.page("ALC"); }},
      {"dump", "EEP",
       [](NetRig& r) {
         r.dialogs.files.push_back(r.files() + "/dump.dat");
         r.get<tk::Button>("CtoP").userClick();
       }},
      {"upload", "EEP",
       [&](NetRig& r) {
         r.dialogs.files.push_back(source);
         r.get<tk::Button>("PtoC0").userClick();
       }},
  };
  for (const Activity& a : activities) {
    SCOPED_TRACE(a.name);
    r.page(a.page);
    ASSERT_TRUE(r.waitIdle(15000));
    r.arm(3);
    a.begin(r);
    ASSERT_TRUE(r.pump.waitFor(15000, [&] { return !r.server.running(); })) << "never reached its third frame";
    ASSERT_TRUE(r.pump.waitFor(10000, [&] { return !r.dialogs.shown.empty(); }));

    // The event loop with the server gone: nothing spins, nothing more is said.
    EXPECT_LT(r.idleCpuSeconds(2000), 0.5) << "CPU seconds over 2 s with the server gone";
    const size_t boxes = transferStopped(r, a.name);
    EXPECT_EQ(r.dialogs.shown[0].caption, "VELNOR");
    EXPECT_EQ(r.dialogs.shown[0].text.rfind("入出力エラー", 0), 0u) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].detail, r.url("rfc2217") + ": the server closed the connection");
    EXPECT_EQ(r.mw->StatusBar1->note(), velnor::kConnectionLostHint);
    EXPECT_EQ(r.lineErrors, 1);
    EXPECT_FALSE(r.port->isOpen());
    // Neither a partial dump nor a temporary file; the upload's source untouched.
    EXPECT_EQ(filesIn(r.files()), std::vector<std::string>{"upload.dat"});
    EXPECT_EQ(testfs::readAll(source), sourceBytes);

    // The server is back: "Cancel" connects again, finds the camera and reads the page.
    ASSERT_TRUE(r.startRfc2217(&err)) << err;
    r.get<tk::Button>("CancelPush").userClick();
    EXPECT_TRUE(r.waitConnected(15000)) << r.said();
    EXPECT_TRUE(r.port->connected());
    EXPECT_EQ(r.dialogs.shown.size(), boxes) << r.said();
  }
}

TEST(Network, RawTcpConnectsAtTheServersOwnLineSettingsAndReadsThePage) {
  NetRig r;
  std::string err;
  ASSERT_TRUE(r.startLine(&err)) << err;
  ASSERT_TRUE(r.startRaw(&err)) << err;
  std::vector<std::string> wire;
  r.openWindow(r.url("tcp"));
  auto inner = r.mw->link->trace;
  r.mw->link->trace = [&](const char* d, const std::string& hex) {
    wire.push_back(std::string(d) + " " + hex);
    inner(d, hex);
  };
  ASSERT_TRUE(r.waitConnected(15000)) << r.said();
  // The first probe tick is answered: the rate the tool sets does not reach the line.
  ASSERT_GE(wire.size(), 3u);
  EXPECT_EQ(wire[0], "TX 8911 0000 0000 66");
  EXPECT_EQ(wire[1].substr(0, 7), "RX 8911");
  EXPECT_EQ(r.mw->connection->T_baud_rate->itemIndex(), 0);
  bool pageRead = false;
  for (size_t i = 0; i + 1 < wire.size(); ++i) {
    if (wire[i] == "TX 8000 0100 0000 7F" && wire[i + 1].rfind("RX 80", 0) == 0) pageRead = true;
  }
  EXPECT_TRUE(pageRead) << ::testing::PrintToString(wire);
  EXPECT_TRUE(r.dialogs.shown.empty()) << r.said();
}

// A listener whose queue of waiting connections is full: the kernel drops further attempts, so
// a connection to it gets no answer at all.
struct Unanswering {
  int listener = -1, port = 0;
  std::vector<int> fillers;
  Unanswering() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    for (int i = 0; i < 4; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(fd);
    }
  }
  ~Unanswering() {
    for (int fd : fillers) ::close(fd);
    ::close(listener);
  }
};

// A connection that cannot be made is the port failing to open, not the line failing: the open
// error, with the system's number for the reason.
TEST(Network, AConnectionThatCannotBeMadeIsReportedOnceWithItsReason) {
  Unanswering silent;
  const int nobody = net_rig::freePort();
  // A name server that never answers: the lookup, not the server, is what is slow.
  const velnor::qt::HostLookup stalled = [](const QString&, QObject*, std::function<void(const QHostInfo&)>) {};
  struct Case {
    std::string url;
    std::string reason;
    int code;
    velnor::qt::HostLookup lookup;
  };
  const Case cases[] = {
      {"rfc2217://127.0.0.1:" + std::to_string(nobody), "the server refused the connection", ECONNREFUSED, {}},
      {"tcp://camera.invalid:4001", "the name \"camera.invalid\" does not resolve", EHOSTUNREACH, {}},
      {"rfc2217://127.0.0.1:" + std::to_string(silent.port), "no answer from the server within 2 s", ETIMEDOUT, {}},
      {"rfc2217://camera-box.site.example:4001",
       "the name \"camera-box.site.example\" was not resolved within 2 s: the name server is slow or cannot be "
       "reached; try again, or give the server's IP address",
       ETIMEDOUT, stalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    window_rig::WindowRig<velnor::qt::NetSerialPort> r("net-open");
    r.openWindow(std::make_unique<velnor::qt::NetSerialPort>(address(c.url), 2000, velnor::qt::TlsFiles{}, c.lookup));
    // The whole probe runs out, each tick trying anew; the user hears of it once.
    ASSERT_TRUE(r.pump.waitFor(20000, [&] { return r.mw->StatusBar1->panel(0) == "Not Connect"; })) << r.said();
    EXPECT_LT(r.idleCpuSeconds(2500), 0.5);
    ASSERT_EQ(r.dialogs.shown.size(), 1u) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].text, "オープンエラー ErrorCode = " + std::to_string(c.code)) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].detail, c.url + ": " + c.reason);
    EXPECT_EQ(r.mw->StatusBar1->note(), velnor::kNotConnectedHint);
  }
}

// A server that accepts every connection and answers each as `greet` says: with a text and a
// close (as a server that turns a second user away), or with nothing at all (as one whose
// serial side is stuck, or a connection left half open).
struct Peer {
  QTcpServer server;
  int accepted = 0;
  explicit Peer(std::string greet) {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, greet] {
      while (QTcpSocket* c = server.nextPendingConnection()) {
        ++accepted;
        if (greet.empty()) continue;
        c->write(greet.data(), static_cast<qint64>(greet.size()));
        c->flush();
        c->disconnectFromHost();
      }
    });
  }
  std::string url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(server.serverPort());
  }
};

// The server's own words on why it closed reach the message box's details.
TEST(Network, AServerThatTurnsTheToolAwaySaysWhy) {
  Peer busy("Port already in use\r\n");
  window_rig::WindowRig<velnor::qt::NetSerialPort> r("net-busy");
  r.openWindow(std::make_unique<velnor::qt::NetSerialPort>(address(busy.url("tcp"))));
  ASSERT_TRUE(r.pump.waitFor(10000, [&] { return !r.dialogs.shown.empty(); }));
  EXPECT_EQ(r.dialogs.shown[0].detail,
            busy.url("tcp") + ": the server closed the connection, saying \"Port already in use\"");
}

// A server that accepts and never answers: "Cancel" gives up that connection and makes a new one,
// rather than searching again through one that may be dead.
TEST(Network, CancelMakesANewConnection) {
  Peer stuck("");
  window_rig::WindowRig<velnor::qt::NetSerialPort> r("net-stuck");
  r.openWindow(std::make_unique<velnor::qt::NetSerialPort>(address(stuck.url("rfc2217"))));
  ASSERT_TRUE(r.pump.waitFor(10000, [&] { return stuck.accepted == 1; }));
  r.pump.waitFor(1500, [] { return false; });
  EXPECT_EQ(stuck.accepted, 1) << "the search made a connection of its own at each tick";
  r.get<tk::Button>("CancelPush").userClick();
  EXPECT_TRUE(r.pump.waitFor(10000, [&] { return stuck.accepted == 2; }));
  EXPECT_TRUE(r.dialogs.shown.empty()) << r.dialogs.shown[0].detail;
}

// A server of the wrong kind for the address form fails the open with one message that names
// the kind that answered and the form to use; no reply is read through it.
TEST(Network, AServerOfTheWrongKindIsNamedWithTheFormToUse) {
  struct Case {
    const char* name;
    bool (*start)(NetRig&, std::string*);
    const char* scheme;
    std::string (*reason)(const std::string& hostPort);
  };
  const Case cases[] = {
      {"a raw server given rfc2217://", [](NetRig& r, std::string* e) { return r.startRaw(e); }, "rfc2217",
       [](const std::string& hp) {
         return "the server at " + hp + " does not speak RFC 2217 (no telnet negotiation within 3 s); use tcp://" + hp;
       }},
      {"telnet without RFC 2217 given rfc2217://", [](NetRig& r, std::string* e) { return r.startTelnetOnly(e); },
       "rfc2217",
       [](const std::string& hp) {
         return "the server at " + hp +
                " speaks telnet but refuses RFC 2217's COM port option; switch RFC 2217 on in the server"
                " (ser2net: telnet(rfc2217)), or serve the port raw and use tcp://" + hp;
       }},
      {"an RFC 2217 server given tcp://", [](NetRig& r, std::string* e) { return r.startRfc2217(e, "19200n82"); },
       "tcp", [](const std::string& hp) { return "the server at " + hp + " speaks telnet, not raw TCP; use rfc2217://" + hp; }},
      {"a plain RFC 2217 server given rfc2217+tls://", [](NetRig& r, std::string* e) { return r.startRfc2217(e); },
       "rfc2217+tls",
       [](const std::string& hp) {
         return "the server at " + hp +
                " does not speak TLS; switch TLS on in the server (ser2net: ssl(key=FILE,cert=FILE)), or use rfc2217://" +
                hp + " (unencrypted)";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetRig r;
    std::string err;
    ASSERT_TRUE(r.startLine(&err)) << err;
    ASSERT_TRUE(c.start(r, &err)) << err;
    r.openWindow(r.url(c.scheme));
    // Each probe tick tries anew; the user hears of it once.
    ASSERT_TRUE(r.pump.waitFor(30000, [&] { return r.mw->StatusBar1->panel(0) == "Not Connect"; })) << r.said();
    ASSERT_EQ(r.dialogs.shown.size(), 1u) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].text.rfind("オープンエラー", 0), 0u) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].detail, r.url(c.scheme) + ": " + c.reason("127.0.0.1:" + std::to_string(r.tcpPort)));
    EXPECT_EQ(r.mw->link->repliesReceived, 0u);
  }
}

// A relay in front of the server that holds back what the server says for the first holdMs of
// each connection: to the tool, the connection stands (the server agrees to the COM port option)
// only then, as after a slow name lookup, a VPN or a lost SYN. It keeps what the tool sent.
struct SlowRelay {
  QTcpServer listener;
  QByteArray fromTool;
  SlowRelay(int serverPort, int holdMs) {
    listener.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this, serverPort, holdMs] {
      while (QTcpSocket* tool = listener.nextPendingConnection()) {
        auto* server = new QTcpSocket(tool);
        auto holding = std::make_shared<bool>(true);
        server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(serverPort));
        QObject::connect(tool, &QTcpSocket::readyRead, tool, [this, tool, server] {
          const QByteArray b = tool->readAll();
          fromTool += b;
          server->write(b);
        });
        QObject::connect(server, &QTcpSocket::readyRead, tool, [tool, server, holding] {
          if (!*holding) tool->write(server->readAll());
        });
        QTimer::singleShot(holdMs, tool, [tool, server, holding] {
          *holding = false;
          tool->write(server->readAll());
        });
        QObject::connect(server, &QTcpSocket::disconnected, tool, [tool] { tool->disconnectFromHost(); });
      }
    });
  }
  std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(listener.serverPort()); }
};

// The camera's bytes in what the tool sent to an RFC 2217 server, each with the baud rate the
// tool had set on the server's line when it was sent (0: none yet).
std::vector<std::pair<int, uint8_t>> ratedData(const QByteArray& wire) {
  std::vector<std::pair<int, uint8_t>> out;
  int rate = 0;
  const auto at = [&](qsizetype i) { return i < wire.size() ? static_cast<uint8_t>(wire[i]) : uint8_t{0}; };
  for (qsizetype i = 0; i < wire.size(); ++i) {
    if (at(i) != 0xFF) {
      out.emplace_back(rate, at(i));
    } else if (at(i + 1) == 0xFF) {
      out.emplace_back(rate, 0xFF);
      ++i;
    } else if (at(i + 1) >= 0xFB && at(i + 1) <= 0xFE) {
      i += 2;
    } else if (at(i + 1) == 0xFA) {
      std::vector<uint8_t> body;
      qsizetype j = i + 2;
      for (; j + 1 < wire.size() && !(at(j) == 0xFF && at(j + 1) == 0xF0); ++j) {
        if (at(j) == 0xFF) ++j;
        body.push_back(at(j));
      }
      if (body.size() == 6 && body[0] == 44 && body[1] == 1) rate = body[2] << 24 | body[3] << 16 | body[4] << 8 | body[5];
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// The connection stands 1.5 s after the probe began: the probe still starts at 9,600 and sends
// every frame at the rate it was meant for, and the camera at 9,600 is found.
TEST(Network, AConnectionThatStandsLateStillProbesEachRateAtItsOwn) {
  NetRig r(9600, 1);
  std::string err;
  ASSERT_TRUE(r.startLine(&err)) << err;
  ASSERT_TRUE(r.startRfc2217(&err, "38400n81")) << err;
  SlowRelay relay(r.tcpPort, 1500);
  r.openWindow(relay.url());
  ASSERT_TRUE(r.waitConnected(15000)) << r.said();
  EXPECT_EQ(r.mw->connection->T_baud_rate->itemIndex(), 0);
  const auto sent = ratedData(relay.fromTool);
  ASSERT_GE(sent.size(), 7u);
  EXPECT_EQ(sent[0].second, 0x89) << "the probe's read first";
  EXPECT_EQ(sent[1].second, 0x11) << "the probe's read first";
  for (const auto& [rate, b] : sent) ASSERT_EQ(rate, 9600) << "a byte of the camera's went out at another rate";
  EXPECT_TRUE(r.dialogs.shown.empty()) << r.said();
}

// A link-local address of this machine and the interface it is on ("" when there is none).
std::pair<std::string, std::string> linkLocalAddress() {
  std::ifstream in("/proc/net/if_inet6");
  std::string hex, index, prefix, scope, flags, name;
  while (in >> hex >> index >> prefix >> scope >> flags >> name) {
    if (scope != "20" || hex.size() != 32) continue;
    std::string text;
    for (size_t i = 0; i < 32; i += 4) text += (i ? ":" : "") + hex.substr(i, 4);
    return {text, name};
  }
  return {};
}

// A link-local address reaches the server through the interface written after '%'.
TEST(Network, ALinkLocalAddressConnectsThroughItsInterface) {
  const auto [local, interface] = linkLocalAddress();
  if (local.empty()) GTEST_SKIP() << "no interface here has a link-local address";
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress(QString::fromStdString(local + "%" + interface)), 0))
      << server.errorString().toStdString();
  int accepted = 0;
  QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
    while (server.nextPendingConnection()) ++accepted;
  });
  window_rig::WindowRig<velnor::qt::NetSerialPort> r("net-zone");
  const std::string url = "tcp://[" + local + "%" + interface + "]:" + std::to_string(server.serverPort());
  r.openWindow(std::make_unique<velnor::qt::NetSerialPort>(address(url)));
  EXPECT_TRUE(r.pump.waitFor(10000, [&] { return accepted == 1; })) << r.said();
  EXPECT_TRUE(r.pump.waitFor(10000, [&] { return r.port->connected(); })) << r.said();
}

// Over TLS the tool talks to a server only once its certificate is verified for the address
// against the CA it was told to trust: a good certificate finds the camera and reads the page
// through either form; one made out to another name, issued by an unknown CA or expired is
// refused with one message that names what is wrong and what to do, before any of the camera's
// bytes go out.
TEST(Network, TlsTalksOnlyToAServerWhoseCertificateIsVerifiedForTheAddress) {
  const std::string pkiDir = testfs::makeTempDir("pki");
  net_rig::Pki pki(pkiDir);
  std::string err;
  ASSERT_TRUE(pki.make(&err)) << err;
  struct Case {
    const char* name;
    const char* cert;
    bool rfc2217;
    // The reason in the error box's details, after "URL: " (empty: the camera is found); the
    // expired certificate's date lies between head and tail.
    std::string head, tail;
  };
  const std::string refused = "refused the server at 127.0.0.1:PORT: its TLS certificate cannot be trusted: ";
  const Case cases[] = {
      {"good, RFC 2217", "good.crt", true, "", ""},
      {"good, raw", "good.crt", false, "", ""},
      {"another name", "wrong-name.crt", true,
       refused + "it is made out to \"camera-box.site.example\", not to \"127.0.0.1\"; connect by a name it holds, or "
                 "have the server's certificate made for \"127.0.0.1\"",
       ""},
      {"an unknown CA", "untrusted.crt", true,
       refused + "it is issued by \"Unknown CA\", which is not a trusted CA in --ca " + pki.path("ca.crt") +
           "; if that CA is your site's, give its certificate with --ca FILE",
       ""},
      {"expired", "expired.crt", false, refused + "it expired on ",
       " UTC; the server needs a new certificate (or this computer's clock is wrong)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetRig r;
    ASSERT_TRUE(r.startLine(&err)) << err;
    ASSERT_TRUE(r.startTls(&err, c.rfc2217, pki, c.cert)) << err;
    const std::string url = r.url(c.rfc2217 ? "rfc2217+tls" : "tcp+tls");
    r.openWindow(url, velnor::qt::NetSerialPort::kConnectTimeoutMs, {pki.path("ca.crt"), "", ""});
    if (c.head.empty()) {
      ASSERT_TRUE(r.waitConnected(15000)) << r.said();
      const uint64_t before = r.mw->link->repliesReceived;
      r.page("ALC");
      ASSERT_TRUE(r.waitIdle(15000));
      EXPECT_GT(r.mw->link->repliesReceived, before + 3);
      EXPECT_TRUE(r.dialogs.shown.empty()) << r.said();
      continue;
    }
    ASSERT_TRUE(r.pump.waitFor(30000, [&] { return r.mw->StatusBar1->panel(0) == "Not Connect"; })) << r.said();
    ASSERT_EQ(r.dialogs.shown.size(), 1u) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].text.rfind("オープンエラー", 0), 0u) << r.said();
    std::string head = url + ": " + c.head;
    head.replace(head.find("PORT"), 4, std::to_string(r.tcpPort));
    const std::string& detail = r.dialogs.shown[0].detail;
    EXPECT_EQ(detail.substr(0, head.size()), head);
    EXPECT_EQ(detail.size() >= head.size() + c.tail.size() ? detail.substr(detail.size() - c.tail.size()) : "", c.tail)
        << detail;
    EXPECT_EQ(r.mw->link->repliesReceived, 0u);
    EXPECT_EQ(r.cameraCommands(), 0u) << "a command reached the camera through an unverified server";
  }
  std::error_code ec;
  std::filesystem::remove_all(pkiDir, ec);
}

// A server that asks for a client certificate (ser2net's ssl(clientauth): the certificate's
// common name is the user, whose folder in the server's authdir holds the CA certificates it
// accepts) lets in the tool with --cert and --key of an accepted certificate; without one, or
// with one it does not accept, the user is told, with the options to give.
TEST(Network, TlsGivesAClientCertificateToAServerThatAsksForOne) {
  const std::string pkiDir = testfs::makeTempDir("pki");
  net_rig::Pki pki(pkiDir);
  std::string err;
  ASSERT_TRUE(pki.make(&err)) << err;
  const std::string allowed = pkiDir + "/auth/technician/allowed_certs";
  std::filesystem::create_directories(allowed);
  std::filesystem::copy_file(pki.path("ca.crt"), allowed + "/ca.crt");
  ASSERT_EQ(std::system(("openssl rehash '" + allowed + "' >/dev/null 2>&1").c_str()), 0);
  struct Case {
    const char* name;
    const char *cert, *key;
    std::string reason;  // empty: the camera is found
  };
  const Case cases[] = {
      {"an accepted certificate", "client.crt", "client.key", ""},
      {"none", "", "",
       "the server closed the TLS connection before it said anything; if it asks for a client certificate, give one "
       "with --cert FILE --key FILE"},
      {"one of another CA", "untrusted.crt", "server.key",
       "the server closed the TLS connection before it said anything; it may not accept the client certificate " +
           pki.path("untrusted.crt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetRig r;
    ASSERT_TRUE(r.startLine(&err)) << err;
    ASSERT_TRUE(r.startTls(&err, true, pki, "good.crt", ",clientauth", "    authdir: " + pkiDir + "/auth\n")) << err;
    const std::string url = r.url("rfc2217+tls");
    r.openWindow(url, velnor::qt::NetSerialPort::kConnectTimeoutMs,
                 {pki.path("ca.crt"), *c.cert ? pki.path(c.cert) : "", *c.key ? pki.path(c.key) : ""});
    if (c.reason.empty()) {
      ASSERT_TRUE(r.waitConnected(15000)) << r.said();
      EXPECT_TRUE(r.dialogs.shown.empty()) << r.said();
      continue;
    }
    ASSERT_TRUE(r.pump.waitFor(30000, [&] { return r.mw->StatusBar1->panel(0) == "Not Connect"; })) << r.said();
    ASSERT_EQ(r.dialogs.shown.size(), 1u) << r.said();
    EXPECT_EQ(r.dialogs.shown[0].detail, url + ": " + c.reason);
    EXPECT_EQ(r.cameraCommands(), 0u);
  }
  std::error_code ec;
  std::filesystem::remove_all(pkiDir, ec);
}

}  // namespace
