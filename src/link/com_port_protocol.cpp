#include "link/com_port_protocol.h"

#include <algorithm>

#include "toolkit/value_text.h"

namespace velnor {
namespace {

// Telnet commands (RFC 854).
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
// Options.
constexpr uint8_t kBinary = 0, kSuppressGoAhead = 3, kComPortOption = 44;
// Client commands of the COM-PORT-OPTION; the server answers each with the command plus 100.
constexpr uint8_t kSetBaudRate = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4, kSetControl = 5;
constexpr uint8_t kFlowControlSuspend = 8, kFlowControlResume = 9;
constexpr uint8_t kServerOffset = 100;
constexpr uint8_t kParityNone = 1;
constexpr uint8_t kControlNoFlow = 1, kControlDtrOn = 8, kControlRtsOn = 11;

// The options the tool takes part in, the same on both sides. Every other one is refused.
bool wanted(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
}

bool isNegotiation(uint8_t b) { return b >= kWill && b <= kDont; }

}  // namespace

ComPortProtocol::ComPortProtocol(Mode mode, std::function<void(const uint8_t*, size_t)> toNetwork)
    : mode_(mode), toNetwork_(std::move(toNetwork)) {}

void ComPortProtocol::start() {
  if (started_) return;
  started_ = true;
  if (mode_ == Mode::Raw) {
    flushHeld();
    return;
  }
  // The server's negotiation may have come before (it usually opens at once).
  if (heardTelnet_) offer();
  if (server_ == Server::Agreed) {
    sendSettings();
    flushHeld();
  }
}

void ComPortProtocol::offer() {
  if (mode_ != Mode::Rfc2217 || offered_ || !started_ || server_ == Server::NotTelnet) return;
  offered_ = true;
  if (us_[kBinary] == Opt::No) {
    us_[kBinary] = Opt::WantYes;
    sendCommand(kWill, kBinary);
  }
  if (him_[kBinary] == Opt::No) {
    him_[kBinary] = Opt::WantYes;
    sendCommand(kDo, kBinary);
  }
  if (us_[kComPortOption] == Opt::No && server_ == Server::Unknown) {
    us_[kComPortOption] = Opt::WantYes;
    sendCommand(kWill, kComPortOption);
  }
}

void ComPortProtocol::setBaudRate(int baud) {
  if (baud == baud_) return;
  baud_ = baud;
  // Data held was written for the line as it was.
  if (!ready() || suspended_) held_.clear();
  if (ready() && mode_ == Mode::Rfc2217) sendBaud();
}

void ComPortProtocol::setStopBits(int bits) {
  bits = bits == 2 ? 2 : 1;
  if (bits == stopBits_) return;
  stopBits_ = bits;
  if (!ready() || suspended_) held_.clear();
  if (ready() && mode_ == Mode::Rfc2217) sendStop();
}

void ComPortProtocol::send(const uint8_t* data, size_t n) {
  if (n == 0) return;
  if (!ready() || suspended_) {
    held_.insert(held_.end(), data, data + std::min(n, kHeldLimit - held_.size()));
    return;
  }
  if (mode_ == Mode::Rfc2217) {
    sendEscaped(data, n);
  } else {
    out(data, n);
  }
}

void ComPortProtocol::flushHeld() {
  std::vector<uint8_t> held;
  held.swap(held_);
  if (!held.empty()) send(held.data(), held.size());
}

void ComPortProtocol::sendEscaped(const uint8_t* data, size_t n) {
  size_t from = 0;
  for (size_t i = 0; i < n; ++i) {
    if (data[i] != kIac) continue;
    // The run up to and including the 0xFF, then the 0xFF once more.
    out(data + from, i + 1 - from);
    out(&kIac, 1);
    from = i + 1;
  }
  if (from < n) out(data + from, n - from);
}

void ComPortProtocol::sendCommand(uint8_t command, uint8_t option) {
  const uint8_t b[3] = {kIac, command, option};
  out(b, 3);
}

void ComPortProtocol::sendOption(uint8_t command, const uint8_t* value, size_t n) {
  const uint8_t head[4] = {kIac, kSb, kComPortOption, command};
  out(head, 4);
  sendEscaped(value, n);
  const uint8_t tail[2] = {kIac, kSe};
  out(tail, 2);
}

void ComPortProtocol::sendBaud() {
  askedBaud_.push_back(baud_);
  auto v = static_cast<uint32_t>(baud_);
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  sendOption(kSetBaudRate, b, 4);
}

void ComPortProtocol::sendStop() {
  askedStop_.push_back(stopBits_);
  const uint8_t b = static_cast<uint8_t>(stopBits_);
  sendOption(kSetStopSize, &b, 1);
}

void ComPortProtocol::sendSettings() {
  sendBaud();
  const uint8_t eight = 8, none = kParityNone;
  askedDataSize_.push_back(eight);
  sendOption(kSetDataSize, &eight, 1);
  askedParity_.push_back(none);
  sendOption(kSetParity, &none, 1);
  sendStop();
  // No handshake, with DTR and RTS raised: a camera that waits for its CTS sees it, and one
  // wired without CTS to the server never holds the server's output back. One frame at a time
  // never fills a buffer that a handshake would guard.
  for (uint8_t c : {kControlNoFlow, kControlDtrOn, kControlRtsOn}) sendOption(kSetControl, &c, 1);
}

void ComPortProtocol::receive(const uint8_t* data, size_t n) {
  if (n == 0) return;
  if (mode_ == Mode::Raw) {
    if (server_ == Server::TelnetOnRaw) return;
    // A telnet server opens with IAC WILL/WONT/DO/DONT; a camera only ever answers, and no frame
    // of it begins so. Only the very first bytes are looked at.
    if (rawFirstHeld_) {
      rawFirstHeld_ = false;
      if (isNegotiation(data[0])) {
        server_ = Server::TelnetOnRaw;
        return;
      }
      toInbox(&kIac, 1);
    } else if (!heardAnything_) {
      heardAnything_ = true;
      if (data[0] == kIac) {
        if (n == 1) {
          rawFirstHeld_ = true;
          return;
        }
        if (isNegotiation(data[1])) {
          server_ = Server::TelnetOnRaw;
          return;
        }
      }
    }
    toInbox(data, n);
    return;
  }

  if (server_ == Server::NotTelnet) return;
  if (!heardAnything_) {
    heardAnything_ = true;
    // An RFC 2217 server's first word is telnet; data first is a raw server in front of a
    // camera (or a text turning the connection away).
    if (data[0] != kIac) {
      server_ = Server::NotTelnet;
      return;
    }
    // The server has begun: the tool's own requests go out before its answers, whatever the
    // reads the server's bytes come in.
    heardTelnet_ = true;
    offer();
  }
  size_t i = 0;
  while (i < n) {
    if (state_ == State::Data) {
      // The camera's bytes up to the next IAC, as one run.
      const uint8_t* end = std::find(data + i, data + n, kIac);
      const auto run = static_cast<size_t>(end - (data + i));
      toInbox(data + i, run);
      i += run;
      if (i == n) break;
    }
    parse(data[i++]);
  }
}

void ComPortProtocol::parse(uint8_t b) {
  switch (state_) {
    case State::Data:
      if (b == kIac) {
        state_ = State::Iac;
      } else {
        toInbox(&b, 1);
      }
      break;
    case State::Iac:
      iacCommand(b);
      break;
    case State::Negotiation:
      state_ = State::Data;
      negotiate(command_, b);
      break;
    case State::SbOption:
      sbOption_ = b;
      sbLength_ = 0;
      sbOverlong_ = false;
      state_ = State::Sb;
      break;
    case State::Sb:
      if (b == kIac) {
        state_ = State::SbIac;
      } else {
        sbAppend(b);
      }
      break;
    case State::SbIac:
      if (b == kIac) {
        state_ = State::Sb;
        sbAppend(kIac);
        break;
      }
      if (b == kSe) {
        state_ = State::Data;
        subnegotiation();
        break;
      }
      // A command inside a subnegotiation breaks it: the subnegotiation is dropped, and the
      // command is read as one, so that a broken one cannot swallow the stream.
      iacCommand(b);
      break;
  }
}

void ComPortProtocol::sbAppend(uint8_t b) {
  if (sbLength_ < sb_.size()) {
    sb_[sbLength_++] = b;
  } else {
    sbOverlong_ = true;
  }
}

void ComPortProtocol::iacCommand(uint8_t b) {
  if (b == kIac) {
    state_ = State::Data;
    toInbox(&kIac, 1);
  } else if (isNegotiation(b)) {
    command_ = b;
    state_ = State::Negotiation;
  } else if (b == kSb) {
    state_ = State::SbOption;
  } else {
    // NOP, GO-AHEAD, a stray SE and the rest: nothing the tool acts on.
    state_ = State::Data;
  }
}

void ComPortProtocol::negotiate(uint8_t command, uint8_t option) {
  // Each side of each option is off, asked for by us, or on (RFC 1143, without the queue: the
  // tool never turns an option off itself). A request for what is on already gets no answer, so
  // two ends cannot loop.
  const bool theirs = command == kWill || command == kWont;
  Opt& s = theirs ? him_[option] : us_[option];
  const uint8_t yes = theirs ? kDo : kWill, no = theirs ? kDont : kWont;
  if (command == kWill || command == kDo) {
    if (s == Opt::WantYes) {
      s = Opt::Yes;
    } else if (s == Opt::No) {
      if (wanted(option)) {
        s = Opt::Yes;
        sendCommand(yes, option);
      } else {
        sendCommand(no, option);
      }
    }
    if (option == kComPortOption && s == Opt::Yes) agreed();
  } else {
    if (s == Opt::Yes) sendCommand(no, option);
    s = Opt::No;
    // DONT COM-PORT-OPTION: the server will not take the line settings from us.
    if (option == kComPortOption && command == kDont) refused();
  }
}

void ComPortProtocol::agreed() {
  if (server_ != Server::Unknown) return;
  server_ = Server::Agreed;
  if (!started_) return;
  sendSettings();
  flushHeld();
}

void ComPortProtocol::refused() {
  if (server_ == Server::Unknown) server_ = Server::Refused;
}

void ComPortProtocol::subnegotiation() {
  // Only the COM-PORT-OPTION's, once agreed, and only whole ones; every other option's (agreed
  // to or not) is none of the tool's business.
  if (sbOverlong_ || sbOption_ != kComPortOption || server_ != Server::Agreed || sbLength_ < 1) return;
  const uint8_t* b = sb_.data();
  // Each setting is answered with what the server's port now runs at: a rate or a frame format
  // its port cannot do would put every frame on the line wrongly. An answer of 0 tells nothing.
  const auto check = [this](std::deque<int>& asked, int got, const char* what) {
    if (asked.empty()) return;
    const int want = asked.front();
    asked.pop_front();
    if (got != 0 && got != want && lineMismatch_.empty()) lineMismatch_ = lineSettingText(what, got, want);
  };
  // Answers with a value; the flow control commands come alone.
  const bool valued = sbLength_ >= 2;
  switch (b[0]) {
    case kServerOffset + kSetBaudRate:
      if (sbLength_ < 5) break;
      serverBaud_ = static_cast<int>((uint32_t{b[1]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 8) | b[4]);
      check(askedBaud_, serverBaud_, "baud");
      break;
    case kServerOffset + kSetStopSize:
      if (!valued) break;
      serverStop_ = b[1];
      check(askedStop_, serverStop_, "stop");
      break;
    case kServerOffset + kSetDataSize:
      if (valued) check(askedDataSize_, b[1], "data");
      break;
    case kServerOffset + kSetParity:
      if (valued) check(askedParity_, b[1], "parity");
      break;
    case kServerOffset + kFlowControlSuspend:
      suspended_ = true;
      break;
    case kServerOffset + kFlowControlResume:
      if (suspended_) {
        suspended_ = false;
        flushHeld();
      }
      break;
    default:
      // SET-CONTROL answers, NOTIFY-LINESTATE, NOTIFY-MODEMSTATE and the rest are noted nowhere:
      // a server in front of a pseudo-terminal cannot set DTR or RTS, and the camera has no
      // modem lines.
      break;
  }
}

void ComPortProtocol::toInbox(const uint8_t* data, size_t n) {
  if (n == 0) return;
  const size_t room = kInboxLimit - available();
  const size_t keep = std::min(n, room);
  dropped_ += n - keep;
  if (keep == 0) return;
  if (inboxHead_ > 0 && inboxHead_ * 2 >= inbox_.size()) {
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(inboxHead_));
    inboxHead_ = 0;
  }
  inbox_.insert(inbox_.end(), data, data + keep);
}

size_t ComPortProtocol::take(uint8_t* out, size_t max) {
  size_t n = std::min(max, available());
  std::copy(inbox_.begin() + static_cast<std::ptrdiff_t>(inboxHead_),
            inbox_.begin() + static_cast<std::ptrdiff_t>(inboxHead_ + n), out);
  inboxHead_ += n;
  if (inboxHead_ == inbox_.size()) {
    inbox_.clear();
    inboxHead_ = 0;
  }
  return n;
}

std::string serverMismatchText(ComPortProtocol::Server server, const std::string& hostPort) {
  const std::string at = "the server at " + hostPort;
  switch (server) {
    case ComPortProtocol::Server::NotTelnet:
      return at + " does not speak RFC 2217 (its first bytes are no telnet negotiation); use tcp://" + hostPort;
    case ComPortProtocol::Server::Refused:
      return at + " speaks telnet but refuses RFC 2217's COM port option; switch RFC 2217 on in the server"
                  " (ser2net: telnet(rfc2217)), or serve the port raw and use tcp://" + hostPort;
    case ComPortProtocol::Server::TelnetOnRaw:
      return at + " speaks telnet, not raw TCP; use rfc2217://" + hostPort;
    default:
      return {};
  }
}

std::string lineSettingText(const std::string& what, int got, int asked) {
  const auto grouped = [](int v) { return text::grouped(static_cast<uint64_t>(v < 0 ? 0 : v)); };
  const auto parity = [](int v) -> std::string {
    static const char* const names[] = {"?", "no", "odd", "even", "mark", "space"};
    return v >= 1 && v <= 5 ? std::string(names[v]) + " parity" : "parity " + std::to_string(v);
  };
  const auto stop = [](int v) -> std::string { return v == 3 ? "1.5 stop bits" : v == 1 ? "1 stop bit" : std::to_string(v) + " stop bits"; };
  std::string set, wanted;
  if (what == "baud") {
    set = grouped(got) + " baud";
    wanted = grouped(asked) + " baud";
  } else if (what == "data") {
    set = std::to_string(got) + " data bits";
    wanted = std::to_string(asked) + " data bits";
  } else if (what == "parity") {
    set = parity(got);
    wanted = parity(asked);
  } else {
    set = stop(got);
    wanted = stop(asked);
  }
  return "set its serial port to " + set + " when asked for " + wanted + "; its port cannot run the camera's line so";
}

std::string noAgreementText(bool heardTelnet, bool heardAnything, const std::string& hostPort, int seconds) {
  const std::string at = "the server at " + hostPort, within = " within " + std::to_string(seconds) + " s";
  if (heardTelnet) {
    return at + " speaks telnet but did not agree to RFC 2217's COM port option" + within +
           "; switch RFC 2217 on in the server (ser2net: telnet(rfc2217)), or serve the port raw and use tcp://" +
           hostPort;
  }
  if (heardAnything) return serverMismatchText(ComPortProtocol::Server::NotTelnet, hostPort);
  return at + " does not speak RFC 2217 (no telnet negotiation" + within + "); use tcp://" + hostPort;
}

}  // namespace velnor
