// The simulated camera: the peer of the tool in tests, demos and --simulate. It answers each
// 7-byte command with one 7-byte reply from its own state, only at its own line rate, and can
// be told to misbehave the ways a real line does.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "camsim/frame.h"
#include "camsim/memory.h"

namespace camsim {

enum class Fault {
  DropReply,      // the next command gets no reply
  BadChecksum,    // the next reply's checksum is wrong
  ErrorReply,     // the next reply has R0 | 0x60
  StrayBefore,    // stray bytes 0x0A 0x0D come before the next reply
  SplitReply,     // the next reply arrives in three deliveries
  LateReply,      // the next reply comes after lateMs
  Duplicate,      // the next reply is sent twice, back to back
  DropByte,       // the next reply loses its last byte on the line
};


// The ways a camera may word an error reply: bit 7 is always set and bits 5 and 6 mark the
// error; whether the class and the rest of the answer stay is the camera's choice.
enum class ErrorForm : uint8_t {
  ClassKept,  // R0 = the class | 0x60, R1..R5 as the answer would have been
  BareE0,     // E0 00 00 00 00 00
  BareA0,     // A0 00 ...
  BareC0,     // C0 00 ...
};
inline constexpr ErrorForm kErrorForms[] = {ErrorForm::ClassKept, ErrorForm::BareE0, ErrorForm::BareA0,
                                            ErrorForm::BareC0};
// The error reply of that form to a command whose normal answer is `answer` (sealed).
Frame errorReply(const Frame& answer, ErrorForm form);

// Answer forms a camera may use that the tool never reads but must take all the same.
struct AnswerForms {
  ErrorForm errorForm = ErrorForm::ClassKept;
  bool randomErrorForm = false;  // each error reply takes a form drawn from kErrorForms
  bool dataInR1 = false;   // the auto-focus sample reads (0x83 0x30..0x33) carry a count in R1
  bool lateReset = false;  // the reset (0x8F) is answered lateMs later, after the next command
  bool wrapAddresses = false;  // EEPROM addresses past the top answered for the wrapped address
  // Every form on, the error forms drawn at random (the soak).
  static AnswerForms all();
};

// Faults that strike replies at random, each with its own probability per reply (0..1), from a
// seeded generator so that a run can be repeated exactly. Queued faults (inject) come first.
struct FaultRates {
  double dropReply = 0;     // no reply at all
  double dropByte = 0;      // one byte of the reply lost on the line
  double flipBit = 0;       // one bit of one byte of the reply flipped
  double stray = 0;         // one to three stray bytes before the reply
  double duplicate = 0;     // the reply sent twice
  double late = 0;          // the reply comes after lateMs
  double errorReply = 0;    // R0 | 0x60 (resealed, so the tool sees a valid error reply)
  double garbageBurst = 0;  // burstBytes random bytes before the reply
  double trailing = 0;      // 0A 0D right behind the reply
  double chunked = 0;       // the reply in 2..4 deliveries 1..16 ms apart (an adapter, a network server)
  int burstBytes = 256;
  // Every rate set to the same value.
  static FaultRates all(double rate);
};

// How many replies each random fault struck (for soak figures).
struct FaultCounts {
  uint64_t replies = 0, dropReply = 0, dropByte = 0, flipBit = 0, stray = 0, duplicate = 0, late = 0,
           errorReply = 0, garbageBurst = 0, trailing = 0, chunked = 0;
};

// The reply to one command, with how to deliver it.
struct Answer {
  std::vector<uint8_t> bytes;  // empty: no answer
  int parts = 1;               // deliveries the bytes are split into
  int delayMs = 0;
  int gapMs = -1;              // between the deliveries (-1: the server's own gap)
};

class Camera {
 public:
  Camera(int baud = 38400, int stopBits = 1);
  virtual ~Camera() = default;

  int baud() const { return baud_; }
  int stopBits() const { return stopBits_; }
  // The camera's own line settings; a change written by the tool takes effect at powerCycle().
  void setLine(int baud, int stopBits);
  void powerCycle();

  // Bytes arriving from the tool at the tool's line rate. Bytes sent at another rate arrive
  // garbled and are ignored. Returns what the camera sends back.
  Answer receive(const uint8_t* data, size_t n, int toolBaud);

  // Fault injection: applies to the next reply (queued in order).
  void inject(Fault f) { faults_.push_back(f); }
  void setFaultRates(const FaultRates& rates, uint64_t seed) {
    rates_ = rates;
    rng_.seed(seed);
  }
  const FaultCounts& faultCounts() const { return counts_; }
  // Holds the random faults off without touching the generator: the replies go out intact and
  // uncounted, and the run's fault sequence goes on where it stopped once they are back on.
  bool faultsPaused = false;
  // How the camera words its answers; set before the first command.
  void setForms(const AnswerForms& f) {
    forms_ = f;
    mem.wrapAddresses = f.wrapAddresses;
  }
  const AnswerForms& forms() const { return forms_; }
  bool silent = false;  // answers nothing at all
  // Bytes sent right behind every reply (a camera or line that ends each reply with 0A 0D).
  std::vector<uint8_t> trailer;
  int lateMs = 3000;

  // Every command the camera accepted, in order (for tests).
  std::vector<Frame> commands;

  // State backing the generic answer: the data of the last write or read default per group.
  std::map<std::pair<uint8_t, uint8_t>, std::array<uint8_t, 4>> groups;

  // Command classes that later topics make faithful register here; a handler fills the reply's
  // R2..R5 and returns true when it knows the command.
  using ClassHandler = std::function<bool(const Frame& cmd, Frame& reply)>;
  void setClassHandler(uint8_t c0, ClassHandler h) { handlers_[c0] = std::move(h); }

  // EEPROMs, DSP registers and RAM behind the register classes.
  Memories mem;

  // Line settings state of class 0x89.
  uint8_t commId = 1;
  uint8_t commMode = 0;
  uint8_t pendingBaudIndex = 2;
  uint8_t pendingLineFormat = 0xCA;
  uint8_t lastKey = 0xFF;

  static uint8_t baudIndex(int baud) { return baud == 9600 ? 0 : baud == 19200 ? 1 : 2; }

 protected:
  virtual Frame answer(const Frame& cmd);

 private:
  bool handleComm(const Frame& cmd, Frame& reply);
  void genericAnswer(const Frame& cmd, Frame& reply);
  // Applies the random faults to one sealed reply and appends what goes on the line to out.
  void strike(Frame reply, Answer& out);
  bool roll(double rate);
  // Applies the answer forms to a sealed reply.
  void reword(const Frame& cmd, Frame& reply, Answer& out);
  Frame errorFor(const Frame& reply);

  int baud_, stopBits_;
  std::vector<uint8_t> pending_;
  std::deque<Fault> faults_;
  std::map<uint8_t, ClassHandler> handlers_;
  FaultRates rates_;
  FaultCounts counts_;
  AnswerForms forms_;
  uint8_t r1Count_ = 0;
  std::mt19937_64 rng_{1};
};

}  // namespace camsim
