// The long transfers (dumps, uploads, compare and the verify after an upload): the one that runs
// now, how it ends, and what the user is told. Whether and when a word goes out again is the
// link's state machine's (LinkMachine); this class gives it the transfer's words and turns a
// word given up into the transfer's message.
//
// The status bar's note follows the transfer in the plain tone: the words resent so far, and on a
// long transfer about how long it has left (from its rate so far); at its end, what it did and
// where ("EEPROM 1: 1,023 words saved to /home/tech/eep1.dat"). Resends on a clean line are the
// tool's own business (the PC busy for a moment), not the user's: only a word given up turns the
// note into an alert.
//
// A transfer ends whole, whatever stops it: its owner is told (stopped) and closes its file,
// clears the flags that route replies to it and stops its timers, so nothing of it is sent or
// shown afterwards. "Cancel", "Reset", the connection start-up, leaving the transfer's page, a
// line failure and turning "Resend Lost Words" off each stop it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/link_machine.h"
#include "toolkit/control.h"

namespace velnor {

class Link;

class Resender {
 public:
  static constexpr int kMaxTries = LinkMachine::kMaxTries;
  static constexpr int kFloorMs = LinkMachine::kFloorMs, kCeilingMs = LinkMachine::kCeilingMs,
                       kFirstMs = LinkMachine::kFirstMs, kLastTryMs = LinkMachine::kLastTryMs;

  Resender(Link& link, tk::TabControl& pages, tk::StatusBar& status);

  // Resends on (menu "Option" / "Resend Lost Words", --no-resend turns them off). Turning them
  // off stops the transfer that runs.
  void setEnabled(bool on);
  bool enabled() const { return enabled_; }
  // Verifying on (menu "Option" / "Verify Transfers", --no-verify turns it off): a dump or compare
  // keeps a word only when two reads of it agree, an upload counts a word written only when a
  // read-back returns it. A change applies from the next transfer on.
  void setVerify(bool on) { verify_ = on; }
  bool verify() const { return verify_; }

  // What stopped a transfer before its end.
  // Exit: the main window closes, as the user chose; like "Cancel" and "Reset" it says nothing.
  enum class Stop { Cancel, Reset, StartUp, Probe, Replaced, PageLeft, LineFailed, ResendsOff, Exit };
  struct Transfer {
    std::string what;  // "The EEPROM 1 dump", "The upload", ...
    std::string label;  // how the note names it while it runs: "EEPROM 1 dump", "Upload", ...
    // Where the frame sits, for the message: "word 01A3", "line 12".
    std::function<std::string(const uint8_t* frame)> where;
    // The transfer ended after its last try failed; the link is idle, the message is for the user.
    std::function<void(const std::string& message)> giveUp;
    // The transfer was stopped; message is empty where the user stopped it ("Cancel", "Reset"),
    // else it says why and where.
    std::function<void(Stop why, const std::string& message)> stopped;
  };
  // A transfer starts on the active page: the answer times are measured afresh. One that still
  // runs is stopped first (Stop::Replaced); the starter stops it itself before it sets up its own
  // state, so that the stopped transfer's owner cannot undo it.
  void begin(Transfer t);
  // The transfer ended (complete, or ended by its owner).
  void end();
  // The transfer is done: it ends, and the note says what it did (`done`, e.g. "EEPROM 1: 1,023
  // words saved to /home/tech/eep1.dat"), with the words resent on the way.
  void complete(const std::string& done);
  // The transfer has come `done` of `total` steps (its bar's). Once it has run kTimeLeftAfterMs
  // with at least kTimeLeftFromMs to go, the note says about how long is left, and goes on saying
  // it to the end.
  void progress(int64_t done, int64_t total);
  static constexpr int kTimeLeftAfterMs = 1500, kTimeLeftFromMs = 3000;
  // "about 12 s left", "about 3 min left".
  static std::string timeLeftText(int64_t ms);
  // Shows the transfer's note again after a hint that stood in its place.
  void restoreNote();
  // Stops the transfer that runs, telling its owner.
  void stop(Stop why);
  bool active() const { return active_; }
  // How the running transfer names itself in a message ("The EEPROM 1 dump"); empty when none runs.
  std::string running() const { return active_ ? transfer_.what : std::string(); }
  // How many transfers were stopped before their end, and why the last one was.
  int stops() const { return stops_; }
  Stop lastStop() const { return lastStop_; }

  // Sends the transfer's next frame as the link's send does; false when the link was busy.
  bool send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n);
  // The transfer's reply handler asks first: true when the reply is the answer to the word
  // outstanding; false when it is a failed try (the word is sent again, or the transfer ends).
  bool take();

  static bool resendable(const uint8_t* frame) { return LinkMachine::resendableClass(frame[0]); }
  int resentWords() const { return resentWords_; }
  int resendTimeMs() const;
  // The status bar's note while a transfer resends, e.g. "Resent: 3 words".
  static std::string resentText(int words);

 private:
  void giveUp(const uint8_t* frame, const char* why);
  void onResent(int tries);
  void pageChanged();
  std::string runningNote() const;
  void showNote(const std::string& text, tk::StatusBar::Tone tone);
  bool showsOwnNote() const;
  int64_t nowMs();

  Link& link_;
  tk::TabControl& pages_;
  tk::StatusBar& status_;
  Transfer transfer_;
  bool enabled_ = true;
  bool verify_ = true;
  bool active_ = false;
  int page_ = -1;
  int resentWords_ = 0;
  int stops_ = 0;
  Stop lastStop_ = Stop::Cancel;
  int64_t startMs_ = 0;
  std::string timeLeft_;  // "" until the transfer is known to be long
  // The note this class showed last, and its tone.
  std::string note_;
  tk::StatusBar::Tone noteTone_ = tk::StatusBar::Tone::Plain;
};

}  // namespace velnor
