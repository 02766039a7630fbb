// The camera at the far end of a serial line, as the property test sees it: a serial port whose
// peer is the simulated camera (its state and its clean answers), and whose line does to each
// answer what a camera and a line may do: answer at once or up to five seconds late, lose it,
// send it twice, send the start of it and then the whole of it, flip a bit, put stray bytes or a
// burst of noise before it, or turn it into an error reply in any of its forms.
//
// Answers go on the line one after the other, each after the one before has finished, as on a
// real serial line; every byte takes ten bits of the line's rate. Every random choice comes from
// a generator reseeded from the test's generated values at each step, so a run is repeated
// exactly from what the property test printed.
//
// The model also remembers what became of each answer (on its way, arrived, lost, spoiled) and
// which bytes on the line were a whole copy of which answer, so that the checks can tell whether
// the reply the tool took was the camera's answer to the command it was waiting for.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "camsim/camera.h"
#include "link/serial_port.h"
#include "toolkit/virtual_clock.h"

namespace prop {

using Frame = camsim::Frame;

// How often each thing happens to an answer, in answers per thousand.
struct LineFaults {
  int lost = 0;       // no answer at all
  int late = 0;       // the answer comes up to lateMaxMs later
  int duplicate = 0;  // the answer twice, back to back
  int partial = 0;    // the first 1..6 bytes of the answer, then the whole answer
  int flip = 0;       // one bit of the answer flipped
  int stray = 0;      // 1..3 bytes without bit 7 before the answer
  int burst = 0;      // a burst of random bytes before the answer
  int error = 0;      // an error reply instead of the answer
  int trailing = 0;   // 1..3 bytes without bit 7 (a line's 0A 0D) right behind the answer
  int dropMiddle = 0;  // a byte lost from the middle of the answer
  int chunked = 0;     // the answer delivered in chunks 1..16 ms apart (an adapter, a network server)
  int errorVariant = 0;  // an error reply that keeps only one of the error bits (class|20, class|40)
};

struct CameraParams {
  // The camera answers every command, whole, within five seconds: nothing is lost or spoiled
  // (late, repeated and error answers, stray bytes and the answer forms still come).
  bool everyAnswer = false;
  int baud = 38400;
  LineFaults faults;
  int lateMaxMs = 5000;
  // The form of the error replies: 0..3 one of camsim::kErrorForms, -1 drawn for each.
  int errorForm = -1;
  bool wrapAddresses = false;  // EEPROM addresses past the top answered for the wrapped address
  bool crlf = false;           // every answer followed by 0A 0D
  bool dataInR1 = false;       // the auto-focus sample reads carry a count in R1
  bool lateReset = false;      // the reset (0x8F) answered resetLateMs later
  int resetLateMs = 0;
  // Memory words (per thousand) chosen to collide: words whose bytes repeat the echo of the
  // command that reads them, and words equal to other words.
  int collisions = 0;
  uint32_t memorySeed = 0;
};

// What became of one answer.
enum class Fate : uint8_t {
  None,      // no answer was made (a command at another rate, or the camera is unplugged)
  Lost,      // the camera or the line lost it
  Spoiled,   // it went on the line, but no copy of it arrives whole
  OnItsWay,  // a whole copy is still to arrive
  Arrived,   // a whole copy has arrived
  Dropped,   // it was on its way when the port closed or the cable was pulled
};
const char* fateName(Fate f);

// One command the camera received, and its answer.
struct Answered {
  int command = -1;  // the tool's number for the frame (the harness counts frames sent)
  Frame frame{};     // the command
  Frame answer{};    // the answer as the camera made it (after any error form)
  bool error = false;
  Fate fate = Fate::None;
  int64_t dueMs = 0;  // when its whole copy arrives (OnItsWay)
  std::string what;   // what the line did to it, for messages
};

// A run of bytes on the line that is a whole, valid copy of an answer: where it ends in the
// stream of received bytes.
struct Copy {
  uint64_t end = 0;  // stream position just past its last byte
  Frame bytes{};
  int answer = -1;       // index into CameraLine::answers(); -1 for noise
  bool genuine = false;  // the copy that makes the answer arrive (not a repeat)
};

class CameraLine : public velnor::SerialPort {
 public:
  CameraLine(tk::VirtualClock& clock, const CameraParams& params);
  ~CameraLine() override;

  // The serial port.
  void setPortNumber(int n) override { portNumber_ = n; }
  void setBaudRate(int baud) override { toolBaud_ = baud; }
  void setStopBits(int bits) override { stopBits_ = bits; }
  bool open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  bool write(const uint8_t* data, size_t n) override;
  // One byte at a time: the checks then know exactly where in the stream a reply was taken.
  size_t read(uint8_t* data, size_t max) override;
  size_t bytesAvailable() const override { return rx_.size(); }
  int errorCode() const override { return errorCode_; }
  std::string errorString() const override { return error_; }
  std::string deviceName() const override { return "camera model"; }
  // Bytes take their time on this line as on a real one, at the rate the tool set.
  int lineRate() const override { return toolBaud_; }

  // The camera's state and clean answers.
  class Camera : public camsim::Camera {
   public:
    using camsim::Camera::Camera;
    // The answer to a command, as the camera makes it before the line touches it (reads only:
    // the expected contents of dumps and compares).
    Frame cleanAnswer(const Frame& cmd) {
      Frame r = answer(cmd);
      camsim::seal(r);
      return r;
    }
  };
  Camera cam;

  // Each step draws its line behaviour from its own seed.
  void reseed(uint64_t seed) { rng_.seed(seed); }
  // Faults held off: every answer whole and at once (the start-up, clean re-reads).
  bool clean = false;
  // The cable: pulled (the line fails now) and plugged back in.
  void unplug();
  void replug() { unplugged_ = false; }
  bool unplugged() const { return unplugged_; }
  // Bytes of line noise, queued on the line like an answer.
  void noise(const std::vector<uint8_t>& bytes);
  // Something is still to arrive on the line.
  bool lineBusy() const { return scheduled_ > 0; }
  // When the last byte queued on the line arrives (ms).
  int64_t freeAtMs() const { return (lineFreeUs_ + 999) / 1000; }

  const std::vector<Answered>& answers() const { return answers_; }
  // The answer the camera made to the tool's frame number `command` (nullptr: none made).
  const Answered* answerTo(int command) const;
  // The whole copy that ends at stream position `end` with these bytes, or nullptr.
  const Copy* copyEndingAt(uint64_t end, const uint8_t* bytes) const;
  uint64_t handedOut() const { return handedOut_; }
  // Some of the n bytes before stream position `end` were line noise (random bytes or stray ones).
  bool noiseWithin(uint64_t end, size_t n) const;
  bool inReceive() const { return inReceive_; }

  // The harness's number of the frame being written.
  std::function<int()> currentCommand;
  // An answer was made (before the line carries it).
  std::function<void(const Answered&)> onAnswer;

 private:
  struct Piece {
    std::vector<uint8_t> bytes;
    // Copies completed by the bytes of this piece: offset past the last byte, answer, genuine.
    struct Done {
      size_t end;
      Frame bytes;
      int answer;
      bool genuine;
    };
    std::vector<Done> done;
    std::vector<bool> noise;  // for each byte: line noise, not a byte of an answer
  };
  int pick(int perMille);  // true with that chance
  int upTo(int n);         // 0..n-1
  void plan(size_t index, Frame answer);
  // Queues bytes on the line from startUs (or when the line is free); `answer` is the index of the
  // answer they carry (-1 for noise), the first `noise` bytes are line noise.
  void put(std::vector<uint8_t> bytes, int64_t startUs, std::vector<Piece::Done> done, int answer,
           size_t noise, size_t trailingNoise = 0, bool chunked = false);
  void deliver(uint64_t generation, Piece piece);
  void dropScheduled();
  int64_t byteUs(int baud) const { return 10'000'000 / baud; }

  tk::VirtualClock& clock_;
  CameraParams p_;
  std::mt19937_64 rng_{1};
  int portNumber_ = 1, toolBaud_ = 38400, stopBits_ = 1;
  bool open_ = false, unplugged_ = false, inReceive_ = false;
  int errorCode_ = 0;
  std::string error_;
  std::deque<uint8_t> rx_;
  uint64_t received_ = 0;   // bytes put into rx_ so far
  uint64_t handedOut_ = 0;  // bytes read by the tool so far
  int64_t lineFreeUs_ = 0;  // when the camera's side of the line is free again
  uint64_t generation_ = 0;
  int scheduled_ = 0;
  std::vector<Answered> answers_;
  std::deque<Copy> copies_;
  std::deque<bool> origin_;  // noise or not, for the latest received bytes from originBase_ on
  uint64_t originBase_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Fills the camera's memories from the seed, with the share of colliding words asked for.
void fillMemories(camsim::Memories& mem, int collisionsPerMille, uint32_t seed);

}  // namespace prop
