/*
 * Keeps a bounded record of line traffic and turns its entries into text for the monitor window
 * and the export. attach hooks callbacks into the link, the router and the form. record adds a
 * frame or extends a stray run, and the newest reply stays pending until routed or fated says
 * where it went. routed then stores that reply's number so that replyWrote can credit it with the
 * settings the form writes next. The static helpers format a single entry without touching the
 * ring, and text filters and joins their lines oldest first.
 */
#include "link/line_monitor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "link/command_names.h"
#include "link/connection.h"
#include "link/frame.h"
#include "link/router.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

#include <unordered_set>

namespace velnor {

// A capacity of 0 would make every `% capacity_` divide by zero, so it is raised to 1.
LineMonitor::LineMonitor(std::function<int64_t()> nowMs, size_t capacity)
    : nowMs_(std::move(nowMs)), capacity_(capacity ? capacity : 1) {
  // Entry times are offsets from this moment; with no clock every time is 0.
  start_ms_ = nowMs_ ? nowMs_() : 0;
}

namespace {

// Setting names as entries keep them: one copy each for the life of the program, so an entry
// copied out of the ring (a paused window's) never points at a name that went with its form.
const char* keptName(const std::string& name) {
  // One set is shared by all monitors. Inserting a duplicate returns the existing string, and an
  // unordered_set's elements keep their addresses across a rehash, so the returned pointer stays
  // valid.
  static std::unordered_set<std::string> names;
  return names.insert(name).first->c_str();
}

}  // namespace

// Each lambda captures `this`, so the monitor must outlive the link, router and form it is
// attached to.
void LineMonitor::attach(Link& link, Router& router, tk::Form* form) {
  form_ = form;
  if (form) form->onReplyWrite = [this](tk::Control& c) { replyWrote(c); };
  link.observers.push_back([this](const LineEvent& e) { record(e); });
  router.routeObservers.push_back([this](const char* handler) { routed(handler); });
  link.fateObservers.push_back([this](const char* fate) { fated(fate); });
  link.sentNoteObservers.push_back([this](const char* note) { notedSent(note); });
  link.portObservers.push_back([this](const PortEvent& e) { portChanged(e); });
}

void LineMonitor::portChanged(const PortEvent& pe) {
  ++revision_;
  Entry e;
  e.ms = (nowMs_ ? nowMs_() : 0) - start_ms_;
  e.kind = LineKind::Port;
  e.port = pe.what;
  e.stopBits = static_cast<uint8_t>(pe.stopBits);
  e.rate = pe.rate > 0 ? static_cast<uint32_t>(pe.rate) : 0;
  // A reply waiting for its route keeps its place: the entry goes after it.
  push(e);
}

// A note is applied only when the newest entry is a sent frame; otherwise it is dropped.
void LineMonitor::notedSent(const char* note) {
  if (count_ == 0) return;
  Entry& e = ring_[(start_ + count_ - 1) % capacity_];
  if (e.kind == LineKind::Sent) e.fate = note;
}

// The fate goes to the pending reply, and the reply stops being pending, so a later route is not
// also credited to it.
void LineMonitor::fated(const char* fate) {
  if (!pendingReply_) return;
  ring_[(start_ + *pendingReply_) % capacity_].fate = fate;
  pendingReply_.reset();
}

void LineMonitor::push(const Entry& e) {
  // The ring grows to its capacity once, then reuses its oldest entry.
  if (ring_.size() < capacity_ && count_ == ring_.size()) {
    ring_.push_back(e);
    ++count_;
  } else if (count_ < capacity_) {
    ring_[(start_ + count_) % capacity_] = e;
    ++count_;
  } else {
    // The ring is full: the oldest slot is overwritten and start_ moves on.
    ring_[start_] = e;
    start_ = (start_ + 1) % capacity_;
    // Ring positions shift down by one. For example, with capacity 3 and the pending reply at
    // position 2, it moves to position 1; a pending reply at position 0 was just overwritten and
    // is forgotten.
    if (pendingReply_) pendingReply_ = *pendingReply_ == 0 ? std::nullopt : std::optional<size_t>(*pendingReply_ - 1);
  }
  // total_ counts every push, which makes firstNumber equal total_ - count_.
  ++total_;
}

namespace {

// Adds the event's bytes to the entry: the first kMaxBytes are kept, all are counted.
void append(LineMonitor::Entry& e, const LineEvent& ev) {
  // An entry already holding 6 bytes that gets a 5-byte event keeps 2 more, but its length grows
  // by 5.
  for (size_t i = 0; i < ev.size && e.size < LineMonitor::kMaxBytes; ++i) e.bytes[e.size++] = ev.bytes[i];
  uint64_t length = uint64_t{e.length} + ev.size;
  // The length saturates at UINT32_MAX instead of wrapping.
  e.length = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
}

}  // namespace

void LineMonitor::record(const LineEvent& ev) {
  // Released events leave no entry and do not bump the revision.
  if (ev.kind == LineKind::Released) return;
  ++revision_;
  // The link reports stray bytes once per read, so a run that spans reads arrives in pieces with
  // nothing between them: they belong to the newest entry.
  if (ev.kind == LineKind::Stray && count_ > 0) {
    Entry& last = ring_[(start_ + count_ - 1) % capacity_];
    if (last.kind == LineKind::Stray) {
      append(last, ev);
      // Stray bytes end the wait, so a later route or fate is not pinned on the reply that came
      // before them.
      pendingReply_.reset();
      return;
    }
  }
  Entry e;
  e.ms = (nowMs_ ? nowMs_() : 0) - start_ms_;
  e.kind = ev.kind;
  append(e, ev);
  // A sent frame is tagged with the name of the control the form is acting on, if any.
  if (ev.kind == LineKind::Sent && form_ && form_->acting()) e.setting = keptName(tk::settingName(*form_->acting()));
  push(e);
  // Any new entry ends the wait for the previous reply; a reply then becomes pending at its own
  // position, counted from start_.
  pendingReply_.reset();
  if (ev.kind == LineKind::Reply) pendingReply_ = count_ - 1;
}

const LineMonitor::Entry* LineMonitor::find(uint64_t number) const {
  // Numbers below firstNumber have been overwritten, and numbers at or above total_ are not yet
  // recorded. For example, with total 10 and count 3, find(8) returns at(1).
  if (number < firstNumber() || number >= total_) return nullptr;
  return &at(static_cast<size_t>(number - firstNumber()));
}

void LineMonitor::routed(const char* handler) {
  if (!pendingReply_) return;
  Entry& e = ring_[(start_ + *pendingReply_) % capacity_];
  e.routed = true;
  e.handler = handler;
  // The reply is kept by number rather than by position, since the ring may turn before the form
  // writes. Resetting lastShown_ lets the first control written after this route count.
  routedReply_ = firstNumber() + *pendingReply_;
  lastShown_ = nullptr;
  pendingReply_.reset();
}

void LineMonitor::replyWrote(const tk::Control& c) {
  // Only controls that hold a camera value are credited to the reply.
  if (!routedReply_ || !c.cameraValue) return;
  const Entry* found = find(*routedReply_);
  if (!found) return;
  // An up-down writes its buddy field: one setting, said once.
  if (lastShown_ && lastShown_->kind() == tk::Kind::UpDown &&
      static_cast<const tk::UpDown*>(lastShown_)->buddy() == &c)
    return;
  if (&c == lastShown_) return;
  // find hands out a const entry, but the entry lives in ring_, which this object owns.
  Entry& e = const_cast<Entry&>(*found);
  ++revision_;
  // The first distinct control names the setting; later ones only add to a count that stops at
  // UINT16_MAX.
  if (!e.setting) {
    e.setting = keptName(tk::settingName(c));
  } else if (e.alsoShown < UINT16_MAX) {
    ++e.alsoShown;
  }
  lastShown_ = &c;
}

void LineMonitor::clear() {
  ++revision_;
  ring_.clear();
  start_ = count_ = 0;
  pendingReply_.reset();
  routedReply_.reset();
}

bool LineMonitor::isError(const Entry& e) {
  switch (e.kind) {
    case LineKind::BadChecksum:
    case LineKind::Stray:
      return true;
    case LineKind::Ack: return e.size && e.bytes[0] == 0x15;
    case LineKind::Sent: return e.fate != nullptr;
    case LineKind::Reply:
      // A fate is an error unless it is the first-contact fate; a routed reply with no handler is
      // also an error.
      return Link::isErrorReplyByte(e.bytes[0]) || (e.fate && std::strcmp(e.fate, kFirstContactFate) != 0) ||
             (e.routed && !e.handler);
    case LineKind::Port: return e.port == PortEvent::OpenFailed || e.port == PortEvent::LineFailed;
    case LineKind::Released: break;
  }
  return false;
}

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

bool LineMonitor::matches(const Entry& e, const Filter& f) {
  if (!matches(e, f.classFilter)) return false;
  if (f.errorsOnly && !isError(e)) return false;
  return f.search.empty() || lower(line(e)).find(lower(f.search)) != std::string::npos;
}

bool LineMonitor::matches(const Entry& e, int classFilter) {
  if (classFilter < 0) return true;
  // Stray and acknowledge entries, and empty ones, carry no class.
  if (e.kind == LineKind::Stray || e.kind == LineKind::Ack || e.size == 0) return false;
  // A reply's error bits are not part of its class.
  return (e.bytes[0] & 0x9F) == classFilter;
}

std::string LineMonitor::timeText(int64_t ms) {
  // Negative times show as zero. For example, 3723004 ms prints as "01:02:03.004".
  if (ms < 0) ms = 0;
  char b[32];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return b;
}

const char* LineMonitor::direction(const Entry& e) {
  switch (e.kind) {
    case LineKind::Sent: return "TX";
    case LineKind::Reply: return "RX";
    case LineKind::BadChecksum: return "BAD";
    case LineKind::Stray: return "STRAY";
    case LineKind::Ack: return e.size && e.bytes[0] == 0x15 ? "NAK" : "ACK";
    case LineKind::Port: return "PORT";
    case LineKind::Released: break;
  }
  return "";
}

std::string LineMonitor::hexText(const Entry& e) {
  // A seven-byte frame uses the grouped frame layout; other entries print their kept bytes in
  // plain hex, with "..." when more were on the line.
  if (e.size == 7 && e.kind != LineKind::Stray) return frameHex(e.bytes);
  std::string h;
  for (size_t i = 0; i < e.size; ++i) h += text::hex2(e.bytes[i]);
  if (e.length > e.size) h += "...";
  return h;
}

std::string LineMonitor::meaning(const Entry& e) {
  switch (e.kind) {
    case LineKind::Sent: {
      std::string n = commandName(e.bytes[0], e.bytes[1], e.bytes[2]);
      if (n.empty()) n = "unknown command";
      if (e.setting) n += std::string(", for ") + e.setting;
      return e.fate ? n + " (" + e.fate + ")" : n;
    }
    case LineKind::Reply: {
      std::string m = Link::isErrorReplyByte(e.bytes[0]) ? "error reply to " : "reply to ";
      // The reply is named after its class with the 0x60 bits cleared, matching the command it
      // answers.
      std::string n = commandName(static_cast<uint8_t>(e.bytes[0] & 0x9F), e.bytes[1], e.bytes[2]);
      m += n.empty() ? "an unknown command" : n;
      // Checked in order: a fate, then no routing (the start-up took it), then a route that found
      // no handler, then the handler and the settings shown.
      if (e.fate) return m + ": " + e.fate;
      if (!e.routed) return m + " -> connection start-up";
      if (!e.handler) return m + " -> no handler: the command stays outstanding";
      m += std::string(" -> ") + e.handler;
      if (e.setting) {
        m += std::string(": shows ") + e.setting;
        if (e.alsoShown) m += " and " + std::to_string(e.alsoShown) + " more";
      }
      return m;
    }
    case LineKind::BadChecksum:
      return "checksum wrong: reply dropped, and what follows until the line is quiet";
    case LineKind::Stray:
      if (e.length <= e.size) return "stray bytes";
      return std::to_string(e.length) + " stray bytes, the first " + std::to_string(e.size) + " shown";
    case LineKind::Ack: return e.bytes[0] == 0x15 ? "negative acknowledge: ignored" : "acknowledge: ignored";
    case LineKind::Port: {
      std::string settings = text::grouped(e.rate) + " bps, " +
                             (e.stopBits == 2 ? "2 stop bits" : "1 stop bit");
      switch (e.port) {
        case PortEvent::Opened: return "port opened at " + settings;
        case PortEvent::OpenFailed: return "port could not be opened";
        case PortEvent::Closed: return "port closed";
        case PortEvent::LineFailed: return "port closed: the line failed";
        // Any other port event, such as a settings change, reports the new rate and stop bits.
        default: return "line settings now " + settings;
      }
    }
    case LineKind::Released: break;
  }
  return {};
}

std::string LineMonitor::line(const Entry& e) {
  return timeText(e.ms) + "\t" + direction(e) + "\t" + hexText(e) + "\t" + meaning(e);
}

std::string LineMonitor::text(int classFilter) const {
  Filter f;
  f.classFilter = classFilter;
  return text(f);
}

// Entries are walked oldest first through at, and each one that passes the filter becomes one
// newline-ended line.
std::string LineMonitor::text(const Filter& f) const {
  std::string out;
  for (size_t i = 0; i < count_; ++i) {
    const Entry& e = at(i);
    if (!matches(e, f)) continue;
    out += line(e);
    out += '\n';
  }
  return out;
}

}  // namespace velnor
