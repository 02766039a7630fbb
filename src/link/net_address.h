// The address of a camera behind a serial device server, as the user writes it where a device
// path goes: rfc2217://HOST:PORT (line settings sent over the network) or tcp://HOST:PORT (raw
// bytes; the server's own line settings hold), either inside TLS as rfc2217+tls://HOST:PORT or
// tcp+tls://HOST:PORT. HOST is a name, an IPv4 address or [IPv6].
#pragma once

#include <optional>
#include <string>

namespace velnor {

struct NetAddress {
  enum class Scheme { Rfc2217, Tcp };
  Scheme scheme = Scheme::Rfc2217;
  // The connection runs inside TLS, the server's certificate checked against HOST.
  bool tls = false;
  std::string host;  // without the brackets of an IPv6 address
  int port = 0;
  std::string text;  // as the user wrote it
};

struct ParsedNetAddress {
  std::optional<NetAddress> address;
  std::string error;  // why the text is no address, when address is empty
};

// True when the text is meant as a network address rather than a device path: it names a
// scheme ("word://", or one of ours followed by ':'). Such a text is parsed and refused when
// malformed; anything else is a device path.
bool looksLikeNetAddress(const std::string& text);

ParsedNetAddress parseNetAddress(const std::string& text);

// HOST:PORT as written after the scheme, an IPv6 address in brackets.
std::string hostPort(const NetAddress& address);

}  // namespace velnor
