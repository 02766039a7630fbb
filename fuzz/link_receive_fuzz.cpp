// Bytes from the line, fed through a serial port into the link's receive path: the reply
// parser, stray-byte display, the busy flag, the answer rule and the hand-over of valid replies.
//
// Input: one mode byte, then the line bytes.
//   bit 0     fix-up: every whole 7-byte group is made a valid reply (R0 bit 7 set, checksum
//             completed), so the valid-reply path is reached and every group must be routed
//   bit 1     "COMM Mode" on "1:N" instead of "1:1"
//   bits 2-4  bytes per receive notification, minus one
//   bit 5     send a read whenever the link is free, as a page read chain does (resent when
//             its answer is lost or spoiled, as a page's reads are)
//   bit 6     the reads are a transfer's word reads, resent when their answer is lost or spoiled
//   bit 7     time passes between notifications (30 ms: the line settles, resends fall due)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/link.h"
#include "toolkit/control.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace {

class FuzzPort : public velnor::SerialPort {
 public:
  void setPortNumber(int) override {}
  void setBaudRate(int) override {}
  void setStopBits(int) override {}
  bool open() override { return open_ = true; }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  bool write(const uint8_t*, size_t) override { return true; }
  size_t read(uint8_t* data, size_t max) override {
    size_t n = 0;
    while (n < max && !rx_.empty()) {
      data[n++] = rx_.front();
      rx_.pop_front();
    }
    return n;
  }
  size_t bytesAvailable() const override { return rx_.size(); }
  int errorCode() const override { return 0; }
  std::string errorString() const override { return {}; }
  std::string deviceName() const override { return "fuzz"; }

  void deliver(const uint8_t* data, size_t n) {
    rx_.insert(rx_.end(), data, data + n);
    if (onReceive) onReceive();
  }

 private:
  bool open_ = false;
  std::deque<uint8_t> rx_;
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const bool fixUp = mode & 0x01;
  const bool oneToN = mode & 0x02;
  const size_t chunk = static_cast<size_t>((mode >> 2) & 0x07) + 1;
  const bool chain = mode & 0x20;
  const bool transfer = mode & 0x40;
  const bool timePasses = mode & 0x80;

  std::vector<uint8_t> line(data + 1, data + size);
  const size_t groups = line.size() / 7;
  if (fixUp) {
    for (size_t g = 0; g < groups; ++g) {
      uint8_t* f = line.data() + 7 * g;
      f[0] |= 0x80;
      f[6] = velnor::frameChecksum(f, 6);
    }
  }

  tk::Form form("Form1", "VELNOR", 800, 600, nullptr);
  auto& status = form.add<tk::StatusBar>("StatusBar1", std::vector<int>{110, 280, 288});
  auto& commMode = form.add<tk::RadioGroup>("CommMode", "COMM Mode", std::vector<std::string>{"1:1", "1:N"}, 2,
                                            oneToN ? 1 : 0);
  tk::Screen screen;
  tk::VirtualClock clock;
  FuzzPort port;
  velnor::Link link(port, velnor::LinkUi{&status, &screen, nullptr, &commMode, nullptr, &clock});
  link.trace = [](const char*, const std::string& hex) { check(!hex.empty()); };

  std::vector<velnor::Frame> routed;
  // No router: a valid reply is checked, kept and the busy flag cleared, as a handler ends.
  link.onValidReply = [&] {
    velnor::Frame r;
    for (int i = 0; i < 7; ++i) r[static_cast<size_t>(i)] = link.R(i);
    check(velnor::frameSumIsZero(r.data()));
    check((r[0] & 0x80) != 0);
    check(status.panel(2) == velnor::frameHex(r.data()));
    routed.push_back(r);
    link.clearBusy();
  };
  // A reply known to be stale (a repeat of the answer just taken) is passed over, with its
  // reason: it is accounted for in its place all the same.
  bool heldBroken = false;
  link.fateObservers.push_back([&](const char* fate) {
    check(fate != nullptr);
    // A frame that does not echo the memory word outstanding was read out of step: the line
    // settles over the frames behind it, as behind a held frame broken.
    // So does an error answer to a read that goes out again: it may have been read out of step,
    // and the rest of it must not start the next frame.
    if (std::string(fate) == velnor::verdictText(velnor::Verdict::HeldBroken) ||
        std::string(fate) == velnor::verdictText(velnor::Verdict::OutOfStep) ||
        std::string(fate) == velnor::verdictText(velnor::Verdict::ReadRefused))
      heldBroken = true;
    velnor::Frame r;
    for (int i = 0; i < 7; ++i) r[static_cast<size_t>(i)] = link.R(i);
    check(velnor::frameSumIsZero(r.data()));
    routed.push_back(r);
  });
  check(link.CnctDataLink(1, 38400, 0));
  link.setTransfer(transfer);
  uint16_t word = 0;

  for (size_t off = 0; off < line.size(); off += chunk) {
    if (chain && link.Trans_chk()) {
      if (transfer) {
        link.send(0x90, static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF), 0, 0, 2);
        word = static_cast<uint16_t>((word + 1) & 0x3FF);
      } else {
        link.send(0x89, 0x11, 0, 0, 0, 1);
      }
    }
    size_t n = std::min(chunk, line.size() - off);
    port.deliver(line.data() + off, n);
    if (timePasses) clock.advance(30);
    check(link.busy() == 0 || link.busy() == 1);
    check(screen.cursor() == (link.busy() ? tk::Cursor::Hourglass : tk::Cursor::Default));
    // Only a transfer's word, or a read (sub-command bit 7 clear), is ever sent again: never a
    // write.
    check(transfer || !link.machine().resendWait() || (link.machine().frame()[1] & 0x80) == 0);
  }

  if (fixUp && !timePasses) {
    // Whole valid frames back to back are each routed or passed over, in order, whatever the
    // delivery: nothing spoils the line, so nothing is discarded. (With time passing between
    // deliveries, a frame split by a silence is dropped before the next command, as it must be.)
    // A frame that repeats its first byte is held until the line is quiet behind it (the last one
    // may still be held here, with no time passing); a whole frame right behind it that is not
    // its copy spoils it, and the line settles over the rest: then the frames up to it are routed
    // in order, and no more.
    const size_t held = link.machine().holding() ? 1 : 0;
    check(heldBroken ? routed.size() <= groups : routed.size() + held == groups);
    for (size_t g = 0; g < routed.size(); ++g) {
      for (size_t i = 0; i < 7; ++i) check(routed[g][i] == line[7 * g + i]);
    }
  }
  return 0;
}
