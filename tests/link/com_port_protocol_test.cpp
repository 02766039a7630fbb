// The byte stream to a serial device server: the telnet negotiation, the wait for the server's
// agreement before any setting or data goes out, the COM-PORT-OPTION settings on the wire, the
// escaping of 0xFF both ways, what the tool makes of servers of the wrong kind, the bounds that
// hold whatever a server sends, and the raw mode.
#include "link/com_port_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using velnor::ComPortProtocol;
using Server = ComPortProtocol::Server;
using Bytes = std::vector<uint8_t>;

namespace {

struct Wire {
  Bytes sent;
  ComPortProtocol p;
  explicit Wire(ComPortProtocol::Mode m = ComPortProtocol::Mode::Rfc2217)
      : p(m, [this](const uint8_t* d, size_t n) { sent.insert(sent.end(), d, d + n); }) {}
  Bytes take() {
    Bytes b;
    b.swap(sent);
    return b;
  }
  void send(const Bytes& b) { p.send(b.data(), b.size()); }
  void receive(const Bytes& b) { p.receive(b.data(), b.size()); }
  Bytes data() {
    Bytes b(p.available());
    b.resize(p.take(b.data(), b.size()));
    return b;
  }
};

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

constexpr uint8_t IAC = 0xFF, DONT = 0xFE, DO = 0xFD, WONT = 0xFC, WILL = 0xFB, SB = 0xFA, SE = 0xF0;

// IAC SB option body... IAC SE (the body as it goes on the wire)
Bytes sbOf(uint8_t option, Bytes body) { return cat({{IAC, SB, option}, body, {IAC, SE}}); }
// A COM-PORT-OPTION subnegotiation.
Bytes sb(Bytes body) { return sbOf(44, std::move(body)); }

// The settings the tool sends once the server agreed, for 19,200 baud and 2 stop bits.
const Bytes kSettings19200Two = cat({
    sb({1, 0x00, 0x00, 0x4B, 0x00}),  // SET-BAUDRATE 19200
    sb({2, 8}),                       // SET-DATASIZE 8
    sb({3, 1}),                       // SET-PARITY none
    sb({4, 2}),                       // SET-STOPSIZE 2
    sb({5, 1}),                       // SET-CONTROL no flow control
    sb({5, 8}),                       // SET-CONTROL DTR on
    sb({5, 11}),                      // SET-CONTROL RTS on
});

// What a server sends as it accepts a connection (the option requests and offers first, then the
// COM-PORT-OPTION request).
const Bytes kServerOpening = {IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 1, IAC, DONT, 1,
                              IAC, DO, 0, IAC, WILL, 0, IAC, DO, 44};

}  // namespace

TEST(ComPortProtocol, NothingGoesOutBeforeTheServerAgreesThenTheSettingsAndTheDataInOrder) {
  Wire w;
  w.p.setBaudRate(19200);
  w.p.setStopBits(2);
  w.send({0x89, 0x11, 0xFF, 0x00});  // written while the connection was being made
  w.p.start();
  EXPECT_TRUE(w.take().empty()) << "the tool waits for the server to open the negotiation";
  EXPECT_FALSE(w.p.ready());

  w.receive(kServerOpening);
  EXPECT_EQ(w.p.server(), Server::Agreed);
  EXPECT_TRUE(w.p.ready());
  EXPECT_EQ(w.take(), cat({
                          {IAC, WILL, 0, IAC, DO, 0},  // BINARY both ways, asked for
                          {IAC, WILL, 44},             // the COM-PORT-OPTION offered
                          {IAC, DO, 3, IAC, WILL, 3},  // SUPPRESS-GO-AHEAD both ways
                          {IAC, DONT, 1},              // no echo
                          kSettings19200Two,           // the COM-PORT-OPTION agreed

                          {0x89, 0x11, 0xFF, 0xFF, 0x00},  // the data, its 0xFF doubled
                      }));

  // Later changes go out at once; the same setting again sends nothing.
  w.p.setBaudRate(9600);
  w.p.setStopBits(1);
  w.p.setStopBits(1);
  w.send({0x80, 0x00});
  EXPECT_EQ(w.take(), cat({sb({1, 0x00, 0x00, 0x25, 0x80}), sb({4, 1}), {0x80, 0x00}}));
  // A value byte 0xFF inside a subnegotiation is doubled too.
  w.p.setBaudRate(0xFF00);
  EXPECT_EQ(w.take(), sb({1, 0x00, 0x00, 0xFF, 0xFF, 0x00}));
}

TEST(ComPortProtocol, ASilentServerIsOfferedTheOptionsAndItsAgreementAwaited) {
  Wire w;
  w.p.setBaudRate(19200);
  w.p.setStopBits(2);
  w.p.start();
  w.p.offer();
  EXPECT_EQ(w.take(), (Bytes{IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 44}));
  w.p.offer();
  EXPECT_TRUE(w.take().empty()) << "offered once";
  w.receive({IAC, DO, 0, IAC, WILL, 0});
  EXPECT_TRUE(w.take().empty()) << "answers to our own requests are not answered again";
  EXPECT_FALSE(w.p.ready());
  w.receive({IAC, DO, 44});
  EXPECT_EQ(w.take(), kSettings19200Two);
  // The server asking again for what is on gets no answer: two ends cannot loop.
  w.receive({IAC, DO, 44, IAC, DO, 0, IAC, WILL, 0});
  EXPECT_TRUE(w.take().empty());
}

// The probe changes the rate once a second: a frame written for one rate while the server had
// not yet agreed must never reach the camera at the next.
TEST(ComPortProtocol, DataHeldForOneLineSettingIsDroppedWhenTheSettingChanges) {
  for (bool stopBits : {false, true}) {
    SCOPED_TRACE(stopBits ? "stop bits" : "rate");
    Wire w;
    w.p.setBaudRate(9600);
    w.p.start();
    const Bytes frame = {0x89, 0x11, 0x00, 0x00, 0x00, 0x01, 0x9B};
    w.send(frame);
    if (stopBits) {
      w.p.setStopBits(2);
    } else {
      w.p.setBaudRate(19200);
    }
    w.receive({IAC, DO, 44});
    const Bytes out = w.take();
    EXPECT_TRUE(w.p.ready());
    EXPECT_EQ(std::search(out.begin(), out.end(), frame.begin(), frame.end()), out.end()) << "the frame went out";
  }
}

TEST(ComPortProtocol, ServerBytesAreUnescapedAndItsAnswersNoted) {
  Wire w;
  w.p.setBaudRate(19200);
  w.p.setStopBits(2);
  w.p.start();
  // The server agrees to the option, offers echo (refused), answers the baud rate, and sends
  // camera data with doubled 0xFF bytes, one pair split across two reads.
  w.receive({IAC, DO, 44, IAC, WILL, 0x01});
  EXPECT_TRUE(w.p.comPortAccepted());
  const Bytes out = w.take();
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(Bytes(out.end() - 3, out.end()), (Bytes{IAC, DONT, 0x01}));
  w.receive(cat({{0x83, IAC, IAC}, sb({101, 0x00, 0x00, 0x4B, 0x00}), sb({104, 2}), sb({107, 0x30}), {0x0D, 0x00, IAC}}));
  EXPECT_EQ(w.p.serverBaudRate(), 19200);
  EXPECT_EQ(w.p.serverStopBits(), 2);
  EXPECT_EQ(w.data(), (Bytes{0x83, 0xFF, 0x0D, 0x00}));
  w.receive({IAC, 0x41});
  EXPECT_EQ(w.data(), (Bytes{0xFF, 0x41}));
  EXPECT_EQ(w.p.lineMismatch(), "");
}

// Each setting's answer is what the server's port now runs at. The probe moves on before the
// answers come, so each answers the oldest setting not yet answered; the first that differs
// (not a 0, which tells nothing) is the line running otherwise than the tool believes.
TEST(ComPortProtocol, TheServersAnswersAreComparedWithWhatWasAsked) {
  struct Case {
    const char* name;
    Bytes answers;
    std::string mismatch;
  };
  const Case cases[] = {
      {"as asked, in order", cat({sb({101, 0, 0, 0x25, 0x80}), sb({102, 8}), sb({103, 1}), sb({104, 1}),
                                  sb({101, 0, 0, 0x4B, 0x00}), sb({104, 2})}),
       ""},
      {"zeros and control answers tell nothing", cat({sb({101, 0, 0, 0, 0}), sb({104, 0}), sb({105, 3})}), ""},
      {"a rate its port cannot do", cat({sb({101, 0, 0, 0x25, 0x80}), sb({101, 0, 0, 0x12, 0xC0})}),
       "set its serial port to 4,800 baud when asked for 19,200 baud; its port cannot run the camera's line so"},
      {"another frame format", cat({sb({102, 7})}),
       "set its serial port to 7 data bits when asked for 8 data bits; its port cannot run the camera's line so"},
      {"parity", cat({sb({103, 3})}),
       "set its serial port to even parity when asked for no parity; its port cannot run the camera's line so"},
      {"stop bits", cat({sb({104, 1}), sb({104, 1})}),
       "set its serial port to 1 stop bit when asked for 2 stop bits; its port cannot run the camera's line so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wire w;
    w.p.setBaudRate(9600);
    w.p.start();
    w.receive({IAC, DO, 44});
    w.p.setBaudRate(19200);
    w.p.setStopBits(2);
    w.receive(c.answers);
    EXPECT_EQ(w.p.lineMismatch(), c.mismatch);
  }
}

// FLOWCONTROL-SUSPEND holds the camera's data until the server resumes; what was held for a line
// setting that changed meanwhile is dropped, as before the server agreed.
TEST(ComPortProtocol, ASuspendedServerGetsNoDataUntilItResumes) {
  Wire w;
  w.p.start();
  w.receive({IAC, DO, 44});
  w.take();
  w.receive(sb({108}));
  EXPECT_TRUE(w.p.suspended());
  w.send({0x89, 0x11});
  EXPECT_TRUE(w.take().empty());
  w.receive(sb({109}));
  EXPECT_EQ(w.take(), (Bytes{0x89, 0x11}));
  w.receive(sb({108}));
  w.send({0x80, 0x00});
  w.p.setBaudRate(9600);
  EXPECT_EQ(w.take(), sb({1, 0, 0, 0x25, 0x80})) << "settings still go out";
  w.receive(sb({109}));
  EXPECT_TRUE(w.take().empty()) << "the frame written for the old rate went out";
  w.send({0x81, 0x00});
  EXPECT_EQ(w.take(), (Bytes{0x81, 0x00}));
}

// What a server sends that the tool did not ask for changes nothing: refused options stay off,
// their subnegotiations are passed over, and the camera's bytes around them are read plainly.
TEST(ComPortProtocol, WhatNobodyNegotiatedIsRefusedAndSkippedWithinBounds) {
  const Bytes plain = {0x78, 0x9C, 0x89, 0x11, 0x00};  // would begin a zlib stream
  Bytes mssp = {1};
  for (int i = 0; i < 510; ++i) mssp.push_back(static_cast<uint8_t>('a' + i % 26));
  Bytes longBaud = {101, 0x00, 0x00, 0x25, 0x80};  // a baud rate answer padded to 600 bytes
  longBaud.resize(600, 0x11);
  Bytes huge(20000, 0x42);
  struct Case {
    const char* name;
    Bytes server;
    Bytes reply;  // what the tool answers
  };
  const Case cases[] = {
      {"COMPRESS2 offered", {IAC, WILL, 86}, {IAC, DONT, 86}},
      {"COMPRESS2 started unasked", sbOf(86, {}), {}},
      {"a 512-byte MSSP", sbOf(70, mssp), {}},
      {"a 600-byte COM-PORT-OPTION answer", sb(longBaud), {}},
      {"a 20 KB subnegotiation", sbOf(200, huge), {}},
      {"a subnegotiation broken by a command", cat({{IAC, SB, 44, 101, 0, 0}, {IAC, WILL, 5}}), {IAC, DONT, 5}},
      {"a subnegotiation broken by another", cat({{IAC, SB, 24, 1}, sb({104, 2})}), {}},
      {"NOP, GO-AHEAD, a stray SE and an unknown command", {IAC, 241, IAC, 249, IAC, SE, IAC, 7}, {}},
      {"echo, line mode and terminal type asked for", {IAC, DO, 1, IAC, DO, 34, IAC, DO, 24}, {IAC, WONT, 1, IAC, WONT, 34, IAC, WONT, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wire w;
    w.p.start();
    w.receive({IAC, DO, 44});
    w.take();
    // Whole, then a byte at a time: a read boundary changes nothing.
    for (bool bytewise : {false, true}) {
      const Bytes stream = cat({c.server, plain});
      if (bytewise) {
        for (uint8_t b : stream) w.receive({b});
      } else {
        w.receive(stream);
      }
      EXPECT_EQ(w.take(), c.reply);
      EXPECT_EQ(w.data(), plain);
    }
    EXPECT_EQ(w.p.serverBaudRate(), 0) << "no answer read from a broken or overlong subnegotiation";
    EXPECT_EQ(w.p.server(), Server::Agreed);
  }
}

TEST(ComPortProtocol, TheInboxHoldsAtMostItsBoundUntilTaken) {
  for (auto mode : {ComPortProtocol::Mode::Rfc2217, ComPortProtocol::Mode::Raw}) {
    Wire w(mode);
    w.p.start();
    if (mode == ComPortProtocol::Mode::Rfc2217) w.receive({IAC, DO, 44});
    const Bytes flood(ComPortProtocol::kInboxLimit / 2 + 1000, 0x80);
    for (int i = 0; i < 3; ++i) w.receive(flood);
    EXPECT_EQ(w.p.available(), ComPortProtocol::kInboxLimit);
    EXPECT_EQ(w.p.droppedBytes(), 3 * flood.size() - ComPortProtocol::kInboxLimit);
    uint8_t b;
    EXPECT_EQ(w.p.take(&b, 1), 1u);
    w.receive({0x81, 0x82});
    EXPECT_EQ(w.p.available(), ComPortProtocol::kInboxLimit);
    Bytes all = w.data();
    EXPECT_EQ(Bytes(all.end() - 2, all.end()), (Bytes{0x80, 0x81})) << "the newest bytes that did not fit are dropped";
  }
}

// What the far end is, as its first bytes tell.
TEST(ComPortProtocol, TheServersFirstBytesTellItsKind) {
  using Mode = ComPortProtocol::Mode;
  struct Case {
    const char* name;
    Mode mode;
    std::vector<Bytes> reads;
    bool offer;
    Server server;
    Bytes data;  // the camera's bytes read
  };
  const Case cases[] = {
      {"a refusal of the COM-PORT-OPTION", Mode::Rfc2217, {{IAC, DO, 0, IAC, WILL, 0}, {IAC, DONT, 44}}, true, Server::Refused, {}},
      {"the server's own offer of it", Mode::Rfc2217, {{IAC, WILL, 44}}, false, Server::Agreed, {}},
      {"a raw server's camera data", Mode::Rfc2217, {{0x89, 0x11, 0x00}, {IAC, DO, 44}}, true, Server::NotTelnet, {}},
      {"a text", Mode::Rfc2217, {{'P', 'o', 'r', 't'}}, true, Server::NotTelnet, {}},
      {"telnet on tcp://", Mode::Raw, {{IAC, DO, 3, IAC, WILL, 1}}, false, Server::TelnetOnRaw, {}},
      {"telnet on tcp://, split", Mode::Raw, {{IAC}, {WILL, 1}}, false, Server::TelnetOnRaw, {}},
      {"a camera's 0xFF first on tcp://", Mode::Raw, {{IAC}, {0x41}, {IAC, WILL}}, false, Server::Unknown,
       {IAC, 0x41, IAC, WILL}},
      {"telnet later on tcp:// is data", Mode::Raw, {{0x80}, {IAC, DO, 3}}, false, Server::Unknown, {0x80, IAC, DO, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wire w(c.mode);
    w.p.start();
    if (c.offer) w.p.offer();
    for (const Bytes& r : c.reads) w.receive(r);
    EXPECT_EQ(w.p.server(), c.server);
    EXPECT_EQ(w.p.ready(), c.server == Server::Agreed || (c.mode == Mode::Raw && c.server == Server::Unknown));
    EXPECT_EQ(w.data(), c.data);
  }
  // Each kind named to the user with the address form to use instead.
  EXPECT_EQ(velnor::serverMismatchText(Server::NotTelnet, "box:4001"),
            "the server at box:4001 does not speak RFC 2217 (its first bytes are no telnet negotiation); use tcp://box:4001");
  EXPECT_EQ(velnor::serverMismatchText(Server::TelnetOnRaw, "box:4001"),
            "the server at box:4001 speaks telnet, not raw TCP; use rfc2217://box:4001");
  EXPECT_NE(velnor::serverMismatchText(Server::Refused, "box:4001").find("refuses RFC 2217's COM port option"),
            std::string::npos);
}

TEST(ComPortProtocol, RawModePassesBytesAsTheyAreAndIgnoresLineSettings) {
  Wire w(ComPortProtocol::Mode::Raw);
  w.send({0xFF, 0x01});
  w.p.start();
  w.p.setBaudRate(9600);
  w.p.setStopBits(2);
  w.send({0xFF, 0xFA});
  EXPECT_EQ(w.take(), (Bytes{0xFF, 0x01, 0xFF, 0xFA}));
  w.receive({0xFF, 0xFF, 0xFB, 0x01});
  EXPECT_EQ(w.data(), (Bytes{0xFF, 0xFF, 0xFB, 0x01}));
}
