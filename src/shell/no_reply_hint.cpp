#include "shell/no_reply_hint.h"

#include "toolkit/control.h"

namespace velnor {

NoReplyHint::NoReplyHint(ModuleContext& ctx) : link_(ctx.link), status_(ctx.form.get<tk::StatusBar>("StatusBar1")) {
  NoReplyTimer = &ctx.form.add<tk::Timer>("NoReplyTimer", kNoReplyMs);
  NoReplyTimer->onTimer = [this] { NoReplyTimerTimer(); };
  link_.observers.push_back([this](const LineEvent& e) { onLine(e); });
  // The start-up clears the busy flag itself; "Cancel" ends in the start-up as well.
  ctx.connection.startupResets.push_back([this] { hide(); });
  ctx.connection.cancelHooks.push_back([this] { hide(); });
}

void NoReplyHint::onLine(const LineEvent& e) {
  switch (e.kind) {
    case LineKind::Sent:
      // Each command gets its own two seconds.
      NoReplyTimer->start();
      break;
    case LineKind::Reply:
    case LineKind::Released:
      hide();
      break;
    default:
      break;
  }
}

void NoReplyHint::NoReplyTimerTimer() {
  NoReplyTimer->stop();
  if (link_.busy != 0) status_.setNote(kNoReplyHint);
}

void NoReplyHint::hide() {
  NoReplyTimer->stop();
  status_.setNote("");
}

}  // namespace velnor
