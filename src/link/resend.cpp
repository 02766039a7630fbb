#include "link/resend.h"

#include "link/frame.h"
#include "link/link.h"
#include "toolkit/control.h"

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
  link_.onDoubt = [this](const uint8_t* frame) {
    if (active_ && transfer_.doubt) transfer_.doubt(frame);
  };
  link_.lineFailed.push_back([this] { stop(Stop::LineFailed); });
  // Replies are routed by the page: once the transfer's page is left, its answers go elsewhere.
  tk::Event pageRead = std::move(pages_.onChange);
  pages_.onChange = [this, pageRead] {
    pageChanged();
    if (pageRead) pageRead();
  };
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
  if (resentWords_ > 0) status_.setNote("");
  resentWords_ = 0;
}

void Resender::end() {
  active_ = false;
  link_.setTransfer(false);
}

void Resender::stop(Stop why) {
  if (!active_) return;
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
  if (!isErrorReply(r[0]) && echoes(r, answerKey(link_.buf))) return true;
  return !link_.tryFailed(isErrorReply(r[0]) ? LinkMachine::kErrorAnswer : LinkMachine::kOtherAnswer);
}

void Resender::onResent(int tries) {
  link_.noteSent(kTryTexts[tries <= LinkMachine::kMaxSends ? tries : LinkMachine::kMaxSends]);
  // A page's read sent again is the link's own business: the note counts a transfer's words.
  if (!active_) return;
  if (tries == 2) ++resentWords_;
  status_.setNote(resentText(resentWords_));
}

void Resender::giveUp(const uint8_t* frame, const char* why) {
  if (!active_) return;
  Transfer t = std::move(transfer_);
  end();
  std::string message = t.what + " stopped at " + (t.where ? t.where(frame) : std::string("a word")) + ": " + why +
                        " after " + std::to_string(link_.machine().tries()) + " tries.";
  if (t.giveUp) t.giveUp(message);
}

}  // namespace velnor
