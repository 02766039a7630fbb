#include "shell/busy_change.h"

#include "link/connection.h"
#include "link/link.h"
#include "link/resend.h"
#include "link/router.h"
#include "shell/no_reply_hint.h"
#include "toolkit/control.h"

namespace velnor {
namespace {

constexpr int kPollMs = 50;

}  // namespace

BusyChange::BusyChange(ModuleContext& ctx)
    : link_(ctx.link),
      router_(ctx.router),
      connection_(ctx.connection),
      resender_(ctx.resender),
      status_(ctx.form.get<tk::StatusBar>("StatusBar1")) {
  BusyChangeTimer = &ctx.form.add<tk::Timer>("BusyChangeTimer", kPollMs);
  BusyChangeTimer->onTimer = [this] { BusyChangeTimerTimer(); };
  ctx.form.onGesture = [this](tk::Control& c, bool begins) { gesture(c, begins); };
  // A setting written later, however it was sent (a typed value, a button), is the person's
  // change going through: the note of one not sent is over. The page's own reads are not.
  ctx.link.observers.push_back([this](const LineEvent& e) {
    const bool settingWrite = e.kind == LineKind::Sent && e.bytes[0] >= 0x80 && e.bytes[0] <= 0x8A && (e.bytes[1] & 0x80);
    if (settingWrite && depth_ == 0 && status_.note() == kNotSentBusy) status_.setNote("");
  });
  // Whatever the start-up reads shows the camera's values anyway.
  ctx.connection.startupResets.push_back([this] { BusyChangeTimer->stop(); });
}

void BusyChange::gesture(tk::Control&, bool begins) {
  // A change may raise another (a radio group's click sets a check box): the outermost counts.
  if (begins) {
    if (depth_++ == 0) {
      refusalsBefore_ = link_.refusals;
      sentBefore_ = link_.framesSent;
    }
    return;
  }
  if (--depth_ > 0) return;
  const bool sent = link_.framesSent != sentBefore_;
  if (link_.refusals != refusalsBefore_ && !sent) {
    // A command waited on for long already shows the hint to press "Cancel": that stays.
    const std::string& note = status_.note();
    if (!showsNoReplyHint(note) && note.rfind("Waiting for a slow answer", 0) != 0) status_.setNote(kNotSentBusy);
    BusyChangeTimer->start();
  } else if (sent && status_.note() == kNotSentBusy) {
    status_.setNote("");
  }
}

void BusyChange::BusyChangeTimerTimer() {
  // The page is read once nothing else holds the link: no answer awaited, no transfer, and no
  // connection start-up (which reads the page itself).
  if (!link_.Trans_chk() || resender_.active() || connection_.PONTimer1->running() ||
      connection_.PONTimer2->running()) {
    return;
  }
  BusyChangeTimer->stop();
  router_.PageCheck();
}

}  // namespace velnor
