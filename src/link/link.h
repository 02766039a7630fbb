// The camera link: the transfer buffer, the busy flag, sending one command frame and turning
// received bytes into replies. It is the only code that writes to the serial port.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/link_machine.h"
#include "link/parser.h"
#include "link/serial_port.h"

namespace tk {
class StatusBar;
class Screen;
class UpDown;
class RadioGroup;
class Dialogs;
class Scheduler;
}  // namespace tk

namespace velnor {

// Message box texts of the serial port; the operating system's reason goes in the detail.
inline constexpr const char* kOpenErrorText = "オープンエラー ErrorCode = %d";
inline constexpr const char* kIoErrorText = "入出力エラー ErrorCode = %d";
inline constexpr const char* kNotOpenText = "通信が開始されていない。";
inline constexpr const char* kAppTitle = "VELNOR";

// What happens on the line, for observers such as the line monitor and the no-reply hint.
enum class LineKind : uint8_t {
  Sent,         // a command frame written (7 bytes)
  Reply,        // a reply with a correct checksum (7 bytes)
  BadChecksum,  // a reply dropped for its checksum (7 bytes)
  Stray,        // a run of stray bytes between frames
  Ack,          // an acknowledge (0x06) or negative-acknowledge (0x15) byte between frames
  Released,     // the busy flag cleared by a handler, "Cancel" or "Reset" (no bytes)
  Port,         // the line monitor's entry for a PortEvent; never told to the line observers
};
struct LineEvent {
  LineKind kind;
  const uint8_t* bytes;
  size_t size;
};

// The port opened (or failed to), closed, or set to other line settings while open.
struct PortEvent {
  enum What : uint8_t { Opened, OpenFailed, Closed, LineFailed, Settings };
  What what;
  int rate;      // the line rate set (0: never set)
  int stopBits;  // 1 or 2
};

struct LinkUi {
  tk::StatusBar* status = nullptr;   // StatusBar1
  tk::Screen* screen = nullptr;
  tk::UpDown* cameraId = nullptr;    // IDUpDown
  tk::RadioGroup* commMode = nullptr;  // CommMode: item 0 "1:1", 1 "1:N"
  tk::Dialogs* dialogs = nullptr;
  tk::Scheduler* scheduler = nullptr;  // the time of replies, the settle after noise, resends
};

class Link {
 public:
  Link(SerialPort& port, LinkUi ui);
  ~Link();

  // Transfer buffer: C0..C6 in 0..6, the last reply R0..R6 in 7..13.
  uint8_t buf[14] = {};
  uint8_t& C(int i) { return buf[i]; }
  uint8_t R(int i) const { return buf[7 + i]; }
  static bool isErrorReplyByte(uint8_t r0) { return (r0 & 0x60) != 0; }

  // The busy flag (1 while a command is to go out, is outstanding or its reply is handled).
  uint8_t busy() const { return machine_.busy() ? 1 : 0; }
  // The flag alone, as a handler finds it when it runs for a reply: for running a handler or a
  // control's event outside one (tests). Nothing else changes.
  void setBusyFlag(bool on) { machine_.setBusy(on); }
  // A command went out and no reply has answered it yet (the busy flag is also set while a
  // reply is being handled, and some commands are released without waiting for their answer).
  bool answerDue() const { return machine_.due(); }
  // The command in buf is still the link's business: its answer is due, it goes out again after
  // the line settles, or it waits to go out.
  bool commandPending() const { return machine_.due() || machine_.resendComing() || machine_.commandWaiting(); }
  // A transfer (dump, upload, compare) runs: its answers are routed by its own sub-mode.
  bool transferRuns() const { return transfer_; }
  // The reply now being handled answered a command outstanding (not one that came unasked).
  bool replyAnswered = false;
  bool Trans_chk() const {
    if (!machine_.busy() && !muted_) return true;
    ++refusals;
    return false;
  }
  // How many times a command could not go out because the link was busy.
  mutable uint64_t refusals = 0;
  void clearBusy();  // busy flag 0 and the default cursor
  // A frame held back until the line settles, or a word to go out again after it, is dropped,
  // and the link is free.
  void dropDeferred() {
    if (machine_.commandWaiting() || machine_.resendComing()) clearBusy();
  }
  // Runs f with every command refused, as while a command is outstanding: controls set from
  // stored data (a slot loaded for editing) raise their events without writing to the camera.
  template <class F>
  void muted(F&& f) {
    const bool was = muted_;
    muted_ = true;
    f();
    muted_ = was;
  }
  // Busy flag 0 without touching the cursor: the connection start-up.
  void setIdle();

  // Completes C1..C6 of the buffer (n data bytes after C0 are kept) and writes the frame.
  int StxCommand(int n);
  // The usual handler body: guard, fill C0..C4, send. Returns false when the link was busy.
  bool send(uint8_t c0, uint8_t c1 = 0, uint8_t c2 = 0, uint8_t c3 = 0, uint8_t c4 = 0, int n = 4);

  int r_data(uint8_t b);
  void SendSeq();
  void Comm1CommReceive();
  // The start-up and each probe tick: a frame half received is forgotten, and a line settling
  // after noise counts as quiet.
  void resetParser();

  // Resends of a transfer's words while a transfer runs, else of the pages' reads; both only with
  // "Resend Lost Words" ticked.
  void setTransfer(bool on) {
    transfer_ = on;
    if (on) machine_.newTransfer();
    if (!on) machine_.stopResending();
  }
  // The line search runs (its reads are never sent again by the link).
  void setSearching(bool on) { searching_ = on; }
  void setResends(bool on) {
    resends_ = on;
    if (on) return;
    // A command whose answer was refused and that was to go out again once the line settled is
    // not sent: its page's chain ends there, as it would have with resends off, and the link is
    // free rather than busy with nothing outstanding.
    if (machine_.resendComing()) clearBusy();
    machine_.stopResending();
  }
  // The transfer's handler found the reply taken is not its word's answer: the word is sent
  // again, or the transfer given up (onGiveUp). Returns false when the word is not resent.
  bool tryFailed(LinkMachine::Failure why);
  const LinkMachine& machine() const { return machine_; }
  // Whether this frame, written now, may go out again when its answer is lost, spoiled or refused.
  LinkMachine::Resend resendKind(const uint8_t* frame7) const;
  // A word was given up after its last try; the busy flag is clear. The frame and the reason.
  std::function<void(const uint8_t* frame, const char* why)> onGiveUp;
  // The line failed (reported once); the port is closed.
  std::vector<std::function<void()>> lineFailed;
  // A command waits to go out until answers still owed to earlier commands, which could not be
  // told from its own, can no longer come.
  std::vector<std::function<void()>> drainStarted;
  // An open port that was not ready at once (a network connection being made) became ready.
  std::vector<std::function<void()>> portReady;
  // A word went out again (its try number).
  std::function<void(int tries)> onResent;

  // Opens the port (if not open) with these line settings; reports an open failure in the
  // serial port's message box. Returns false when the port could not be opened.
  bool CnctDataLink(int port, int baud, int stopFlag);
  void closePort();
  // The probe's first tick: the next line failure is reported. Until then one report covers
  // them all, so a network port that fails to connect on every probe tick tells the user once.
  void rearmLineErrorReport() {
    lineErrorReported_ = false;
    openErrorReported_ = false;
  }
  // The port could not be opened at the last try (the reason is the port's errorString()).
  bool openFailed() const { return openFailed_; }
  // A command in buf waits to go out until the line settles or drains.
  bool commandWaiting() const { return machine_.commandWaiting(); }
  void setCommMode(tk::RadioGroup* g) { ui_.commMode = g; }
  // The line rate the port was last set to (0: never).
  int lineRate() const { return rate_; }
  SerialPort& port() { return port_; }

  // A valid reply has been shown and the cursor restored; the connection start-up decides
  // whether it is the first contact or goes to routing.
  std::function<void()> onValidReply;
  // Every frame and stray run on the line, for --trace: direction "TX", "RX" or "STRAY".
  std::function<void(const char* dir, const std::string& hex)> trace;
  // Every line event, in order; observers must not send.
  std::vector<std::function<void(const LineEvent&)>> observers;
  // What became of the reply just received when no page handler takes it: why it was passed
  // over, or what the connection start-up did with it. Told right after its Reply event.
  std::vector<std::function<void(const char* fate)>> fateObservers;
  void tellFate(const char* fate) {
    for (auto& o : fateObservers) o(fate);
  }
  // The port opened, closed or set to other line settings; the --trace file does not get these.
  std::vector<std::function<void(const PortEvent&)>> portObservers;
  // A note on the frame just sent (a resend and its try).
  std::vector<std::function<void(const char* note)>> sentNoteObservers;
  void noteSent(const char* note) {
    for (auto& o : sentNoteObservers) o(note);
  }
  // Counts of frames and replies: a sequence that must know whether a reply answers its own
  // command compares framesSent (the defect search, the white clip read); tests and benchmarks.
  uint64_t framesSent = 0, repliesReceived = 0;

 private:
  bool commOneToOne() const;
  void reportLineError();
  void setCursor(bool hourglass);
  void flushStray();
  void stray(uint8_t b);
  int64_t now() const;
  // Writes the frame in buf, as sent; the machine is told by the caller.
  void writeFrame();
  // A valid reply that is not stale goes to the connection start-up and the routing.
  void takeReply();
  // The reply held (LinkMachine::Holding) is judged as any reply and taken or passed over.
  void judgeHeld();
  // The reply held was read out of step: it is dropped, and the line settles.
  void heldBroken();
  // What the machine answered, done; and its next deadline put on the scheduler.
  void act(LinkMachine::Do what);
  void rearm();
  void onDeadline(uint64_t generation);
  void resend();
  void forgetStalePartial();
  // Writes the command in buf and tells the machine.
  void writeCommand();
  // Runs handle with a reply kept aside (held, or taken late) in the reply bytes, as if it had
  // just come; the bytes the parser has of the next frame are kept.
  void asReceived(const uint8_t* reply7, const std::function<void()>& handle);
  // Whether the command in buf is to wait (the line settling, or draining); tells drainStarted.
  bool heldBack();
  double minAnswerMs() const;
  void tellPort(PortEvent::What what) {
    PortEvent e{what, rate_, stopBits_};
    for (auto& o : portObservers) o(e);
  }
  void notify(LineKind kind, const uint8_t* bytes, size_t size) {
    for (auto& o : observers) o(LineEvent{kind, bytes, size});
  }

  SerialPort& port_;
  LinkUi ui_;
  ReplyParser parser_;
  LinkMachine machine_;
  int rate_ = 0;  // the line rate last set
  int stopBits_ = 1;
  bool transfer_ = false, resends_ = true;
  bool searching_ = false;
  // The frame being read began right behind stray bytes (the last one at lastStrayAt_).
  bool frameAfterStray_ = false;
  int64_t lastStrayAt_ = -1;
  // The reply held: when it ended, and what was known of it then.
  int64_t heldAt_ = 0;
  ReplyArrival heldArrival_;
  // When the last frame with a good checksum ended (-1: none yet).
  int64_t lastFrameEndAt_ = -1;
  // The frame just read began right behind that one.
  bool rightBehindLastFrame() const;
  int64_t armedAt_ = -1;
  int64_t lastByteAt_ = 0, frameStartAt_ = 0;
  bool muted_ = false;  // muted(): every command refused
  uint64_t armGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool lineErrorReported_ = false;
  // A port that cannot be opened is told once a search, not at each of its ticks.
  bool openErrorReported_ = false, openFailed_ = false;
  std::string stray_;
  std::vector<uint8_t> strayBytes_;
};

}  // namespace velnor
