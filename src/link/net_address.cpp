/*
 * Turns what the user typed where a device path goes into a NetAddress (scheme, TLS flag, host,
 * port) or into a message that names the fault and the form to write. looksLikeNetAddress decides
 * whether a text is meant as an address at all, and only such a text goes to parseNetAddress.
 * parseNetAddress checks the scheme first, then either a bracketed IPv6 host with an optional
 * interface or a name or IPv4 host, and the port last. hostPort writes host and port back out. The
 * helpers keep no state.
 */
#include "link/net_address.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace velnor {
namespace {

// The cast to unsigned char keeps std::tolower defined for bytes above 127; the string is taken by
// value, so the caller's copy is untouched.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool schemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// A host name: letters, digits, '-' and '.', in labels that are not empty.
bool validName(const std::string& h) {
  // 253 is the longest host name allowed; a leading '.' or '-' and any "..", which would be an
  // empty label in the middle, are refused.
  if (h.empty() || h.size() > 253 || h.front() == '.' || h.front() == '-') return false;
  if (h.find("..") != std::string::npos) return false;
  return std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

bool validIpv6(const std::string& h) {
  if (h.size() < 2 || h.find(':') == std::string::npos) return false;
  return std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
}

// An interface name as the system gives it (eth0, enp3s0, wlan0.1, br-lan).
bool validZone(const std::string& z) {
  // At most 15 characters from the set the examples above use.
  return !z.empty() && z.size() < 16 && std::all_of(z.begin(), z.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

// fe80::/10: reachable only through one named interface.
bool linkLocal(const std::string& h) {
  // The first group up to ':', lowercased: "FE90::1" gives "fe90", whose third digit is 8, 9, a or
  // b, so it is link-local; "fec0" and the three-digit "fe8" are not.
  const std::string first = lower(h.substr(0, h.find(':')));
  return first.size() == 4 && first[0] == 'f' && first[1] == 'e' && std::string("89ab").find(first[2]) != std::string::npos;
}

const char* kForms = "rfc2217://HOST:PORT or tcp://HOST:PORT (rfc2217+tls:// or tcp+tls:// for TLS)";

// The caller lowercases first, so "TCP" and "Tcp+TLS" match too.
bool ourScheme(const std::string& lowered) {
  return lowered == "rfc2217" || lowered == "tcp" || lowered == "rfc2217+tls" || lowered == "tcp+tls";
}

// A host of numbers only (digits, or 0x and hex digits, between dots) is an IPv4 address, and the
// system's resolver reads such forms loosely: a part with a leading zero in octal (010 is 8), a
// 0x part in hex, fewer than four parts as one number for the rest. Only four decimal parts of
// 0 to 255 without leading zeros say the same to the user and to the system.
bool numericLabel(const std::string& label) {
  // "0x" alone is not taken as hex (size must exceed 2) and then fails the digit test, so it is
  // not numeric.
  if (label.empty()) return false;
  if (label.size() > 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    return std::all_of(label.begin() + 2, label.end(), [](unsigned char c) { return std::isxdigit(c); });
  }
  return std::all_of(label.begin(), label.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Splits on every dot and keeps empty labels: "a..b" gives "a", "", "b", and "1.2.3." gives four
// labels, the last empty.
std::vector<std::string> labels(const std::string& host) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t dot = host.find('.', from);
    out.push_back(host.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) return out;
    from = dot + 1;
  }
}

// Whether the host is an IPv4 address in another form than four plain decimal parts.
bool looseIpv4(const std::string& host) {
  const std::vector<std::string> parts = labels(host);
  if (!std::all_of(parts.begin(), parts.end(), numericLabel)) return false;
  // Numeric with other than four parts: "10.1" or "167772161" is read by the resolver as one
  // address.
  if (parts.size() != 4) return true;
  return std::any_of(parts.begin(), parts.end(), [](const std::string& p) {
    return p.size() > 3 || (p.size() > 1 && p[0] == '0') || !std::all_of(p.begin(), p.end(), [](unsigned char c) {
      return std::isdigit(c);
    }) || std::stoi(p) > 255;
  });
}

}  // namespace

// A Windows drive path such as "C:\x" has a letter scheme, but no "://" follows and "c" is not
// ours, so it stays a device path.
bool looksLikeNetAddress(const std::string& text) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = text.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0])) || !std::all_of(scheme.begin(), scheme.end(), schemeChar)) {
    return false;
  }
  if (text.compare(colon, 3, "://") == 0) return true;
  scheme = lower(scheme);
  return ourScheme(scheme);
}

ParsedNetAddress parseNetAddress(const std::string& text) {
  auto fail = [&](std::string why) { return ParsedNetAddress{std::nullopt, std::move(why)}; };
  const std::string quoted = "\"" + text + "\"";
  auto sep = text.find("://");
  auto colon = text.find(':');
  // The first ':' must be the one of "://", so "tcp:host:4001" is refused with the forms to write.
  if (colon == std::string::npos || colon == 0 || sep != colon) {
    return fail(quoted + " is no network address: write " + kForms);
  }
  NetAddress a;
  a.text = text;
  std::string scheme = lower(text.substr(0, sep));
  if (!ourScheme(scheme)) {
    return fail("unknown kind of address \"" + text.substr(0, sep) + "://\" in " + quoted + ": write " + kForms);
  }
  // The scheme is one of the four by now; the size test keeps the comparison inside the string.
  a.tls = scheme.size() > 4 && scheme.compare(scheme.size() - 4, 4, "+tls") == 0;
  // rfind from position 0 is a starts-with test: "rfc2217" and "rfc2217+tls" give Rfc2217, the
  // rest Tcp.
  a.scheme = scheme.rfind("rfc2217", 0) == 0 ? NetAddress::Scheme::Rfc2217 : NetAddress::Scheme::Tcp;
  const std::string form = scheme + "://HOST:PORT";
  std::string rest = text.substr(sep + 3);
  if (rest.empty()) return fail("no host and no port in " + quoted + ": write " + form);
  std::string portText;
  bool hasPort = false;
  if (rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string::npos) return fail("unclosed '[' in " + quoted + ": write " + scheme + "://[IPv6]:PORT");
    a.host = rest.substr(1, close - 1);
    // A link-local address is the same on every interface: which one to use is written after a
    // '%' (as "%25" in a URL, the escaped '%').
    std::string zone;
    if (const size_t pct = a.host.find('%'); pct != std::string::npos) {
      zone = a.host.substr(pct + 1);
      // "[fe80::1%25eth0]" gives "eth0"; a zone that is just "25" is kept, since nothing follows
      // the escape.
      if (zone.rfind("25", 0) == 0 && zone.size() > 2) zone = zone.substr(2);
      a.host = a.host.substr(0, pct);
      if (!validZone(zone)) {
        return fail("\"" + zone + "\" in " + quoted + " is no interface name: write [ADDRESS%INTERFACE], as in [fe80::1%eth0]");
      }
    }
    if (!validIpv6(a.host)) return fail("\"" + a.host + "\" in " + quoted + " is no IPv6 address");
    if (zone.empty() && linkLocal(a.host)) {
      return fail("the link-local address \"" + a.host + "\" in " + quoted +
                  " needs the interface it is reached through: write [" + a.host + "%INTERFACE], as in [" + a.host +
                  "%eth0]");
    }
    // The zone goes back with a single '%', so host is "fe80::1%eth0", and hostPort brackets it
    // again.
    if (!zone.empty()) a.host += "%" + zone;
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      // "[::1]" with nothing after is no error here; it fails later as "no port".
      if (after.front() != ':') return fail("unexpected \"" + after + "\" after the host in " + quoted);
      hasPort = true;
      portText = after.substr(1);
    }
  } else {
    auto last = rest.rfind(':');
    a.host = last == std::string::npos ? rest : rest.substr(0, last);
    if (last != std::string::npos) {
      hasPort = true;
      portText = rest.substr(last + 1);
    }
    if (a.host.find(':') != std::string::npos) {
      return fail("an IPv6 address goes in brackets: write " + scheme + "://[IPv6]:PORT, not " + quoted);
    }
    if (a.host.empty()) return fail("no host in " + quoted + ": write " + form);
    if (!validName(a.host)) return fail("\"" + a.host + "\" in " + quoted + " is no host name or address");
    if (looseIpv4(a.host)) {
      return fail("\"" + a.host + "\" in " + quoted +
                  " is no plain IPv4 address (a leading zero reads as octal, 0x as hex): write four numbers from 0 "
                  "to 255 without leading zeros, as in 192.168.1.10");
    }
  }
  if (!hasPort || portText.empty()) return fail("no port in " + quoted + ": write " + form);
  // Five digits at most keeps std::stoi from overflowing; the range test then refuses "0" and
  // "99999".
  if (portText.size() > 5 ||
      !std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return fail("\"" + portText + "\" in " + quoted + " is no port number (1 to 65535)");
  }
  a.port = std::stoi(portText);
  if (a.port < 1 || a.port > 65535) return fail("port " + portText + " in " + quoted + " is out of range (1 to 65535)");
  return ParsedNetAddress{a, {}};
}

std::string hostPort(const NetAddress& address) {
  // The host has a ':' only when it is an IPv6 address, zone included, and only then is it
  // bracketed.
  const std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
  return host + ":" + std::to_string(address.port);
}

}  // namespace velnor
