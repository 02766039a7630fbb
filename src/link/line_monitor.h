// The line monitor's record: every frame, stray run and acknowledge byte on the line with its
// time, and for each reply the handler it was routed to. It keeps the newest `capacity` entries
// in a ring of fixed-size entries, so a day-long repeat loop keeps memory flat.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/link.h"

namespace tk {
class Control;
class Form;
}  // namespace tk

namespace velnor {

class Router;

inline constexpr const char* kLineMonitorSaveError = "The line monitor could not be saved.";

class LineMonitor {
 public:
  static constexpr size_t kCapacity = 100000;
  // A stray run keeps its first bytes and its length, however long it is: it is one entry, so
  // a burst of garbage cannot push the frames before it out of the ring.
  static constexpr size_t kMaxBytes = 8;

  struct Entry {
    int64_t ms = 0;  // since the monitor started (a stray run: when it began)
    LineKind kind = LineKind::Sent;
    uint8_t size = 0;             // bytes kept in `bytes`
    bool routed = false;          // a reply that went through the routing table
    uint8_t bytes[kMaxBytes] = {};
    uint32_t length = 0;          // bytes on the line (more than `size` for a long stray run)
    const char* handler = nullptr;  // the reply handler it went to (nullptr: none)
    // A reply: passed over (why), or taken by the connection start-up. A frame sent: a resend.
    const char* fate = nullptr;
    // A Port entry: what happened (PortEvent::What) and the line settings then.
    uint8_t port = 0;
    uint8_t stopBits = 0;
    uint32_t rate = 0;
    // A frame sent: the setting a person changed to send it. A reply: the first setting it
    // showed, and how many more it showed (kept for the life of the program, so entries copied
    // elsewhere stay valid).
    const char* setting = nullptr;
    uint16_t alsoShown = 0;
  };

  // What the window shows: one class or all, only the lines that tell of trouble, and only the
  // lines holding a text (case aside).
  struct Filter {
    int classFilter = -1;
    bool errorsOnly = false;
    std::string search;
  };

  explicit LineMonitor(std::function<int64_t()> nowMs, size_t capacity = kCapacity);

  // Records what the link and the routing report from now on; with the form, also which
  // settings a person changed and a reply showed.
  void attach(Link& link, Router& router, tk::Form* form = nullptr);
  void replyWrote(const tk::Control& c);
  void record(const LineEvent& e);
  void routed(const char* handler);
  void fated(const char* fate);
  void notedSent(const char* note);
  void portChanged(const PortEvent& e);

  size_t size() const { return count_; }
  size_t capacity() const { return capacity_; }
  // Entries oldest first.
  const Entry& at(size_t i) const { return ring_[(start_ + i) % capacity_]; }
  // Entries ever recorded, including those the ring has let go.
  uint64_t total() const { return total_; }
  // Entries are numbered in the order recorded, from 0; a number stays with its entry while the
  // ring holds it, so a view can follow entries while the ring turns. The oldest held:
  uint64_t firstNumber() const { return total_ - count_; }
  // The entry with this number, or nullptr once the ring has let it go.
  const Entry* find(uint64_t number) const;
  // Grows with every change to the record, also to an entry already there (a stray run that
  // goes on in the next read).
  uint64_t revision() const { return revision_; }
  // Lets every entry go: what comes later is recorded as before, numbered on from the last.
  void clear();

  // Class filter: -1 shows everything; a class shows its commands, replies (error replies
  // included) and dropped replies, and hides stray and acknowledge bytes.
  static bool matches(const Entry& e, int classFilter);
  // Trouble on the line: a dropped reply, stray or negative-acknowledge bytes, an error reply, a
  // reply passed over or left without a handler, a frame sent again, a port that failed.
  static bool isError(const Entry& e);
  static bool matches(const Entry& e, const Filter& f);
  static std::string timeText(int64_t ms);  // "hh:mm:ss.mmm"
  static const char* direction(const Entry& e);  // "TX", "RX", "BAD", "STRAY", "ACK", "NAK", "PORT"
  static std::string hexText(const Entry& e);
  static std::string meaning(const Entry& e);
  // One line of the text export: time, direction, frame and meaning, separated by tabs.
  static std::string line(const Entry& e);
  // The entries the filter shows, one line each.
  std::string text(int classFilter) const;
  std::string text(const Filter& f) const;

 private:
  void push(const Entry& e);

  std::function<int64_t()> nowMs_;
  int64_t start_ms_ = 0;
  size_t capacity_;
  std::vector<Entry> ring_;
  size_t start_ = 0, count_ = 0;
  uint64_t total_ = 0;
  uint64_t revision_ = 0;
  // The last reply, until the routing says where it went.
  std::optional<size_t> pendingReply_;
  // The reply last routed (its number), which the settings written now belong to.
  std::optional<uint64_t> routedReply_;
  const tk::Control* lastShown_ = nullptr;
  tk::Form* form_ = nullptr;
};

}  // namespace velnor
