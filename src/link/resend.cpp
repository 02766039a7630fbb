#include "link/resend.h"

#include <algorithm>

#include "link/frame.h"
#include "link/link.h"
#include "toolkit/control.h"
#include "toolkit/scheduler.h"

namespace velnor {
namespace {

constexpr const char* kTryTexts[LinkMachine::kMaxSends + 1] = {
    "", "", "resent, try 2", "resent, try 3", "resent, try 4", "resent, try 5", "resent, try 6", "resent, try 7",
    "resent, try 8", "resent, try 9", "resent, try 10"};

const char* stopText(Resender::Stop why) {
  switch (why) {
    case Resender::Stop::PageLeft: return "the page was changed";
    case Resender::Stop::Probe: return "the tool was still finding the camera's line settings";
    case Resender::Stop::Replaced: return "another transfer was started";
    case Resender::Stop::LineFailed: return "the line failed";
    case Resender::Stop::ResendsOff: return "\"Resend Lost Words\" was turned off";
    default: return nullptr;  // the user stopped it: nothing to explain
  }
}

}  // namespace

Resender::Resender(Link& link, tk::TabControl& pages, tk::StatusBar& status)
    : link_(link), pages_(pages), status_(status) {
  link_.onGiveUp = [this](const uint8_t* frame, const char* why) { giveUp(frame, why); };
  link_.onResent = [this](int tries) { onResent(tries); };
  link_.lineFailed.push_back([this] { stop(Stop::LineFailed); });
  // Replies are routed by the page: once the transfer's page is left, its answers go elsewhere.
  tk::Event pageRead = std::move(pages_.onChange);
  pages_.onChange = [this, pageRead] {
    pageChanged();
    if (pageRead) pageRead();
  };
}

// The window's clock: virtual in tests and headless scripts.
int64_t Resender::nowMs() {
  tk::Form* form = status_.form();
  return form && form->scheduler() ? form->scheduler()->nowMs() : 0;
}

std::string Resender::timeLeftText(int64_t ms) {
  if (ms < 90000) return "about " + std::to_string(std::max<int64_t>(1, (ms + 999) / 1000)) + " s left";
  return "about " + std::to_string((ms + 30000) / 60000) + " min left";
}

std::string Resender::resentText(int words) {
  return "Resent: " + std::to_string(words) + (words == 1 ? " word" : " words");
}

int Resender::resendTimeMs() const { return link_.machine().resendTimeMs(); }

void Resender::setEnabled(bool on) {
  enabled_ = on;
  link_.setResends(on);
  if (!on) stop(Stop::ResendsOff);
}

void Resender::begin(Transfer t) {
  stop(Stop::Replaced);
  transfer_ = std::move(t);
  active_ = true;
  page_ = pages_.activeIndex();
  link_.setTransfer(true);
  // What the note said of the transfer before is over.
  if (showsOwnNote()) status_.setNote("");
  note_.clear();
  resentWords_ = 0;
  startMs_ = nowMs();
  timeLeft_.clear();
}

void Resender::end() {
  active_ = false;
  // Its frame held back while the line settles never goes out.
  link_.dropDeferred();
  link_.setTransfer(false);
  // The time left is over with it; the words resent stay told.
  if (!timeLeft_.empty()) {
    timeLeft_.clear();
    if (showsOwnNote()) showNote(runningNote(), tk::StatusBar::Tone::Plain);
  }
}

void Resender::complete(const std::string& done) {
  end();
  showNote(resentWords_ > 0 ? done + " (" + resentText(resentWords_) + ")" : done, tk::StatusBar::Tone::Plain);
}

void Resender::progress(int64_t done, int64_t total) {
  if (!active_ || done <= 0 || total <= 0) return;
  const int64_t elapsed = nowMs() - startMs_;
  const int64_t left = elapsed * std::max<int64_t>(0, total - done) / done;
  if (timeLeft_.empty() && (elapsed < kTimeLeftAfterMs || left < kTimeLeftFromMs)) return;
  std::string text = timeLeftText(left);
  if (text == timeLeft_) return;
  timeLeft_ = std::move(text);
  // A hint that asks the user to act, or says a change was not sent, keeps its place.
  if (status_.note().empty() || showsOwnNote()) showNote(runningNote(), tk::StatusBar::Tone::Plain);
}

void Resender::restoreNote() {
  // The time left may have moved on while the hint stood.
  if (active_) {
    showNote(runningNote(), tk::StatusBar::Tone::Plain);
  } else {
    status_.setNote(note_, noteTone_);
  }
}

std::string Resender::runningNote() const {
  std::string resent = resentWords_ > 0 ? resentText(resentWords_) : std::string();
  if (timeLeft_.empty()) return resent;
  std::string text = transfer_.label + ": " + timeLeft_;
  return resent.empty() ? text : text + " (" + resent + ")";
}

void Resender::showNote(const std::string& text, tk::StatusBar::Tone tone) {
  note_ = text;
  noteTone_ = tone;
  status_.setNote(text, tone);
}

bool Resender::showsOwnNote() const { return !note_.empty() && status_.note() == note_; }

void Resender::stop(Stop why) {
  if (!active_) return;
  ++stops_;
  lastStop_ = why;
  Transfer t = std::move(transfer_);
  end();
  std::string message;
  if (const char* text = stopText(why)) {
    message = t.what + " stopped at " + (t.where ? t.where(link_.buf) : std::string("a word")) + ": " + text + ".";
  }
  if (t.stopped) t.stopped(why, message);
}

void Resender::pageChanged() {
  if (active_ && pages_.activeIndex() != page_) stop(Stop::PageLeft);
}

bool Resender::send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n) {
  return link_.send(c0, c1, c2, c3, c4, n);
}

bool Resender::take() {
  if (!active_ || !enabled_ || !resendable(link_.buf)) return true;
  const uint8_t* r = link_.buf + 7;
  const bool echoed = echoes(r, answerKey(link_.buf));
  if (echoed && holdsWritten(r, link_.buf)) return true;
  using F = LinkMachine::Failure;
  return !link_.tryFailed(isErrorReply(r[0]) ? F::ErrorAnswer : echoed ? F::OtherValue : F::OtherAnswer);
}

void Resender::onResent(int tries) {
  link_.noteSent(kTryTexts[tries <= LinkMachine::kMaxSends ? tries : LinkMachine::kMaxSends]);
  // A page's read sent again is the link's own business: the note counts a transfer's words.
  if (!active_) return;
  if (tries == 2) ++resentWords_;
  showNote(runningNote(), tk::StatusBar::Tone::Plain);
}

void Resender::giveUp(const uint8_t* frame, const char* why) {
  if (!active_) return;
  Transfer t = std::move(transfer_);
  end();
  std::string message = t.what + " stopped at " + (t.where ? t.where(frame) : std::string("a word")) + ": " + why +
                        " after " + std::to_string(link_.machine().tries()) + " tries.";
  // The one case where resending concerns the user: a word is missing.
  showNote(resentWords_ > 0 ? resentText(resentWords_) + ". " + message : message, tk::StatusBar::Tone::Alert);
  if (t.giveUp) t.giveUp(message);
}

}  // namespace velnor
