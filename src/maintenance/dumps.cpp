#include "maintenance/dumps.h"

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
    : link_(ctx.link), resender_(ctx.resender), session_(ctx.session), dialogs_(ctx.dialogs) {
  words.fill(-1);
  for (size_t i = 0; i < kKinds.size(); ++i) {
    const Kind& k = kKinds[i];
    auto& g = tk::groupOn(*ctx.pages.EEPSheet, k.group, k.caption);
    buttons[i] = &g.add<tk::Button>(k.button, "Camera-->PC");
    bars[i] = &g.add<tk::ProgressBar>(k.bar);
    bars[i]->layout.newRow = false;
    if (i == DSPSend) {
      SendDef = &g.add<tk::CheckBox>("SendDef", "");
      SendDef->layout.newRow = false;
    }
    panels[i] = &g.add<tk::Panel>(k.panel, "Copyfname");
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
  words.fill(-1);
  bars[w]->setRange(0, k.words);
  bars[w]->setPosition(0);
  Resender::Transfer t;
  t.what = std::string(k.caption) + " dump";
  t.label = t.what;
  t.where = [registerRead = k.registerRead](const uint8_t* f) {
    return "word " + (registerRead ? text::hex2(f[1]) : text::hex4(static_cast<uint16_t>(f[1] << 8 | f[2])));
  };
  t.giveUp = [this](const std::string& message) {
    running_ = -1;
    dialogs_.message(kAppTitle, message + " No file was written.", tk::Buttons::Ok, tk::Icon::Error);
  };
  t.stopped = [this](Resender::Stop, const std::string& message) {
    // Nothing of it stays: the words read so far are dropped, and a late answer to its last read
    // finds no dump to carry on.
    running_ = -1;
    if (!message.empty()) dialogs_.message(kAppTitle, message + " No file was written.", tk::Buttons::Ok, tk::Icon::Error);
  };
  t.doubt = [this, registerRead = k.registerRead](const uint8_t* f) {
    doubts_.push_back(registerRead ? f[1] : f[1] << 8 | f[2]);
  };
  doubts_.clear();
  confirming_ = false;
  confirmReads_ = 0;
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
  int a = k.registerRead ? link_.R(1) : link_.R(1) << 8 | link_.R(2);
  bars[w]->setPosition(a);
  // A reply of another class (an error reply included) leaves the link busy: the dump stands
  // until "Cancel". Its bytes are no word of this memory and never reach the table.
  if (link_.R(0) != k.readClass) return;
  if (a >= static_cast<int>(words.size())) a = static_cast<int>(words.size()) - 1;
  const int32_t value = link_.R(3) << 8 | link_.R(4);
  if (confirming_) {
    // A second read of a word whose answer was in doubt: the word stands once two reads agree.
    if (words[static_cast<size_t>(a)] == value && !doubts_.empty() && doubts_.front() == a) doubts_.pop_front();
    words[static_cast<size_t>(a)] = value;
    link_.clearBusy();
    confirmOrWrite(w);
    return;
  }
  words[static_cast<size_t>(a)] = value;
  link_.clearBusy();
  resender_.progress(a + 1, k.words);
  if (a < k.words - 1) {
    sendRead(w, a + 1);
    return;
  }
  // A doubt about the last answer would come only after the file is written: with bytes already
  // behind it, its word is read again.
  if (link_.bytesBehind() > 0) doubts_.push_back(a);
  confirmOrWrite(w);
}

void Dumps::confirmOrWrite(Which w) {
  if (!doubts_.empty()) {
    if (++confirmReads_ > 4 * Resender::kMaxTries) {
      // Reads of the same words keep disagreeing: the line is too bad to trust this dump.
      running_ = -1;
      resender_.end();
      const int a = doubts_.front();
      const std::string where = kKinds[w].registerRead ? text::hex2(static_cast<uint8_t>(a)) : text::hex4(static_cast<uint16_t>(a));
      dialogs_.message(kAppTitle,
                       std::string(kKinds[w].caption) + " dump stopped at word " + where +
                           ": two reads of it never agreed. No file was written.",
                       tk::Buttons::Ok, tk::Icon::Error);
      return;
    }
    confirming_ = true;
    sendRead(w, doubts_.front());
    return;
  }
  running_ = -1;
  writeDumpFile(w);
}

// The dump is done once its file is written: only then does its bar stand full and the note say
// where it went. A file that could not be written ends it with the error alone.
void Dumps::writeDumpFile(Which w) {
  const Kind& k = kKinds[w];
  const std::string& path = panels[w]->caption();
  std::string bytes = cmdfile::dumpFile(k.lineClass, words.data(), k.lines);
  if (auto why = tk::writeFileAtomically(path, bytes)) {
    resender_.end();
    showFileWriteError(dialogs_, *why);
    return;
  }
  bars[w]->setPosition(bars[w]->max());
  resender_.complete(std::string(k.caption) + ": " + text::grouped(static_cast<uint64_t>(k.lines)) + " words saved to " +
                     path);
}

}  // namespace velnor
