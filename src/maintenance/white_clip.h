// "White Clip" and "Burst Level" on the "Tool" page: the luminance high clip (low byte of DSP
// register 0x34, in 17 steps C0, C4 .. FC, FF) and the two colour burst levels (the bytes of
// register 0x38). Both are written to the register and its non-volatile copy (0x97) one second
// after a change, so that a slider drag or a run of clicks makes one write.
#pragma once

#include <cstdint>

#include "link/module.h"

namespace tk {
class Edit;
class SpinButton;
class Timer;
class TrackBar;
}  // namespace tk

namespace velnor {

class WhiteClip : public Module {
 public:
  explicit WhiteClip(ModuleContext& ctx);

  static constexpr uint8_t kWhiteClipRegister = 0x34, kBurstRegister = 0x38;

  // The clip level of a slider position: C0 + 4 per step, FF at the top.
  static uint8_t clipLevel(int position);

  void WCLIPBarChange();
  void WCLIPTimerTimer();
  void burstLevelChange();  // burst_level_hiChange and burst_level_loChange
  void BurstTimerTimer();
  // Decodes a register 0x34 reply into the white clip, any other into the burst levels.
  void ToolDSPSet();
  // After the answer to the read a slider write waited for: sends that write and returns true.
  // Otherwise returns false and the page's chain goes on.
  bool writeAfterRead();

  // The camera's high byte of register 0x34: the tool does not use it, only writes it back.
  // Until the register has been read on this connection the byte is unknown, and a slider
  // write would overwrite it (and its stored copy) with 00; the slider then reads it first
  // and writes the level it shows once the answer is in.
  uint8_t whiteClipHigh = 0x00;
  bool whiteClipHighKnown = false;

  tk::TrackBar* WCLIPBar;
  tk::Edit *WCLIP, *burst_level_hi, *burst_level_lo;
  tk::SpinButton *burst_level_h_spin, *burst_level_l_spin;
  tk::Timer *WCLIPTimer, *BurstTimer;

 private:
  void stepBurst(tk::Edit& edit, int dir);
  void writeClip();

  // The link's frame count just after the read a slider write waits for (0: none), and whether
  // its answer has come in.
  uint64_t readBeforeWrite_ = 0;
  bool writeDue_ = false;

  Link& link_;
  Session& session_;
};

}  // namespace velnor
