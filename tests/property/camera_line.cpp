/*
 * Serves as the serial port the property test's tool talks to, with the simulated camera at its
 * far end. `write` hands each 7-byte command to the camera, records an `Answered`, and draws the
 * line's faults in a fixed order so a seed replays them exactly. `put` then lays the bytes out at
 * ten bits each behind whatever is already on the line, posting one clock callback per
 * millisecond. `deliver` fills `rx_`, records whole copies and which bytes were noise, and calls
 * `onReceive`. `close` and `unplug` bump the generation so callbacks already posted are ignored,
 * and the shared `alive_` flag covers callbacks that outlive the object.
 */
#include "property/camera_line.h"

#include <algorithm>
#include <iterator>

#include "camsim/faithful.h"

namespace prop {

// Gives the text used in test messages; a value outside the enum gets "?".
const char* fateName(Fate f) {
  switch (f) {
    case Fate::None:
      return "no answer made";
    case Fate::Lost:
      return "lost";
    case Fate::Spoiled:
      return "spoiled on the line";
    case Fate::OnItsWay:
      return "on its way";
    case Fate::Arrived:
      return "arrived";
    case Fate::Dropped:
      return "dropped when the line closed";
  }
  return "?";
}

// A non-negative `errorForm` fixes one form, reduced modulo 4 (6 picks form 2); a negative one
// lets the camera draw the form for each reply.
CameraLine::CameraLine(tk::VirtualClock& clock, const CameraParams& params)
    : cam(params.baud, 1), clock_(clock), p_(params) {
  camsim::installFaithfulHandlers(cam);
  camsim::AnswerForms forms;
  forms.errorForm =
      params.errorForm >= 0 ? camsim::kErrorForms[params.errorForm % 4] : camsim::ErrorForm::ClassKept;
  forms.randomErrorForm = params.errorForm < 0;
  forms.dataInR1 = params.dataInR1;
  forms.wrapAddresses = params.wrapAddresses;
  cam.setForms(forms);
  fillMemories(cam.mem, params.collisions, params.memorySeed);
  // Only the faults that lose or spoil an answer are zeroed; late, error, stray, duplicate,
  // trailing and chunked answers still come.
  if (p_.everyAnswer) {
    // Nothing lost, nothing spoiled: the camera answers every command, whole.
    p_.faults.lost = p_.faults.partial = p_.faults.flip = p_.faults.burst = p_.faults.dropMiddle = 0;
  }
  // The clamp keeps `upTo` given at least 1: a `lateMaxMs` of 0 becomes 1, so every late answer is
  // then exactly 1 ms late.
  p_.lateMaxMs = std::clamp(p_.lateMaxMs, 1, 5000);
}

// Clock callbacks hold a copy of this shared flag and skip `deliver` once it is false.
CameraLine::~CameraLine() {
  *alive_ = false;
}

// Bytes left unread are counted as handed out when cleared, so `handedOut_` keeps pace with
// `received_`.
bool CameraLine::open() {
  if (open_) return true;
  if (unplugged_) {
    error_ = "No such file or directory";
    errorCode_ = 2;
    return false;
  }
  open_ = true;
  handedOut_ += rx_.size();
  rx_.clear();
  return true;
}

void CameraLine::close() {
  open_ = false;
  handedOut_ += rx_.size();
  rx_.clear();
  dropScheduled();
}

// Scheduled bytes are dropped even while the port is closed; the error and `onLineError` come only
// when it was open.
void CameraLine::unplug() {
  unplugged_ = true;
  dropScheduled();
  if (!open_) return;
  error_ = "Input/output error";
  errorCode_ = 5;
  if (onLineError) onLineError();
}

// Raising the generation makes every posted piece a no-op. The line is free from now, and answers
// still on their way become `Dropped` while `Arrived` ones stay.
void CameraLine::dropScheduled() {
  ++generation_;
  scheduled_ = 0;
  lineFreeUs_ = clock_.nowMs() * 1000;
  for (Answered& a : answers_) {
    if (a.fate == Fate::OnItsWay) a.fate = Fate::Dropped;
  }
}

// Returns 1 with chance perMille/1000 (250 means rng%1000 < 250). When `clean` is set or the
// chance is zero it returns 0 without drawing, so the generator's sequence shifts.
int CameraLine::pick(int perMille) {
  if (clean || perMille <= 0) return 0;
  return static_cast<int>(rng_() % 1000) < perMille;
}

// n of 0 or 1 gives 0 without drawing from the generator.
int CameraLine::upTo(int n) {
  return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<uint64_t>(n));
}

bool CameraLine::write(const uint8_t* data, size_t n) {
  if (!open_) return false;
  if (unplugged_) {
    error_ = "Input/output error";
    errorCode_ = 5;
    return false;
  }
  // The harness's frame number is taken before the camera handles the frame.
  const int command = currentCommand ? currentCommand() : -1;
  camsim::Answer made = cam.receive(data, n, toolBaud_);
  if (made.bytes.size() < 7 || n != 7) return true;  // another rate: the camera heard noise
  Answered a;
  a.command = command;
  std::copy(data, data + 7, a.frame.begin());
  std::copy(made.bytes.begin(), made.bytes.begin() + 7, a.answer.begin());
  answers_.push_back(a);
  // The command itself takes its time on the line before the camera can answer.
  const int64_t heardUs = clock_.nowMs() * 1000 + static_cast<int64_t>(n) * byteUs(toolBaud_);
  Frame answer = a.answer;
  const size_t index = answers_.size() - 1;
  int64_t delayMs = 0;
  // The late reset sets a floor; a drawn lateness below it is ignored through the max below.
  if (p_.lateReset && a.frame[0] == 0x8F) delayMs = p_.resetLateMs;
  std::string what;
  // A lost answer is recorded and reported, but nothing is queued on the line.
  if (pick(p_.faults.lost)) {
    answers_[index].fate = Fate::Lost;
    answers_[index].what = "lost";
    if (onAnswer) onAnswer(answers_[index]);
    return true;
  }
  if (pick(p_.faults.error)) {
    const int form = p_.errorForm >= 0 ? p_.errorForm % 4 : upTo(4);
    answer = camsim::errorReply(answer, camsim::kErrorForms[form]);
    what += " error form " + std::to_string(form);
    // Only a reply carrying both error bits can lose one of them.
    if ((answer[0] & 0x60) == 0x60 && pick(p_.faults.errorVariant)) {
      // Either error bit alone marks an error: class|20 or class|40, its data kept.
      answer[0] = static_cast<uint8_t>(answer[0] & ~(upTo(2) ? 0x20 : 0x40));
      camsim::seal(answer);
      what += " one error bit";
    }
  }
  if (pick(p_.faults.late)) {
    delayMs = std::max<int64_t>(delayMs, 1 + upTo(p_.lateMaxMs));
    what += " late " + std::to_string(delayMs) + " ms";
  }
  std::vector<uint8_t> bytes;
  if (pick(p_.faults.burst)) {
    const int count = 1 + upTo(64);
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(rng_()));
    what += " burst of " + std::to_string(count);
  }
  if (pick(p_.faults.stray)) {
    const int count = 1 + upTo(3);
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(rng_() & 0x7F));
    what += " stray " + std::to_string(count);
  }
  size_t prefix = 0;
  // These prefix bytes belong to the answer, so `noiseBytes` below leaves them out of the noise
  // count.
  if (pick(p_.faults.partial)) {
    const int count = 1 + upTo(6);
    prefix = static_cast<size_t>(count);
    bytes.insert(bytes.end(), answer.begin(), answer.begin() + count);
    what += " first " + std::to_string(count) + " bytes before it";
  }
  Frame body = answer;
  bool flipped = pick(p_.faults.flip) != 0;
  if (flipped) {
    body[static_cast<size_t>(upTo(7))] ^= static_cast<uint8_t>(1u << upTo(8));
    what += " bit flipped";
  }
  std::vector<uint8_t> sent(body.begin(), body.end());
  // `at` runs 1..5, so the first and last bytes always stay.
  if (pick(p_.faults.dropMiddle)) {
    const int at = 1 + upTo(5);
    sent.erase(sent.begin() + at);
    flipped = true;  // no whole copy of it arrives
    what += " byte " + std::to_string(at) + " lost";
  }
  const bool twice = pick(p_.faults.duplicate) != 0;
  if (twice) what += " twice";
  std::vector<Piece::Done> done;
  const size_t noiseBytes = bytes.size() - prefix;
  bytes.insert(bytes.end(), sent.begin(), sent.end());
  // A spoiled answer records no `Done`, so no whole copy of it can be found; the repeat's `Done`
  // is marked not genuine.
  if (!flipped) done.push_back({bytes.size(), body, static_cast<int>(index), true});
  if (twice) {
    bytes.insert(bytes.end(), sent.begin(), sent.end());
    if (!flipped) done.push_back({bytes.size(), body, static_cast<int>(index), false});
  }
  size_t trailingBytes = 0;
  // With `crlf` the tail is 0A 0D; otherwise its 1..3 bytes are drawn below 0x80, and the
  // zero-filled vector only fixes their count.
  if (p_.crlf || pick(p_.faults.trailing)) {
    const std::vector<uint8_t> tail =
        p_.crlf ? std::vector<uint8_t>{0x0A, 0x0D} : std::vector<uint8_t>(static_cast<size_t>(1 + upTo(3)), 0);
    for (uint8_t b : tail) bytes.push_back(p_.crlf ? b : static_cast<uint8_t>(rng_() & 0x7F));
    trailingBytes = tail.size();
    what += " " + std::to_string(trailingBytes) + " bytes behind it";
  }
  const bool chunked = pick(p_.faults.chunked) != 0;
  if (chunked) what += " in chunks";
  // No element has been pushed since `index` was taken, so the reference still points at this
  // answer.
  Answered& rec = answers_[index];
  rec.answer = answer;
  rec.error = (answer[0] & 0x60) != 0;
  rec.fate = flipped ? Fate::Spoiled : Fate::OnItsWay;
  // `substr(1)` drops the blank that leads each appended fault.
  rec.what = what.empty() ? "whole" : what.substr(1);
  if (onAnswer) onAnswer(rec);
  put(std::move(bytes), heardUs + delayMs * 1000, std::move(done), static_cast<int>(index), noiseBytes, trailingBytes,
      chunked);
  return true;
}

// All the bytes count as noise and complete no copy.
void CameraLine::noise(const std::vector<uint8_t>& bytes) {
  if (!open_ || bytes.empty()) return;
  put(bytes, clock_.nowMs() * 1000, {}, -1, bytes.size());
}

// Starting at the later of `startUs` and `lineFreeUs_` makes each answer wait until the one before
// has finished.
void CameraLine::put(std::vector<uint8_t> bytes, int64_t startUs, std::vector<Piece::Done> done,
                     int answerIndex, size_t noise, size_t trailingNoise, bool chunked) {
  int64_t t = std::max(startUs, lineFreeUs_);
  const int64_t per = byteUs(p_.baud);
  // In chunks: after every 1..7 bytes the rest waits 1..16 ms, as an adapter's or a server's
  // packets arrive.
  size_t nextGap = chunked ? static_cast<size_t>(1 + upTo(7)) : bytes.size();
  // One delivery per millisecond of the virtual clock, with the bytes whose last bit falls in it.
  std::vector<std::pair<int64_t, Piece>> pieces;
  size_t doneAt = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == nextGap) {
      t += 1000 * (1 + upTo(16));
      nextGap += static_cast<size_t>(1 + upTo(7));
    }
    t += per;
    // The byte's arrival is rounded up to a whole millisecond: t=1820 us lands in ms 2.
    const int64_t ms = (t + 999) / 1000;
    if (pieces.empty() || pieces.back().first != ms) pieces.push_back({ms, Piece{}});
    Piece& piece = pieces.back().second;
    piece.bytes.push_back(bytes[i]);
    piece.noise.push_back(i < noise || i >= bytes.size() - trailingNoise);
    // Converts the copy's end from an offset in `bytes` to one in this piece, and sets `dueMs` for
    // the genuine copy.
    while (doneAt < done.size() && done[doneAt].end == i + 1) {
      Piece::Done d = done[doneAt++];
      d.end = piece.bytes.size();
      if (d.genuine && answerIndex >= 0) answers_[static_cast<size_t>(answerIndex)].dueMs = ms;
      piece.done.push_back(d);
    }
  }
  // `lineFreeUs_` includes any chunk gaps, so later answers queue behind them.
  lineFreeUs_ = t;
  const int64_t now = clock_.nowMs();
  for (auto& [ms, piece] : pieces) {
    ++scheduled_;
    auto alive = alive_;
    const uint64_t generation = generation_;
    // Each piece is posted relative to now and carries the generation of its moment.
    clock_.post(static_cast<int>(ms - now), [this, alive, generation, piece = std::move(piece)]() mutable {
      if (*alive) deliver(generation, std::move(piece));
    });
  }
}

void CameraLine::deliver(uint64_t generation, Piece piece) {
  // No decrement is needed here: `dropScheduled` has already set the count to zero.
  if (generation != generation_) return;  // the line closed since: these bytes never came
  --scheduled_;
  if (!open_) return;
  // Sent at the camera's rate and read at another, the bytes reach the tool as framing errors,
  // never as a frame: an answer in flight when the tool changes its rate is lost to it.
  if (toolBaud_ != cam.baud()) return;
  for (const Piece::Done& d : piece.done) {
    // Turns the offset in the piece into a stream position: with 100 bytes received and d.end 7,
    // the copy ends at 107.
    copies_.push_back({received_ + d.end, d.bytes, d.answer, d.genuine});
    if (d.genuine && d.answer >= 0) answers_[static_cast<size_t>(d.answer)].fate = Fate::Arrived;
  }
  while (copies_.size() > 64) copies_.pop_front();
  rx_.insert(rx_.end(), piece.bytes.begin(), piece.bytes.end());
  received_ += piece.bytes.size();
  origin_.insert(origin_.end(), piece.noise.begin(), piece.noise.end());
  // `originBase_` follows the stream position of `origin_.front()` as old flags are discarded.
  while (origin_.size() > 512) {
    origin_.pop_front();
    ++originBase_;
  }
  inReceive_ = true;
  if (onReceive) onReceive();
  inReceive_ = false;
}

// Hands out a single byte whatever `max` is, and nothing when `max` is 0.
size_t CameraLine::read(uint8_t* data, size_t max) {
  if (max == 0 || rx_.empty()) return 0;
  data[0] = rx_.front();
  rx_.pop_front();
  ++handedOut_;
  return 1;
}

// Positions already discarded from `origin_` count as not noise.
bool CameraLine::noiseWithin(uint64_t end, size_t n) const {
  for (uint64_t at = end >= n ? end - n : 0; at < end; ++at) {
    if (at >= originBase_ && at - originBase_ < origin_.size() && origin_[at - originBase_]) return true;
  }
  return false;
}

// Searches from the newest answer, skipping answers with no command number, and stops at the first
// one numbered below `command`.
const Answered* CameraLine::answerTo(int command) const {
  for (auto it = answers_.rbegin(); it != answers_.rend(); ++it) {
    if (it->command == command) return &*it;
    if (it->command >= 0 && it->command < command) break;
  }
  return nullptr;
}

// Newest copies first; a copy matches when its end and all its bytes match.
const Copy* CameraLine::copyEndingAt(uint64_t end, const uint8_t* bytes) const {
  for (auto it = copies_.rbegin(); it != copies_.rend(); ++it) {
    if (it->end == end && std::equal(it->bytes.begin(), it->bytes.end(), bytes)) return &*it;
  }
  return nullptr;
}

// The same seed always gives the same memories.
void fillMemories(camsim::Memories& mem, int collisionsPerMille, uint32_t seed) {
  std::mt19937 rng(seed);
  auto word = [&] { return static_cast<uint16_t>(rng()); };
  auto collides = [&] {
    return collisionsPerMille > 0 && static_cast<int>(rng() % 1000) < collisionsPerMille;
  };
  // A word whose answer repeats the echo of the read that asks for it, or looks like a class or
  // an error byte, or equals another word.
  auto colliding = [&](uint8_t readClass, size_t address, const uint16_t* memory, size_t size) -> uint16_t {
    const auto lo = static_cast<uint8_t>(address & 0xFF), hi = static_cast<uint8_t>(address >> 8);
    switch (rng() % 4) {
      case 0:
        // c 00 l X c 00 l: the last three bytes are the answer's own start again.
        if (hi == 0)
          return static_cast<uint16_t>(((0x100 - ((2 * readClass + 2 * lo) & 0xFF)) & 0xFF) << 8 | readClass);
        return static_cast<uint16_t>(readClass << 8 | hi);
      case 1:
        return static_cast<uint16_t>(readClass << 8 | hi);
      case 2:
        // Both error bits are set on the class byte.
        return static_cast<uint16_t>((readClass | 0x60) << 8 | lo);
      default:
        // The index may be the word being filled, which still holds its old value.
        return memory[rng() % size];
    }
  };
  for (size_t a = 0; a < mem.eeprom1.size() - 1; ++a) {
    mem.eeprom1[a] = collides() ? colliding(0x90, a, mem.eeprom1.data(), a + 1) : word();
  }
  for (size_t a = 0; a < mem.eeprom2.size(); ++a) {
    mem.eeprom2[a] = collides() ? colliding(0x9B, a, mem.eeprom2.data(), a + 1) : word();
  }
  for (size_t a = 0; a < mem.dspEeprom.size(); ++a) {
    mem.dspEeprom[a] = collides() ? colliding(0x9D, a, mem.dspEeprom.data(), a + 1) : word();
  }
  // The "send" set reads the DSP registers: 9F r 00 9F r 00 echoes the read of register r.
  for (size_t r = 0; r < mem.dsp.size(); ++r) {
    if (!collides()) {
      mem.dsp[r] = word();
    } else {
      // Either the echo of the read of register r, or a word of an earlier register or of r
      // itself.
      mem.dsp[r] = rng() % 2 ? static_cast<uint16_t>(0x9F00 | r) : mem.dsp[rng() % (r + 1)];
    }
  }
}

}  // namespace prop
