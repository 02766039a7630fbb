// The byte stream from a serial device server, whatever the server sends.
//
// The first byte chooses the mode (RFC 2217 or raw), whether the rest is taken as it is or as a
// recipe for a well-formed stream, and how the rest is cut into reads. Checked every time:
// nothing crashes or reads out of bounds; the inbox never holds more than its bound; the tool
// never sends much more than it received (an answer per request, and the settings once); and
// the same bytes cut into other reads (one at a time) give the same data, the same answers and
// the same view of the server.
// For a recipe, the camera's bytes read must be exactly the data the recipe put among the
// negotiations, commands and subnegotiations (of any option, of any length).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/com_port_protocol.h"

using velnor::ComPortProtocol;
using Bytes = std::vector<uint8_t>;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct Run {
  Bytes sent, data;
  ComPortProtocol p;
  explicit Run(ComPortProtocol::Mode m)
      : p(m, [this](const uint8_t* d, size_t n) { sent.insert(sent.end(), d, d + n); }) {
    p.setBaudRate(9600);
    p.send(reinterpret_cast<const uint8_t*>("\x89\x11\xFF"), 3);
    p.start();
  }
  void feed(const uint8_t* d, size_t n) {
    p.receive(d, n);
    check(p.available() <= ComPortProtocol::kInboxLimit);
    uint8_t b[512];
    while (size_t k = p.take(b, sizeof b)) data.insert(data.end(), b, b + k);
  }
};

// A well-formed stream from the recipe in `in`, and the camera's data in it.
void build(const uint8_t* in, size_t n, bool rfc2217, Bytes& stream, Bytes& data) {
  constexpr uint8_t IAC = 255;
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < n ? in[i++] : 0; };
  auto escaped = [&](uint8_t b) {
    stream.push_back(b);
    if (b == IAC && rfc2217) stream.push_back(IAC);
  };
  if (rfc2217) stream.insert(stream.end(), {IAC, 241});  // a NOP first: a telnet server's first word
  while (i < n) {
    const uint8_t op = next();
    if (!rfc2217 || op % 4 == 0) {
      const size_t len = next() % 32;
      for (size_t k = 0; k < len && i < n; ++k) {
        const uint8_t b = next();
        data.push_back(b);
        escaped(b);
      }
    } else if (op % 4 == 1) {
      stream.insert(stream.end(), {IAC, static_cast<uint8_t>(251 + next() % 4), next()});
    } else if (op % 4 == 2) {
      stream.insert(stream.end(), {IAC, 250, next()});
      const size_t len = (size_t{next()} << 3) | (op >> 5);  // up to about 2 KB
      const uint8_t fill = next();
      for (size_t k = 0; k < len; ++k) escaped(static_cast<uint8_t>(fill + k));
      stream.insert(stream.end(), {IAC, 240});
    } else {
      stream.insert(stream.end(), {IAC, static_cast<uint8_t>(241 + next() % 9)});
    }
  }
  // Raw mode: a stream that opens like a telnet server is not the camera's, and a first 0xFF
  // waits for the byte after it.
  if (!rfc2217 && !stream.empty() && stream[0] == IAC &&
      (stream.size() == 1 || (stream[1] >= 251 && stream[1] <= 254))) {
    data.clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n < 1) return 0;
  const uint8_t how = in[0];
  ++in;
  --n;
  const bool rfc2217 = (how & 1) != 0, recipe = (how & 2) != 0;
  const auto mode = rfc2217 ? ComPortProtocol::Mode::Rfc2217 : ComPortProtocol::Mode::Raw;

  Bytes stream, expected;
  if (recipe) {
    build(in, n, rfc2217, stream, expected);
  } else {
    stream.assign(in, in + n);
  }

  // Reads cut by a small generator seeded from the first byte, and one byte at a time.
  Run cut(mode), bytewise(mode);
  if (how & 4) {
    cut.p.offer();
    bytewise.p.offer();
  }
  uint32_t seed = how | 1u;
  for (size_t at = 0; at < stream.size();) {
    seed = seed * 1103515245u + 12345u;
    const size_t len = std::min<size_t>(stream.size() - at, 1 + (seed >> 16) % 700);
    cut.feed(stream.data() + at, len);
    at += len;
  }
  for (uint8_t b : stream) bytewise.feed(&b, 1);

  check(cut.data == bytewise.data);
  check(cut.sent == bytewise.sent);
  check(cut.p.server() == bytewise.p.server());
  check(cut.p.serverBaudRate() == bytewise.p.serverBaudRate());
  check(cut.p.serverStopBits() == bytewise.p.serverStopBits());
  check(cut.sent.size() <= stream.size() + 256);
  if (recipe) check(cut.data == expected);

  // The inbox left undrained stays within its bound.
  Run flood(mode);
  for (int k = 0; k < 4 && !stream.empty(); ++k) {
    flood.p.receive(stream.data(), stream.size());
    check(flood.p.available() <= ComPortProtocol::kInboxLimit);
  }
  return 0;
}
