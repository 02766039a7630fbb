// The byte stream to a serial device server: the telnet negotiation and COM-PORT-OPTION
// settings on the wire, the escaping of 0xFF both ways, and the raw mode.
#include "link/com_port_protocol.h"

#include <gtest/gtest.h>

#include <vector>

using velnor::ComPortProtocol;
using Bytes = std::vector<uint8_t>;

namespace {

struct Wire {
  Bytes sent;
  ComPortProtocol p;
  explicit Wire(ComPortProtocol::Mode m)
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

// IAC SB COM-PORT-OPTION command value... IAC SE
Bytes sb(Bytes body) { return cat({{0xFF, 0xFA, 44}, body, {0xFF, 0xF0}}); }

}  // namespace

TEST(ComPortProtocol, TheStartOffersTheOptionsSetsTheLineAndThenSendsTheEarlyData) {
  Wire w(ComPortProtocol::Mode::Rfc2217);
  w.p.setBaudRate(19200);
  w.p.setStopBits(2);
  w.send({0x89, 0x11, 0xFF, 0x00});  // written while the connection was being made
  EXPECT_TRUE(w.take().empty());
  w.p.start();
  Bytes expected = cat({
      {0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x00},  // WILL BINARY, DO BINARY
      {0xFF, 0xFB, 44},                      // WILL COM-PORT-OPTION
      sb({1, 0x00, 0x00, 0x4B, 0x00}),       // SET-BAUDRATE 19200
      sb({2, 8}),                            // SET-DATASIZE 8
      sb({3, 1}),                            // SET-PARITY none
      sb({4, 2}),                            // SET-STOPSIZE 2
      sb({5, 3}),                            // SET-CONTROL hardware flow control
      sb({5, 8}),                            // SET-CONTROL DTR on
      {0x89, 0x11, 0xFF, 0xFF, 0x00},        // the data, its 0xFF doubled
  });
  EXPECT_EQ(w.take(), expected);

  // Later changes go out at once; the same setting again sends nothing; nothing waits for the
  // server's answers (there were none).
  w.p.setBaudRate(9600);
  w.p.setStopBits(1);
  w.p.setStopBits(1);
  w.send({0x80, 0x00});
  EXPECT_EQ(w.take(), cat({sb({1, 0x00, 0x00, 0x25, 0x80}), sb({4, 1}), {0x80, 0x00}}));
  // A value byte 0xFF inside a subnegotiation is doubled too.
  w.p.setBaudRate(0xFF00);
  EXPECT_EQ(w.take(), sb({1, 0x00, 0x00, 0xFF, 0xFF, 0x00}));
}

TEST(ComPortProtocol, ServerBytesAreUnescapedAndItsAnswersNoted) {
  Wire w(ComPortProtocol::Mode::Rfc2217);
  w.p.start();
  w.take();
  // The server agrees to the option, asks for echo (refused), answers the baud rate, and sends
  // camera data with doubled 0xFF bytes, one pair split across two reads.
  w.receive({0xFF, 0xFD, 44, 0xFF, 0xFB, 0x01});
  EXPECT_TRUE(w.p.comPortAccepted());
  EXPECT_EQ(w.take(), (Bytes{0xFF, 0xFE, 0x01}));  // DONT ECHO
  w.receive(cat({{0x83, 0xFF, 0xFF}, sb({101, 0x00, 0x00, 0x4B, 0x00}), sb({104, 2}), {0x0D, 0x00, 0xFF}}));
  EXPECT_EQ(w.p.serverBaudRate(), 19200);
  EXPECT_EQ(w.p.serverStopBits(), 2);
  EXPECT_EQ(w.data(), (Bytes{0x83, 0xFF, 0x0D, 0x00}));
  w.receive({0xFF, 0x41});
  EXPECT_EQ(w.data(), (Bytes{0xFF, 0x41}));
  EXPECT_FALSE(w.p.failed());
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
