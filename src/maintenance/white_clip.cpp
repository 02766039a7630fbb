#include "maintenance/white_clip.h"

#include <algorithm>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kDspRead = 0x94;
constexpr uint8_t kDspEepromWrite = 0x97;
constexpr int kTopPosition = 16;
constexpr uint8_t kClipBottom = 0xC0, kClipTop = 0xFF;

// An unreadable burst text counts as FF, so that a step never wraps through zero.
uint8_t burstValue(const tk::Edit& e) {
  int v = text::hexByteValue(e.text());
  return v < 0 ? 0xFF : static_cast<uint8_t>(v);
}

}  // namespace

uint8_t WhiteClip::clipLevel(int position) {
  return static_cast<uint8_t>(std::min(position * 4 + kClipBottom, 0xFF));
}

WhiteClip::WhiteClip(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session) {
  ctx.connection.startupResets.push_back([this] {
    whiteClipHighKnown = false;
    readBeforeWrite_ = 0;
    writeDue_ = false;
  });
  auto& clip = tk::groupOn(*ctx.pages.ToolSheet, "GroupBox45", "White Clip");
  WCLIPBar = &clip.add<tk::TrackBar>("WCLIPBar", 0, kTopPosition);
  WCLIPBar->layout.label = "MIN";
  clip.add<tk::Label>("WCLIPMax", "MAX").layout.newRow = false;
  WCLIP = &clip.add<tk::Edit>("WCLIP", "", 2);
  WCLIP->setReadOnly(true);
  WCLIP->layout.width = 32;

  auto& burst = tk::groupOn(*ctx.pages.ToolSheet, "GroupBox46", "Burst Level");
  burst_level_hi = &burst.add<tk::Edit>("burst_level_hi", "", 2);
  burst_level_hi->layout.label = "B-Y ";
  burst_level_h_spin = &burst.add<tk::SpinButton>("burst_level_h_spin");
  burst_level_h_spin->layout.newRow = false;
  burst_level_lo = &burst.add<tk::Edit>("burst_level_lo", "", 2);
  burst_level_lo->layout.label = "R-Y ";
  burst_level_l_spin = &burst.add<tk::SpinButton>("burst_level_l_spin");
  burst_level_l_spin->layout.newRow = false;
  for (tk::Edit* e : {burst_level_hi, burst_level_lo}) {
    e->setReadOnly(true);
    e->layout.width = 32;
  }

  WCLIPTimer = &ctx.form.get<tk::Timer>("WCLIPTimer");
  BurstTimer = &ctx.form.get<tk::Timer>("BurstTimer");

  WCLIPBar->onChange = [this] { WCLIPBarChange(); };
  WCLIPTimer->onTimer = [this] { WCLIPTimerTimer(); };
  burst_level_hi->onChange = [this] { burstLevelChange(); };
  burst_level_lo->onChange = [this] { burstLevelChange(); };
  burst_level_h_spin->onUpClick = [this] { stepBurst(*burst_level_hi, +1); };
  burst_level_h_spin->onDownClick = [this] { stepBurst(*burst_level_hi, -1); };
  burst_level_l_spin->onUpClick = [this] { stepBurst(*burst_level_lo, +1); };
  burst_level_l_spin->onDownClick = [this] { stepBurst(*burst_level_lo, -1); };
  BurstTimer->onTimer = [this] { BurstTimerTimer(); };
}

// Every movement restarts the pause, so a drag is written once, a second after it stops. A
// movement while the link is busy is shown but not written.
void WhiteClip::WCLIPBarChange() {
  WCLIPTimer->stop();
  WCLIP->setText(text::hex2(clipLevel(WCLIPBar->position())));
  if (link_.Trans_chk()) WCLIPTimer->start();
}

void WhiteClip::WCLIPTimerTimer() {
  WCLIPTimer->stop();
  if (!link_.Trans_chk()) return;
  if (WCLIP->text().size() != 2) return;
  if (!whiteClipHighKnown) {
    // The page's reads stopped before the register: read it first rather than write a high
    // byte never seen; its answer sends the write.
    session_.toolSubMode = 0;
    if (link_.send(kDspRead, kWhiteClipRegister, 0, 0, 0, 1)) readBeforeWrite_ = link_.framesSent;
    return;
  }
  writeClip();
}

void WhiteClip::writeClip() {
  session_.toolSubMode = 0;
  link_.send(kDspEepromWrite, kWhiteClipRegister, whiteClipHigh, clipLevel(WCLIPBar->position()), 0, 3);
}

bool WhiteClip::writeAfterRead() {
  if (!writeDue_) return false;
  writeDue_ = false;
  writeClip();
  return true;
}

// Steps stop at 00 and FF.
void WhiteClip::stepBurst(tk::Edit& edit, int dir) {
  int v = burstValue(edit);
  if (dir > 0 && v < 0xFF) ++v;
  if (dir < 0 && v > 0x00) --v;
  edit.setText(text::hex2(static_cast<uint8_t>(v)));
}

// The first change of a run starts the pause and later ones leave it running: the write goes
// out a second after the first click, with the levels shown then.
void WhiteClip::burstLevelChange() {
  if (link_.Trans_chk() && !BurstTimer->running()) BurstTimer->start();
}

void WhiteClip::BurstTimerTimer() {
  BurstTimer->stop();
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = 0;
  link_.send(kDspEepromWrite, kBurstRegister, burstValue(*burst_level_hi), burstValue(*burst_level_lo), 0, 3);
}

void WhiteClip::ToolDSPSet() {
  if (link_.R(1) != kWhiteClipRegister) {
    burst_level_hi->setText(text::hex2(link_.R(2)));
    burst_level_lo->setText(text::hex2(link_.R(3)));
    return;
  }
  // Only the answer to the slider's own read (no other command sent since) leaves the slider
  // where the user put it: that level is written next.
  writeDue_ = readBeforeWrite_ != 0 && link_.framesSent == readBeforeWrite_ && link_.C(0) == kDspRead;
  readBeforeWrite_ = 0;
  whiteClipHigh = link_.R(2);
  whiteClipHighKnown = true;
  if (writeDue_) return;
  uint8_t level = link_.R(3);
  int position = level == kClipTop ? kTopPosition : level <= kClipBottom ? 0 : (level - kClipBottom) / 4;
  WCLIPBar->setPosition(position);
  WCLIP->setText(text::hex2(clipLevel(position)));
}

}  // namespace velnor
