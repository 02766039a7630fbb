#include "link/com_port_protocol.h"

#include <libtelnet.h>

#include <algorithm>

namespace velnor {
namespace {

constexpr uint8_t kComPortOption = 44;
// Client commands of the COM-PORT-OPTION; the server answers each with the command plus 100.
constexpr uint8_t kSetBaudRate = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4, kSetControl = 5;
constexpr uint8_t kServerOffset = 100;
constexpr uint8_t kParityNone = 1;
constexpr uint8_t kControlHardwareFlow = 3, kControlDtrOn = 8;

// The options this side takes part in; the library refuses every other one the server offers.
// Binary both ways, so that no byte of a frame is taken for a line ending.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {kComPortOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

}  // namespace

ComPortProtocol::ComPortProtocol(Mode mode, std::function<void(const uint8_t*, size_t)> toNetwork)
    : mode_(mode), toNetwork_(std::move(toNetwork)) {
  if (mode_ == Mode::Rfc2217) telnet_ = telnet_init(kOptions, &ComPortProtocol::onEvent, 0, this);
  if (mode_ == Mode::Rfc2217 && !telnet_) failed_ = true;
}

ComPortProtocol::~ComPortProtocol() {
  if (telnet_) telnet_free(telnet_);
}

void ComPortProtocol::onEvent(telnet_t*, telnet_event_t* ev, void* self) {
  static_cast<ComPortProtocol*>(self)->handle(ev);
}

void ComPortProtocol::handle(telnet_event_t* ev) {
  switch (ev->type) {
    case TELNET_EV_SEND:
      out(reinterpret_cast<const uint8_t*>(ev->data.buffer), ev->data.size);
      break;
    case TELNET_EV_DATA:
      inbox_.insert(inbox_.end(), reinterpret_cast<const uint8_t*>(ev->data.buffer),
                    reinterpret_cast<const uint8_t*>(ev->data.buffer) + ev->data.size);
      break;
    case TELNET_EV_DO:
      if (ev->neg.telopt == kComPortOption) comPortAccepted_ = true;
      break;
    case TELNET_EV_SUBNEGOTIATION: {
      if (ev->sub.telopt != kComPortOption || ev->sub.size < 2) break;
      const auto* b = reinterpret_cast<const uint8_t*>(ev->sub.buffer);
      if (b[0] == kServerOffset + kSetBaudRate && ev->sub.size >= 5) {
        serverBaud_ = static_cast<int>((uint32_t{b[1]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 8) | b[4]);
      } else if (b[0] == kServerOffset + kSetStopSize) {
        serverStop_ = b[1];
      }
      break;
    }
    case TELNET_EV_ERROR:
      failed_ = true;
      break;
    default:
      break;
  }
}

void ComPortProtocol::sendOption(uint8_t command, const uint8_t* value, size_t n) {
  uint8_t b[8];
  b[0] = command;
  for (size_t i = 0; i < n && i + 1 < sizeof b; ++i) b[i + 1] = value[i];
  // The library escapes a 0xFF in the value.
  telnet_subnegotiation(telnet_, kComPortOption, reinterpret_cast<const char*>(b), n + 1);
}

void ComPortProtocol::sendBaud() {
  auto v = static_cast<uint32_t>(baud_);
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  sendOption(kSetBaudRate, b, 4);
}

void ComPortProtocol::sendStop() {
  const uint8_t b = static_cast<uint8_t>(stopBits_);
  sendOption(kSetStopSize, &b, 1);
}

void ComPortProtocol::start() {
  if (started_) return;
  started_ = true;
  if (telnet_) {
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_WILL, kComPortOption);
    // The settings follow the offer at once: a server that takes the option acts on them in
    // order, before the data behind them.
    sendBaud();
    const uint8_t eight = 8, none = kParityNone;
    sendOption(kSetDataSize, &eight, 1);
    sendOption(kSetParity, &none, 1);
    sendStop();
    for (uint8_t c : {kControlHardwareFlow, kControlDtrOn}) sendOption(kSetControl, &c, 1);
  }
  std::vector<uint8_t> early;
  early.swap(early_);
  if (!early.empty()) send(early.data(), early.size());
}

void ComPortProtocol::setBaudRate(int baud) {
  if (baud == baud_ && started_) return;
  baud_ = baud;
  if (started_ && telnet_) sendBaud();
}

void ComPortProtocol::setStopBits(int bits) {
  bits = bits == 2 ? 2 : 1;
  if (bits == stopBits_ && started_) return;
  stopBits_ = bits;
  if (started_ && telnet_) sendStop();
}

void ComPortProtocol::send(const uint8_t* data, size_t n) {
  if (n == 0) return;
  if (!started_) {
    early_.insert(early_.end(), data, data + n);
    return;
  }
  if (telnet_) {
    telnet_send(telnet_, reinterpret_cast<const char*>(data), n);
  } else {
    out(data, n);
  }
}

void ComPortProtocol::receive(const uint8_t* data, size_t n) {
  if (n == 0) return;
  if (telnet_) {
    telnet_recv(telnet_, reinterpret_cast<const char*>(data), n);
  } else {
    inbox_.insert(inbox_.end(), data, data + n);
  }
}

size_t ComPortProtocol::take(uint8_t* out, size_t max) {
  size_t n = std::min(max, available());
  std::copy(inbox_.begin() + static_cast<std::ptrdiff_t>(inboxHead_),
            inbox_.begin() + static_cast<std::ptrdiff_t>(inboxHead_ + n), out);
  inboxHead_ += n;
  if (inboxHead_ == inbox_.size()) {
    inbox_.clear();
    inboxHead_ = 0;
  } else if (inboxHead_ > 4096 && inboxHead_ * 2 > inbox_.size()) {
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(inboxHead_));
    inboxHead_ = 0;
  }
  return n;
}

}  // namespace velnor
