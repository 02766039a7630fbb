#include "maintenance/compare.h"

#include "maintenance/uploads.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"

namespace velnor {

const Compare::Memory Compare::kMemories[3] = {
    {"EEPROM 1", 0x90, {0x92, 0x93}},  // 0x93 writes the word without storing it: it reads back the same
    {"EEPROM 2", 0x9B, {0x9C, 0}},
    {"DSP EEPROM", 0x9D, {0x9E, 0}},
};

Compare::Compare(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session), dialogs_(ctx.dialogs) {
  auto& g = tk::groupOn(*ctx.pages.EEPSheet, "EEPGroupCompare", "Compare");
  CompareButton = &g.add<tk::Button>("CompareButton", "Compare...");
  CompareBar = &g.add<tk::ProgressBar>("CompareBar");
  CompareBar->layout.newRow = false;
  Comparefname = &g.add<tk::Panel>("Comparefname", "Comparefname");
  Comparefname->layout.width = 300;  // room for a full path
  CompareButton->onClick = [this] { CompareClick(); };
  ctx.router.setReplyHandler("Trans_end_Compare", [this] { Trans_end_Compare(); });
  if (auto* uploads = ctx.modules.find<Uploads>()) uploads->eepUploadEnded = [this](const std::string& p) { offerVerify(p); };
}

void Compare::CompareClick() {
  if (!link_.Trans_chk()) return;
  session_.eepSubMode = kSubMode;
  CompareBar->setPosition(0);
  Comparefname->setCaption("");
  auto path = dialogs_.openFile(tk::FileDialogSpec{});
  if (!path) return;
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
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (dialogs_.message("Verify", "Compare the camera with " + name + " now?", tk::Buttons::YesNo,
                       tk::Icon::Question) != tk::Answer::Yes) {
    return;
  }
  // The box may have let the user start something else meanwhile.
  if (!link_.Trans_chk()) return;
  session_.eepSubMode = kSubMode;
  Comparefname->setCaption(path);
  start(path, std::move(*plan));
}

void Compare::start(const std::string& path, Plan plan) {
  auto slash = path.find_last_of('/');
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  plan_ = std::move(plan);
  next_ = 0;
  CompareBar->setRange(0, static_cast<int>(plan_.words.size()));
  CompareBar->setPosition(0);
  if (plan_.words.empty()) {
    finish();
    return;
  }
  running_ = true;
  sendRead();
}

void Compare::sendRead() {
  const Word& w = plan_.words[next_];
  link_.send(kMemories[w.memory].readClass, static_cast<uint8_t>(w.address >> 8),
             static_cast<uint8_t>(w.address & 0xFF), 0, 0, 2);
}

void Compare::Trans_end_Compare() {
  if (!running_) {
    link_.clearBusy();
    return;
  }
  Word& w = plan_.words[next_];
  uint8_t r0 = link_.R(0);
  // Only the answer to the read outstanding counts. Anything else (such as the late answer to
  // the camera reset that ends an upload) is passed over and the read stays outstanding;
  // "Cancel" ends a compare whose answer never comes.
  if ((r0 & 0x9F) != kMemories[w.memory].readClass) return;
  if (Link::isErrorReplyByte(r0)) {
    w.cameraValue = kRefused;
  } else {
    if ((link_.R(1) << 8 | link_.R(2)) != w.address) return;
    w.cameraValue = link_.R(3) << 8 | link_.R(4);
  }
  link_.clearBusy();
  ++next_;
  CompareBar->setPosition(static_cast<int>(next_));
  if (next_ < plan_.words.size()) {
    sendRead();
    return;
  }
  running_ = false;
  finish();
}

}  // namespace velnor
