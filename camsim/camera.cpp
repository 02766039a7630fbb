/*
 * Simulates a camera that answers 7-byte commands. receive collects bytes into commands, but only
 * at the camera's own rate. It drops any command whose bytes do not sum to 0 mod 256, records the
 * rest, and builds each reply through answer: class handlers first, then class 0x89 line settings,
 * then the memories, then a generic per-group store. Each reply is sealed and reworded by the
 * answer forms. It then takes either the next queued fault or strike's seeded random faults, and
 * is followed by the trailer. Line settings written through 0x89 wait in the pending fields until
 * powerCycle applies them.
 */
#include "camsim/camera.h"

#include <iterator>

namespace camsim {

// Sets byte 6 so that all seven bytes sum to 0 mod 256, the same test receive applies to commands.
// For example, bytes 0..5 summing to 0x1A3 have low byte 0xA3, so byte 6 becomes 0x5D.
void seal(Frame& f) {
  unsigned sum = 0;
  for (int i = 0; i < 6; ++i) sum += f[static_cast<size_t>(i)];
  f[6] = static_cast<uint8_t>((0x100 - (sum & 0xFF)) & 0xFF);
}

// ClassKept keeps R1..R5 of the answer and sets bits 5 and 6 of R0. The bare forms start from
// zeros, so only R0 and the recomputed checksum are nonzero.
Frame errorReply(const Frame& answer, ErrorForm form) {
  Frame r{};
  switch (form) {
    case ErrorForm::ClassKept:
      r = answer;
      r[0] |= 0x60;
      break;
    case ErrorForm::BareE0: r[0] = 0xE0; break;
    case ErrorForm::BareA0: r[0] = 0xA0; break;
    case ErrorForm::BareC0: r[0] = 0xC0; break;
  }
  seal(r);
  return r;
}

AnswerForms AnswerForms::all() {
  AnswerForms f;
  f.randomErrorForm = f.dataInR1 = f.lateReset = f.wrapAddresses = true;
  return f;
}

Frame Camera::errorFor(const Frame& reply) {
  ErrorForm form = forms_.errorForm;
  // This draw uses rng_, so random error forms shift the sequence of later random faults.
  if (forms_.randomErrorForm) form = kErrorForms[rng_() % std::size(kErrorForms)];
  return errorReply(reply, form);
}

void Camera::reword(const Frame& cmd, Frame& reply, Answer& out) {
  // The camera's own error answers (a position out of range, a defect the detector refuses).
  if ((reply[0] & 0x60) != 0 && (reply[0] & 0x9F) == cmd[0]) {
    // Rebuilds the reply with the plain class in R0, so errorFor can word the error in the
    // configured form.
    Frame normal = reply;
    normal[0] = cmd[0];
    reply = errorFor(normal);
  }
  if (forms_.dataInR1 && cmd[0] == 0x83 && cmd[1] >= 0x30 && cmd[1] <= 0x33) {
    // R1 becomes a 4-bit count that wraps, so the 17th sample read gets 0. The reply is resealed
    // because R1 changed.
    reply[1] = static_cast<uint8_t>(r1Count_++ & 0x0F);
    seal(reply);
  }
  if (forms_.lateReset && cmd[0] == 0x8F) out.delayMs = lateMs;
}

Camera::Camera(int baud, int stopBits) : baud_(baud), stopBits_(stopBits) {
  pendingBaudIndex = baudIndex(baud);
  // 0xCE and 0xCA differ only in bit 2, which powerCycle reads as two stop bits.
  pendingLineFormat = stopBits == 2 ? 0xCE : 0xCA;
}

void Camera::setLine(int baud, int stopBits) {
  baud_ = baud;
  stopBits_ = stopBits;
  pendingBaudIndex = baudIndex(baud);
  pendingLineFormat = stopBits == 2 ? 0xCE : 0xCA;
}

void Camera::powerCycle() {
  static const int rates[] = {9600, 19200, 38400};
  // Indices above 2 fall back to 38400. Any format byte with bit 2 set gives two stop bits,
  // whatever its other bits.
  baud_ = rates[pendingBaudIndex > 2 ? 2 : pendingBaudIndex];
  stopBits_ = (pendingLineFormat & 0x04) ? 2 : 1;
}

Answer Camera::receive(const uint8_t* data, size_t n, int toolBaud) {
  Answer out;
  // The whole chunk is discarded, but pending_ is left as it was, so a half-received command
  // survives.
  if (toolBaud != baud_) return out;  // garbled at the wrong rate
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = data[i];
    // Between commands, bytes without bit 7 are skipped until a start byte arrives. Once a command
    // has started, every byte counts toward its seven.
    if (pending_.empty() && !(b & 0x80)) continue;  // wait for a command's first byte
    pending_.push_back(b);
    if (pending_.size() < 7) continue;
    Frame cmd;
    for (size_t k = 0; k < 7; ++k) cmd[k] = pending_[k];
    pending_.clear();
    unsigned sum = 0;
    for (uint8_t c : cmd) sum += c;
    // All seven bytes go with the damaged command; there is no resynchronisation inside a frame.
    if ((sum & 0xFF) != 0) continue;  // a damaged command gets no answer
    commands.push_back(cmd);
    // A silent camera still records the commands it accepted.
    if (silent) continue;
    // Marks where this command's output begins, so the trailer follows only replies that produced
    // bytes.
    const size_t before = out.bytes.size();
    Frame reply = answer(cmd);
    seal(reply);
    reword(cmd, reply, out);
    Fault f{};
    // A queued fault replaces the random faults for this reply. strike is skipped, so counts stay
    // unchanged and rng_ is used only if errorFor draws a form.
    bool hasFault = !faults_.empty();
    if (hasFault) {
      f = faults_.front();
      faults_.pop_front();
    }
    if (hasFault && f == Fault::DropReply) continue;
    if (hasFault && f == Fault::ErrorReply) reply = errorFor(reply);
    // Applied after sealing, so adding 1 breaks the zero sum.
    if (hasFault && f == Fault::BadChecksum) reply[6] = static_cast<uint8_t>(reply[6] + 1);
    if (hasFault && f == Fault::StrayBefore) {
      out.bytes.push_back(0x0A);
      out.bytes.push_back(0x0D);
    }
    if (hasFault && f == Fault::SplitReply) out.parts = 3;
    if (hasFault && f == Fault::LateReply) out.delayMs = lateMs;
    if (hasFault) {
      // DropByte loses the checksum byte. Duplicate sends both copies before a single trailer.
      out.bytes.insert(out.bytes.end(), reply.begin(), reply.end() - (f == Fault::DropByte ? 1 : 0));
      if (f == Fault::Duplicate) out.bytes.insert(out.bytes.end(), reply.begin(), reply.end());
    } else {
      strike(reply, out);
    }
    // A reply the line drops takes its trailer with it; any other ends with it.
    if (out.bytes.size() > before) out.bytes.insert(out.bytes.end(), trailer.begin(), trailer.end());
  }
  return out;
}

FaultRates FaultRates::all(double rate) {
  FaultRates r;
  r.dropReply = r.dropByte = r.flipBit = r.stray = r.duplicate = r.late = r.errorReply = r.garbageBurst = r.trailing =
      r.chunked = rate;
  return r;
}

bool Camera::roll(double rate) {
  // A disabled fault draws nothing from rng_, so turning one off does not shift the other draws.
  if (rate <= 0) return false;
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < rate;
}

void Camera::strike(Frame reply, Answer& out) {
  if (faultsPaused) {
    out.bytes.insert(out.bytes.end(), reply.begin(), reply.end());
    return;
  }
  ++counts_.replies;
  auto randomByte = [this] { return static_cast<uint8_t>(rng_() & 0xFF); };
  // A dropped reply returns before any later fault is rolled.
  if (roll(rates_.dropReply)) {
    ++counts_.dropReply;
    return;
  }
  if (roll(rates_.errorReply)) {
    ++counts_.errorReply;
    reply = errorFor(reply);
  }
  if (roll(rates_.garbageBurst)) {
    ++counts_.garbageBurst;
    for (int i = 0; i < rates_.burstBytes; ++i) out.bytes.push_back(randomByte());
  }
  if (roll(rates_.stray)) {
    ++counts_.stray;
    int n = 1 + static_cast<int>(rng_() % 3);
    for (int i = 0; i < n; ++i) out.bytes.push_back(static_cast<uint8_t>(randomByte() & 0x7F));
  }
  // Bit flips and byte loss act on this copy after errorFor, so error replies can be damaged too.
  // A duplicate repeats the damaged bytes.
  std::vector<uint8_t> bytes(reply.begin(), reply.end());
  if (roll(rates_.flipBit)) {
    ++counts_.flipBit;
    bytes[rng_() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng_() % 8));
  }
  if (roll(rates_.dropByte)) {
    ++counts_.dropByte;
    bytes.erase(bytes.begin() + static_cast<long>(rng_() % bytes.size()));
  }
  out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
  if (roll(rates_.duplicate)) {
    ++counts_.duplicate;
    out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
  }
  if (roll(rates_.trailing)) {
    ++counts_.trailing;
    out.bytes.push_back(0x0A);
    out.bytes.push_back(0x0D);
  }
  if (roll(rates_.chunked)) {
    ++counts_.chunked;
    // Gives 2 to 4 deliveries, 1 to 16 ms apart.
    out.parts = 2 + static_cast<int>(rng_() % 3);
    out.gapMs = 1 + static_cast<int>(rng_() % 16);
  }
  if (roll(rates_.late)) {
    ++counts_.late;
    out.delayMs = lateMs;
  }
}

Frame Camera::answer(const Frame& cmd) {
  Frame reply{};
  reply[0] = cmd[0];
  reply[1] = cmd[1];
  auto h = handlers_.find(cmd[0]);
  if (h != handlers_.end() && h->second(cmd, reply)) return reply;
  // Class 0x89 reaches handleComm only when no handler for it exists or its handler returns false.
  if (cmd[0] == 0x89 && handleComm(cmd, reply)) return reply;
  if (answerMemory(mem, cmd, reply)) return reply;
  genericAnswer(cmd, reply);
  return reply;
}

bool Camera::handleComm(const Frame& cmd, Frame& reply) {
  switch (cmd[1]) {
    case 0x10:
    case 0x90:
    case 0x91:
      if (cmd[1] == 0x90) commId = cmd[2];
      if (cmd[1] == 0x91) commMode = cmd[2];
      reply[2] = commId;
      reply[3] = commMode;
      return true;
    case 0x11:
    case 0x93:
    case 0x94:
      // A baud index above 2 is ignored, while the format byte is stored as given.
      if (cmd[1] == 0x93 && cmd[2] <= 2) pendingBaudIndex = cmd[2];
      if (cmd[1] == 0x94) pendingLineFormat = cmd[2];
      // Reports the settings in force; written ones apply after a power cycle.
      reply[2] = baudIndex(baud_);
      reply[3] = stopBits_ == 2 ? 0xCE : 0xCA;
      return true;
    case 0x80:
      lastKey = cmd[2];
      reply[2] = 0;
      reply[3] = 0;
      return true;
    default:
      return false;
  }
}

void Camera::genericAnswer(const Frame& cmd, Frame& reply) {
  // Setting classes: bit 7 of C1 marks a write to the group C1 & 0x7F. Register classes keep
  // C1 as an address, so each (class, C1) is its own cell.
  bool setting = cmd[0] >= 0x80 && cmd[0] <= 0x8A;
  // A write copies C2..C4 into the cell; R5 shows data[3], which this code never sets. A group's
  // first read returns zeros from the map's default. For example, 0x84 0x85 writes group 5, and
  // 0x84 0x05 reads it back.
  bool write = setting && (cmd[1] & 0x80);
  uint8_t group = setting ? static_cast<uint8_t>(cmd[1] & 0x7F) : cmd[1];
  auto& data = groups[{cmd[0], group}];
  if (write) {
    data[0] = cmd[2];
    data[1] = cmd[3];
    data[2] = cmd[4];
  }
  for (int i = 0; i < 4; ++i) reply[static_cast<size_t>(2 + i)] = data[static_cast<size_t>(i)];
}

}  // namespace camsim
