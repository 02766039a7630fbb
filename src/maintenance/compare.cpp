#include "maintenance/compare.h"

#include <algorithm>

#include "link/answer.h"
#include "maintenance/uploads.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/paths.h"
#include "toolkit/value_text.h"

namespace velnor {

const Compare::Memory Compare::kMemories[3] = {
    {"EEPROM 1", 0x90, {0x92, 0x93}},  // 0x93 writes the word without storing it: it reads back the same
    {"EEPROM 2", 0x9B, {0x9C, 0}},
    {"DSP EEPROM", 0x9D, {0x9E, 0}},
};

namespace {

constexpr const char* kCaption = "Compare";
// The line-settings read: every camera answers it and it changes nothing.
constexpr uint8_t kLineSettings = 0x89, kLineSettingsRead = 0x11;

// The memory a word read belongs to, for messages.
std::string memoryName(uint8_t readClass) {
  for (const Compare::Memory& m : Compare::kMemories) {
    if (m.readClass == readClass) return m.name;
  }
  return "memory";
}

}  // namespace

Compare::Compare(ModuleContext& ctx)
    : link_(ctx.link),
      resender_(ctx.resender),
      session_(ctx.session),
      dialogs_(ctx.dialogs),
      tabs_(ctx.form.get<tk::TabControl>("PageControl1")),
      page_(ctx.pages.EEPSheet) {
  auto& g = tk::groupOn(*ctx.pages.EEPSheet, "EEPGroupCompare", "Compare");
  CompareButton = &g.add<tk::Button>("CompareButton", "Compare...");
  CompareBar = &g.add<tk::ProgressBar>("CompareBar");
  CompareBar->layout.newRow = false;
  Comparefname = &g.add<tk::Panel>("Comparefname", "");
  Comparefname->layout.width = 300;  // room for a full path
  CompareWaitTimer = &ctx.form.add<tk::Timer>("CompareWaitTimer", kWaitIntervalMs);
  CompareButton->onClick = [this] { CompareClick(); };
  CompareWaitTimer->onTimer = [this] { CompareWaitTimerTimer(); };
  ctx.router.setReplyHandler("Trans_end_Compare", [this] { Trans_end_Compare(); });
  if (auto* uploads = ctx.modules.find<Uploads>()) uploads->eepUploadEnded = [this](const std::string& p) { offerVerify(p); };
  // Replies are routed by the page: once "EEP" is left, the compare's answers go elsewhere.
  tk::Event pageRead = std::move(tabs_.onChange);
  tabs_.onChange = [this, pageRead] {
    pageChanged();
    if (pageRead) pageRead();
  };
}

void Compare::CompareClick() {
  if (!link_.Trans_chk()) return;
  session_.eepSubMode = kSubMode;
  CompareBar->setPosition(0);
  Comparefname->setCaption("");
  auto path = dialogs_.openFile(tk::FileDialogSpec{});
  if (!path) return;
  // A timer's command (a test cycle, a monitor loop) may have gone out while the dialog was open;
  // its answer would then stand where the compare's first read should be.
  if (!link_.Trans_chk()) {
    endWith("Another command is waiting for the camera's answer; the compare did not start.");
    return;
  }
  resender_.stop(Resender::Stop::Replaced);
  Comparefname->setCaption(*path);
  auto plan = load(*path, false);
  if (plan) start(*path, std::move(*plan));
}

// Only a file that is a whole memory image (word writes, then the reset) is worth checking
// right away; after a hand-made file of other commands the camera is not meant to match it.
void Compare::offerVerify(const std::string& path) {
  if (!link_.Trans_chk()) return;
  auto plan = load(path, true);
  if (!plan || plan->words.empty() || plan->skipped != 1 || !plan->endsWithReset) return;
  if (dialogs_.message("Verify", "Compare the camera with " + tk::fileName(path) + " now?", tk::Buttons::YesNo,
                       tk::Icon::Question) != tk::Answer::Yes) {
    return;
  }
  // The box may have let the user start something else meanwhile.
  if (!link_.Trans_chk()) {
    endWith("Another command is waiting for the camera's answer; the compare did not start.");
    return;
  }
  resender_.stop(Resender::Stop::Replaced);
  session_.eepSubMode = kSubMode;
  Comparefname->setCaption(path);
  CompareBar->setPosition(0);
  waitPath_ = path;
  plan_ = std::move(*plan);
  waiting_ = true;
  waitReads_ = 0;
  // The wait is part of the compare: whatever stops a transfer stops it too.
  Resender::Transfer t;
  t.what = "The compare";
  t.stopped = [this](Resender::Stop, const std::string& message) {
    stopWaiting();
    running_ = false;
    if (!message.empty()) dialogs_.message(kCaption, message + " No list is shown.", tk::Buttons::Ok, tk::Icon::Warning);
  };
  resender_.begin(std::move(t));
  sendWaitRead();
  CompareWaitTimer->start();
}

void Compare::sendWaitRead() {
  ++waitReads_;
  link_.send(kLineSettings, kLineSettingsRead, 0, 0, 0, 1);
}

bool Compare::waitReadOutstanding() const {
  return link_.busy() == 1 && link_.answerDue() && link_.buf[0] == kLineSettings && link_.buf[1] == kLineSettingsRead;
}

void Compare::stopWaiting() {
  waiting_ = false;
  CompareWaitTimer->stop();
}

// An interval without an answer: the camera is still restarting and may never answer that read,
// so it is given up and asked again, a bounded number of times.
void Compare::CompareWaitTimerTimer() {
  if (!waiting_) {
    CompareWaitTimer->stop();
    return;
  }
  if (!waitReadOutstanding()) {  // "Cancel" ended the wait
    stopWaiting();
    return;
  }
  link_.clearBusy();
  if (waitReads_ >= kWaitReads) {
    endWith("The camera did not answer after its restart; it was not compared. Use \"Compare...\" with the same "
            "file once it answers again.");
    return;
  }
  sendWaitRead();
}

void Compare::pageChanged() {
  if (!running_ && !waiting_) return;
  if (tabs_.activePage() == page_) return;
  if (running_) {
    // The word's read is answered on the new page and released there, as a page's own reads
    // are when the page is left in the middle of its chain.
    endWith("The page was changed: the compare stopped after " +
            std::to_string(std::min(reads_.readsDone(), plan_.words.size())) + " of " +
            std::to_string(plan_.words.size()) + " words, and no list is shown.");
  } else {
    // A camera still restarting may never answer the read outstanding: it is given up, so the
    // new page is read.
    if (waitReadOutstanding()) link_.clearBusy();
    endWith("The page was changed before the camera answered after its restart; it was not compared.");
  }
}

void Compare::endWith(const std::string& why) {
  running_ = false;
  resender_.end();
  stopWaiting();
  dialogs_.message(kCaption, why, tk::Buttons::Ok, tk::Icon::Warning);
}

void Compare::start(const std::string& path, Plan plan) {
  name_ = tk::fileName(path);
  plan_ = std::move(plan);
  reads_.start(plan_.words.size(), resender_.verify());
  CompareBar->setRange(0, static_cast<int>(plan_.words.size()));
  CompareBar->setPosition(0);
  if (plan_.words.empty()) {
    finish();
    return;
  }
  running_ = true;
  Resender::Transfer t;
  t.what = "The compare";
  t.label = "Compare";
  t.where = [](const uint8_t* f) {
    return memoryName(f[0]) + " word " + text::hex4(static_cast<uint16_t>(f[1] << 8 | f[2]));
  };
  t.giveUp = [this](const std::string& message) {
    running_ = false;
    dialogs_.message(kCaption, message + " No list is shown.", tk::Buttons::Ok, tk::Icon::Error);
  };
  t.stopped = [this](Resender::Stop, const std::string& message) {
    // "Cancel" and "Reset" end it without a word; a page change has told the user already.
    running_ = false;
    stopWaiting();
    if (!message.empty()) dialogs_.message(kCaption, message + " No list is shown.", tk::Buttons::Ok, tk::Icon::Warning);
  };
  resender_.begin(std::move(t));
  sendRead();
}

void Compare::sendRead() {
  const Word& w = plan_.words[reads_.current()];
  resender_.send(kMemories[w.memory].readClass, static_cast<uint8_t>(w.address >> 8),
                 static_cast<uint8_t>(w.address & 0xFF), 0, 0, 2);
}

void Compare::Trans_end_Compare() {
  if (waiting_) {
    // The camera answers again (an error answer says as much): the words can be read.
    if (!Link::isErrorReplyByte(link_.R(0)) && link_.R(0) != kLineSettings) return;
    // The wait ends here and the compare itself begins as a transfer of its own.
    stopWaiting();
    resender_.end();
    link_.clearBusy();
    start(waitPath_, std::move(plan_));
    return;
  }
  if (!running_) {
    link_.clearBusy();
    return;
  }
  // A failed try: the word has gone out again, or the compare has ended with a message.
  if (!resender_.take()) return;
  // Only the answer to the read outstanding counts (its address may come back wrapped at the
  // memory's top, as the link accepts it). Anything else (such as the late answer to the camera
  // reset that ends an upload) is passed over and the read stays outstanding; "Cancel" ends a
  // compare whose answer never comes. An error answer need not echo the class.
  int32_t value;
  if (Link::isErrorReplyByte(link_.R(0))) {
    value = kRefused;
  } else {
    if (!echoes(link_.buf + 7, answerKey(link_.buf))) return;
    value = link_.R(3) << 8 | link_.R(4);
  }
  link_.clearBusy();
  const VerifiedReads::Got got = reads_.answered(value);
  CompareBar->setPosition(reads_.barPosition(static_cast<int>(plan_.words.size())));
  resender_.progress(static_cast<int64_t>(reads_.readsDone()), static_cast<int64_t>(reads_.readsPlanned()));
  switch (got) {
    case VerifiedReads::Got::Next:
      sendRead();
      return;
    case VerifiedReads::Got::NeverAgreed:
      endWith("The camera's words could not be read the same twice; no list is shown.");
      return;
    case VerifiedReads::Got::Done:
      readsDone();
      return;
  }
}

void Compare::readsDone() {
  running_ = false;
  uint64_t differ = 0;
  for (size_t i = 0; i < plan_.words.size(); ++i) {
    Word& w = plan_.words[i];
    w.cameraValue = reads_.value(i);
    differ += w.cameraValue != w.fileValue;
  }
  resender_.complete("Compared with " + Comparefname->caption() + ": " + text::grouped(plan_.words.size()) +
                     (plan_.words.size() == 1 ? " word, " : " words, ") + text::grouped(differ) + " differ");
  finish();
}

}  // namespace velnor
