// Resends of the long transfers (dumps, uploads, compare and verify): a word whose answer does
// not come is sent again, as the same frame, once the try before it is given up. A try is given
// up when no answer came within the resend time (counted from the last frame spoiled on the line,
// since noise can hide the answer), or when the reply taken was an error answer or not the answer
// to this word (another class or word address). The resend time follows the answer times measured in this transfer, as TCP
// sets its retransmission timer: the smoothed answer time plus four times its variation,
// never below kFloorMs nor above kCeilingMs, doubled for each further try of the same word;
// the last try waits at least kLastTryMs.
// Only frames whose repetition is harmless and whose answer tells them apart are resent: the
// word reads of the memories and the word writes of an address and value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "link/answer.h"

namespace tk {
class Timer;
class Scheduler;
class StatusBar;
class TabControl;
}  // namespace tk

namespace velnor {

class Link;

class Resender {
 public:
  static constexpr int kMaxTries = 5;
  static constexpr int kFloorMs = 20, kCeilingMs = 2000, kFirstMs = 500, kGranularityMs = 5;
  // The last try waits at least this long: a camera busy for a while (writing its memory)
  // answers late rather than never, and every try before has gone out by then, so giving up
  // early would cost the whole transfer for one slow answer.
  static constexpr int kLastTryMs = 5000;
  // After a reply that fails the try, the line is let settle this long before the resend.
  static constexpr int kQuietMs = 20;

  Resender(Link& link, tk::Timer& timer, tk::Scheduler& clock, tk::TabControl& pages, tk::StatusBar& status);

  // Resends on (menu "Option" / "Resend Lost Words", --no-resend turns them off).
  bool enabled = true;

  struct Transfer {
    std::string what;  // "EEPROM 1 dump", "upload", ...
    // Where the frame sits, for the message: "word 01A3", "line 12".
    std::function<std::string(const uint8_t* frame)> where;
    // The transfer ends after its last try failed; the link is idle, the message is for the user.
    std::function<void(const std::string& message)> giveUp;
  };
  // A transfer starts on the active page: the answer times are measured afresh.
  void begin(Transfer t);
  // The transfer ended (complete, stopped, or its page left).
  void end();
  bool active() const { return active_; }

  // Sends the transfer's next frame as the link's send does; false when the link was busy.
  bool send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n);
  // The transfer's reply handler asks first: true when the reply is the answer to the word
  // outstanding; false when it is a failed try (the word is sent again, or the transfer ends).
  bool take();

  static bool resendable(const uint8_t* frame);
  int resentWords() const { return resentWords_; }
  int resendTimeMs() const { return rtoMs_; }
  // The status bar's note while a transfer resends, e.g. "Resent: 3 words".
  static std::string resentText(int words);

 private:
  bool ours() const;  // the transfer's frame is still waiting for its answer
  void tryFailed(const char* reason);
  void arm(int ms);
  int triesTimeMs() const;  // the resend time of this try
  void onTimer();
  void sample(int64_t ms);

  Link& link_;
  tk::Timer& timer_;
  tk::Scheduler& clock_;
  tk::TabControl& pages_;
  tk::StatusBar& status_;
  Transfer transfer_;
  bool active_ = false;
  int page_ = -1;
  std::array<uint8_t, 7> frame_{};
  bool framed_ = false;
  int tries_ = 0;
  int answered_ = 0;  // replies this word's tries have had
  int64_t sentAt_ = 0;
  const char* pending_ = nullptr;      // a spoiled frame seen during this try
  const char* replyFailed_ = nullptr;  // the reply taken failed the try: resent after kQuietMs
  // Answer time estimate (ms); srtt_ < 0 before the first sample.
  double srtt_ = -1, rttvar_ = 0;
  int rtoMs_ = kFirstMs;
  int resentWords_ = 0;
};

}  // namespace velnor
