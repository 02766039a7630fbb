#include "link/net_address.h"

#include <algorithm>
#include <cctype>

namespace velnor {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool schemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// A host name: letters, digits, '-' and '.', in labels that are not empty.
bool validName(const std::string& h) {
  if (h.empty() || h.size() > 253 || h.front() == '.' || h.front() == '-') return false;
  if (h.find("..") != std::string::npos) return false;
  return std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; });
}

bool validIpv6(const std::string& h) {
  if (h.size() < 2 || h.find(':') == std::string::npos) return false;
  return std::all_of(h.begin(), h.end(), [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
}

const char* kForms = "rfc2217://HOST:PORT or tcp://HOST:PORT";

}  // namespace

bool looksLikeNetAddress(const std::string& text) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = text.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0])) || !std::all_of(scheme.begin(), scheme.end(), schemeChar)) {
    return false;
  }
  if (text.compare(colon, 3, "://") == 0) return true;
  scheme = lower(scheme);
  return scheme == "rfc2217" || scheme == "tcp";
}

ParsedNetAddress parseNetAddress(const std::string& text) {
  auto fail = [&](std::string why) { return ParsedNetAddress{std::nullopt, std::move(why)}; };
  const std::string quoted = "\"" + text + "\"";
  auto sep = text.find("://");
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || sep != colon) {
    return fail(quoted + " is no network address: write " + kForms);
  }
  NetAddress a;
  a.text = text;
  std::string scheme = lower(text.substr(0, sep));
  if (scheme == "rfc2217") {
    a.scheme = NetAddress::Scheme::Rfc2217;
  } else if (scheme == "tcp") {
    a.scheme = NetAddress::Scheme::Tcp;
  } else {
    return fail("unknown kind of address \"" + text.substr(0, sep) + "://\" in " + quoted + ": write " + kForms);
  }
  const std::string form = scheme + "://HOST:PORT";
  std::string rest = text.substr(sep + 3);
  if (rest.empty()) return fail("no host and no port in " + quoted + ": write " + form);
  std::string portText;
  bool hasPort = false;
  if (rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string::npos) return fail("unclosed '[' in " + quoted + ": write " + scheme + "://[IPv6]:PORT");
    a.host = rest.substr(1, close - 1);
    if (!validIpv6(a.host)) return fail("\"" + a.host + "\" in " + quoted + " is no IPv6 address");
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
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
  }
  if (!hasPort || portText.empty()) return fail("no port in " + quoted + ": write " + form);
  if (portText.size() > 5 ||
      !std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return fail("\"" + portText + "\" in " + quoted + " is no port number (1 to 65535)");
  }
  a.port = std::stoi(portText);
  if (a.port < 1 || a.port > 65535) return fail("port " + portText + " in " + quoted + " is out of range (1 to 65535)");
  return ParsedNetAddress{a, {}};
}

}  // namespace velnor
