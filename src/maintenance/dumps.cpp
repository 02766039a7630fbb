#include "maintenance/dumps.h"

#include "link/answer.h"
#include "link/frame.h"
#include "maintenance/command_file.h"
#include "maintenance/file_messages.h"
#include "toolkit/atomic_file.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/value_text.h"
#include "toolkit/paths.h"

namespace velnor {

const std::array<Dumps::Kind, 4> Dumps::kKinds = {{
    {"EEPGroup1", "EEPROM 1", "CtoP", "CtoPBar", "Copyfname2", "Trans_end_CtoP", 1, 0x90, false, 1024, 1023, 0x92},
    {"EEPGroup3", "DSP EEPROM", "CDSPtoP", "CDSPtoBar", "CopyfnameDSP", "Trans_end_CDSPtoP", 6, 0x9D, false, 256, 256,
     0x9E},
    {"EEPGroup2", "EEPROM 2", "Button8", "CEEP2toPBar", "CopyfnameEEP2", "Trans_end_CEEP2toP", 7, 0x9B, false, 1024,
     1023, 0x9C},
    // The "send" set is put back into the DSP EEPROM: its lines carry the DSP EEPROM write class.
    {"EEPGroupSend", "DSP (send)", "CDSPSendR", "CDSPSendBar", "CopyfnameSend", "Trans_end_CDSPSendR", 8, 0x9F, true,
     256, 256, 0x9E},
}};

Dumps::Dumps(ModuleContext& ctx)
    : link_(ctx.link),
      resender_(ctx.resender),
      session_(ctx.session),
      dialogs_(ctx.dialogs),
      status_(ctx.form.get<tk::StatusBar>("StatusBar1")) {
  for (size_t i = 0; i < kKinds.size(); ++i) {
    const Kind& k = kKinds[i];
    auto& g = tk::groupOn(*ctx.pages.EEPSheet, k.group, k.caption);
    buttons[i] = &g.add<tk::Button>(k.button, "Camera-->PC");
    bars[i] = &g.add<tk::ProgressBar>(k.bar);
    bars[i]->layout.newRow = false;
    if (i == DSPSend) {
      // Ticked, every read of this dump carries C2 = 01 (what the camera does with it is its own).
      SendDef = &g.add<tk::CheckBox>("SendDef", "Def");
      SendDef->layout.newRow = false;
    }
    // The file of the last dump or upload; empty until there is one.
    panels[i] = &g.add<tk::Panel>(k.panel, "");
    panels[i]->layout.width = 300;  // room for a full path
    auto which = static_cast<Which>(i);
    buttons[i]->onClick = [this, which] { startDump(which); };
    ctx.router.setReplyHandler(k.replyHandler, [this, which] { dumpReply(which); });
  }
}

void Dumps::sendRead(Which w, int address) {
  const Kind& k = kKinds[w];
  if (k.registerRead) {
    resender_.send(k.readClass, static_cast<uint8_t>(address), SendDef->checked() ? 0x01 : 0x00, 0, 0, 2);
  } else {
    resender_.send(k.readClass, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0, 0, 2);
  }
}

namespace {
// A dump that wrote no file leaves neither a bar part way nor the name of a file that was not
// written: both read as the start of a dump, as before it.
void showNoFile(tk::ProgressBar& bar, tk::Panel& name) {
  bar.setPosition(0);
  name.setCaption("");
}
}  // namespace

void Dumps::startDump(Which w) {
  if (!link_.Trans_chk()) return;
  const Kind& k = kKinds[w];
  session_.eepSubMode = k.subMode;
  bars[w]->setPosition(0);
  panels[w]->setCaption("");

  tk::FileDialogSpec spec;
  spec.suggestedName = tk::datedFileName(k.caption, "dat");
  auto path = dialogs_.saveFile(spec);
  if (!path) return;
  if (tk::fileExists(*path) && !confirmOverwrite(dialogs_, *path)) return;
  resender_.stop(Resender::Stop::Replaced);

  panels[w]->setCaption(*path);
  bars[w]->setRange(0, k.words);
  bars[w]->setPosition(0);
  Resender::Transfer t;
  t.what = std::string(k.caption) + " dump";
  t.label = t.what;
  t.where = [registerRead = k.registerRead](const uint8_t* f) {
    return "word " + (registerRead ? text::hex2(f[1]) : text::hex4(static_cast<uint16_t>(f[1] << 8 | f[2])));
  };
  t.giveUp = [this, w](const std::string& message) {
    running_ = -1;
    showNoFile(*bars[w], *panels[w]);
    dialogs_.message(kAppTitle, message + " No file was written.", tk::Buttons::Ok, tk::Icon::Error);
  };
  t.stopped = [this, w](Resender::Stop, const std::string& message) {
    // Nothing of it stays: the words read so far are dropped, and a late answer to its last read
    // finds no dump to carry on.
    running_ = -1;
    showNoFile(*bars[w], *panels[w]);
    if (!message.empty()) dialogs_.message(kAppTitle, message + " No file was written.", tk::Buttons::Ok, tk::Icon::Error);
  };
  reads_.start(static_cast<size_t>(k.words), resender_.verify());
  resender_.begin(std::move(t));
  running_ = w;
  sendRead(w, 0);
}

void Dumps::dumpReply(Which w) {
  if (running_ != w) {
    // The dump was stopped (or never ran): its replies only free the link.
    link_.clearBusy();
    return;
  }
  // A failed try: the word has gone out again, or the dump has ended with a message.
  if (!resender_.take()) return;
  const Kind& k = kKinds[w];
  // Only the answer to the word asked is a word of this memory. Anything else (an error reply,
  // another word's answer: with resends off, as they are then not sent again) leaves the link
  // busy: the dump stands until "Cancel", and those bytes never reach the file.
  if (!echoes(link_.buf + 7, answerKey(link_.buf))) return;
  const int32_t value = link_.R(3) << 8 | link_.R(4);
  link_.clearBusy();
  const VerifiedReads::Got got = reads_.answered(value);
  bars[w]->setPosition(reads_.barPosition(k.words));
  resender_.progress(static_cast<int64_t>(reads_.readsDone()), static_cast<int64_t>(reads_.readsPlanned()));
  switch (got) {
    case VerifiedReads::Got::Next:
      sendRead(w, static_cast<int>(reads_.current()));
      return;
    case VerifiedReads::Got::NeverAgreed:
      neverAgreed(w);
      return;
    case VerifiedReads::Got::Done:
      running_ = -1;
      writeDumpFile(w);
      return;
  }
}

// Reads of the same word keep disagreeing: the line is too bad to trust this dump.
void Dumps::neverAgreed(Which w) {
  running_ = -1;
  resender_.end();
  showNoFile(*bars[w], *panels[w]);
  const auto a = static_cast<int>(reads_.current());
  const std::string where = kKinds[w].registerRead ? text::hex2(static_cast<uint8_t>(a)) : text::hex4(static_cast<uint16_t>(a));
  const std::string message = std::string(kKinds[w].caption) + " dump stopped at word " + where + ": " +
                              std::to_string(VerifiedReads::kMaxReads) + " reads of it never agreed.";
  status_.setNote(message, tk::StatusBar::Tone::Alert);
  dialogs_.message(kAppTitle, message + " No file was written.", tk::Buttons::Ok, tk::Icon::Error);
}

// The dump is done once its file is written: only then does its bar stand full and the note say
// where it went. A file that could not be written ends it with the error alone.
void Dumps::writeDumpFile(Which w) {
  const Kind& k = kKinds[w];
  const std::string& path = panels[w]->caption();
  std::string bytes = cmdfile::dumpFile(k.lineClass, reads_.values().data(), k.lines);
  if (auto why = tk::writeFileAtomically(path, bytes)) {
    resender_.end();
    showNoFile(*bars[w], *panels[w]);
    showFileWriteError(dialogs_, *why);
    return;
  }
  bars[w]->setPosition(bars[w]->max());
  resender_.complete(std::string(k.caption) + ": " + text::grouped(static_cast<uint64_t>(k.lines)) + " words saved to " +
                     path);
}

}  // namespace velnor
