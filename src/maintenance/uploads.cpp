#include "maintenance/uploads.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "link/answer.h"
#include "maintenance/compare.h"
#include "maintenance/file_messages.h"
#include "picture/factory_page.h"
#include "picture/system_options.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kEepromWrite = 0x92;

tk::Panel& factoryPanel(tk::Form& form, tk::Control& page) {
  if (auto* p = form.findAs<tk::Panel>("FPanel")) return *p;
  return page.add<tk::Panel>("FPanel");
}

template <class T>
T& findOrAdd(tk::Form& form, tk::Control& parent, const std::string& name) {
  if (auto* c = form.findAs<T>(name)) return *c;
  return parent.add<T>(name);
}

std::string reason(int err) { return std::strerror(err); }

constexpr const char* kFileShrank = "The file became shorter while it was being sent";
constexpr const char* kFileChanged = "The file changed since the upload stopped";

}  // namespace

Uploads::Uploads(ModuleContext& ctx)
    : modules_(ctx.modules), link_(ctx.link), resender_(ctx.resender), session_(ctx.session), dialogs_(ctx.dialogs) {
  // "EEP": the button joins the "EEPROM 1" dump, whose bar and file panel it shares.
  auto& eep = tk::groupOn(*ctx.pages.EEPSheet, "EEPGroup1", "EEPROM 1");
  buttons[EEP] = &eep.add<tk::Button>("PtoC0", "PC-->Camera");
  bars[EEP] = &findOrAdd<tk::ProgressBar>(ctx.form, eep, "CtoPBar");
  panels[EEP] = &findOrAdd<tk::Panel>(ctx.form, eep, "Copyfname2");

  auto& copy = tk::groupOn(*ctx.pages.ToolSheet, "CopyGroup", "COPY");
  buttons[Tool] = &copy.add<tk::Button>("PtoC1", "PC-->CAMERA");
  TSameName = &copy.add<tk::CheckBox>("TSameName", "Same File Name");
  TSameName->layout.newRow = false;
  bars[Tool] = &copy.add<tk::ProgressBar>("Ptoc1Bar");
  panels[Tool] = &copy.add<tk::Panel>("copyfname3", "");

  auto& fac = tk::groupOn(factoryPanel(ctx.form, *ctx.pages.APCSheet), "GroupBox50", "EEPROM Copy");
  buttons[Fac] = &fac.add<tk::Button>("FPtoC", "PC--->Camera");
  FSameName = &fac.add<tk::CheckBox>("FSameName", "Same File Name");
  FSameName->layout.newRow = false;
  fac.add<tk::Label>("FFileNameLabel", "File Name");
  panels[Fac] = &fac.add<tk::Panel>("FFileName", "");
  panels[Fac]->layout.newRow = false;
  bars[Fac] = &fac.add<tk::ProgressBar>("FProgressBar");
  FComplete = &fac.add<tk::Label>("FComplete", "Complete");
  FComplete->layout.newRow = false;
  FComplete->setVisible(false);
  FLoad = &fac.add<tk::Button>("FLoad", "Load");
  FClear = &fac.add<tk::Button>("FClear", "CLEAR");
  FClear->layout.newRow = false;
  panels[Tool]->layout.width = panels[Fac]->layout.width = 300;

  buttons[EEP]->onClick = [this] { PtoC0Click(); };
  buttons[Tool]->onClick = [this] { PtoC1Click(); };
  buttons[Fac]->onClick = [this] { FPtoCClick(); };
  FLoad->onClick = [this] { FLoadClick(); };
  FClear->onClick = [this] { FClearClick(); };
  ctx.router.setReplyHandler("Trans_end_PtoC", [this] { Trans_end_PtoC(); });
  ctx.router.setReplyHandler("Trans_end_Tool3", [this] { Trans_end_Tool3(); });
  ctx.router.setReplyHandler("Trans_end_APC_C", [this] { Trans_end_APC_C(); });
  // The camera reset after "CLEAR" ends an upload left open by "Cancel".
  if (auto* fac = modules_.find<FactoryPage>()) fac->finishUpload = [this] { closeFile(); };
}

Uploads::~Uploads() { closeFile(); }

void Uploads::closeFile() {
  reader_.reset();
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::optional<std::string> Uploads::chooseFile(Which w) {
  tk::CheckBox* same = w == Tool ? TSameName : w == Fac ? FSameName : nullptr;
  if (same && same->checked()) {
    if (!openFileName.empty()) return openFileName;
    same->setChecked(false);  // nothing chosen yet to reuse
  }
  auto path = dialogs_.openFile(tk::FileDialogSpec{});
  if (path) openFileName = *path;
  return path;
}

void Uploads::startUpload(Which w) {
  if (!link_.Trans_chk()) return;
  if (w == EEP) session_.eepSubMode = 2;
  if (w == Tool) session_.toolSubMode = 4;
  if (w == Fac) session_.facUpload = 1;
  bars[w]->setPosition(0);
  panels[w]->setCaption("");
  auto path = chooseFile(w);
  if (!path) return;
  // A timer's command may have gone out while the dialog was open: the first line could not be
  // sent, and that command's answer would carry the upload on from the second line.
  if (!link_.Trans_chk()) {
    dialogs_.message("Upload", "Another command is waiting for the camera's answer; nothing of this file was sent.",
                     tk::Buttons::Ok, tk::Icon::Warning);
    return;
  }
  resender_.stop(Resender::Stop::Replaced);
  panels[w]->setCaption(*path);
  closeFile();
  if (!openChecked(*path)) return;
  bars[w]->setRange(0, barPosition(size_));
  bars[w]->setPosition(0);
  sentLine_ = confirmedLine_ = 0;
  linesSent_ = wordsSent_ = 0;
  memory_ = -1;
  readingBack_ = false;
  std::optional<Unfinished> before = unfinished_;
  const bool finishing = offerFinish(w, *path);
  if (!file_) return;
  // The question's box lets timers run, as the file dialog does.
  if (!link_.Trans_chk()) {
    closeFile();
    unfinished_ = before;
    dialogs_.message("Upload", "Another command is waiting for the camera's answer; nothing of this file was sent.",
                     tk::Buttons::Ok, tk::Icon::Warning);
    return;
  }
  Resender::Transfer t;
  t.what = "The upload";
  t.label = "Upload";
  t.where = [this](const uint8_t*) { return "line " + std::to_string(sentLine_); };
  t.giveUp = [this, w](const std::string& message) {
    closeFile();
    unfinished_ = Unfinished{w, panels[w]->caption(), size_, mtimeNs_, confirmedLine_};
    dialogs_.message(kAppTitle, message + " " + partlyWritten(), tk::Buttons::Ok, tk::Icon::Error);
  };
  t.stopped = [this, w](Resender::Stop why, const std::string& message) {
    // Nothing more of the file goes out, and the pages route their replies to their own
    // handlers again.
    closeFile();
    if (w == Fac) session_.facUpload = 0;
    if (w == Tool) session_.toolSubMode = 0;
    unfinished_ = Unfinished{w, panels[w]->caption(), size_, mtimeNs_, confirmedLine_};
    // Closing the window was asked about, and said what stays in the camera.
    if (why == Resender::Stop::Exit) return;
    // "Cancel" was asked about too, but what the camera holds now is known only here.
    std::string what = message;
    if (what.empty() && why == Resender::Stop::Cancel) what = "\"Cancel\" stopped the upload at line " + std::to_string(sentLine_) + ".";
    if (!what.empty()) dialogs_.message(kAppTitle, what + " " + partlyWritten(), tk::Buttons::Ok, tk::Icon::Error);
  };
  resender_.begin(std::move(t));
  if (finishing) {
    bars[w]->setPosition(barPosition(reader_->position()));
    nextLine(w);
    return;
  }
  if (make_frec()) {
    sendLine();
  } else {
    ended(w);
  }
}

bool Uploads::offerFinish(Which w, const std::string& path) {
  std::optional<Unfinished> u;
  u.swap(unfinished_);
  // Only the very file that stopped, unchanged since, goes on where it stopped.
  if (!u || u->which != w || u->path != path || u->size != size_ || u->mtimeNs != mtimeNs_ || u->confirmed == 0) {
    return false;
  }
  const std::string from = std::to_string(u->confirmed + 1);
  if (dialogs_.message(kAppTitle,
                       "The camera holds lines 1 to " + std::to_string(u->confirmed) + " of " + path +
                           " from the upload that stopped. Finish the upload from line " + from +
                           "? (No sends the whole file again from line 1.)",
                       tk::Buttons::YesNo, tk::Icon::Question) != tk::Answer::Yes) {
    return false;
  }
  if (!file_) return false;
  // The lines the camera confirmed are counted for the note at the end, not sent again.
  std::string line;
  for (uint64_t n = 0; n < u->confirmed; ++n) {
    std::optional<cmdfile::Frame5> f;
    if (reader_->next(line) == cmdfile::LineReader::Got::Line) f = cmdfile::frameOf(line);
    if (!f) {
      // Not the file it was after all: nothing of it is sent.
      closeFile();
      showFileReadError(dialogs_, kFileChanged);
      return false;
    }
    frame = *f;
    count(frame);
  }
  sentLine_ = confirmedLine_ = u->confirmed;
  return true;
}

void Uploads::ended(Which w) {
  if (!endedWhole_) {
    resender_.end();
    return;
  }
  bars[w]->setPosition(bars[w]->max());
  const std::string& path = panels[w]->caption();
  auto counted = [](uint64_t n, const char* one, const char* many) { return text::grouped(n) + (n == 1 ? one : many); };
  resender_.complete(memory_ >= 0 ? std::string(Compare::kMemories[memory_].name) + ": " +
                                        counted(wordsSent_, " word", " words") + " sent from " + path
                                  : "Upload: " + counted(linesSent_, " line", " lines") + " sent from " + path);
}

// What the camera holds after an upload that stopped before its reset line, and the two ways on.
std::string Uploads::partlyWritten() const {
  const uint64_t next = confirmedLine_ + 1;
  std::string held = confirmedLine_ ? "The camera holds lines 1 to " + std::to_string(confirmedLine_) +
                                          " of the file, written and confirmed"
                                    : "The camera confirmed no line of the file";
  held += sentLine_ >= next ? "; line " + std::to_string(next) +
                                  " went out but was not confirmed, and the lines after it were not sent."
                            : "; the lines after it were not sent.";
  if (confirmedLine_ == 0) {
    return held + " It was not restarted. Running the upload again sends the whole file; \"Reset\" restarts the camera "
                  "as it now is.";
  }
  const std::string button = unfinished_ ? buttons[unfinished_->which]->caption() : std::string("PC-->Camera");
  return held + " It was not restarted. To finish the upload, press \"" + button +
         "\" again and choose the same file: it goes on from line " + std::to_string(next) +
         ". \"Reset\" restarts the camera as it now is.";
}

void Uploads::count(const cmdfile::Frame5& f) {
  ++linesSent_;
  lineMemory_ = -1;
  if (f[0] == cmdfile::kResetClass) return;
  int m = -2;
  for (int i = 0; i < 3; ++i) {
    for (uint8_t wc : Compare::kMemories[i].writeClasses) {
      if (wc && wc == f[0]) m = i;
    }
  }
  if (m >= 0) {
    ++wordsSent_;
    lineMemory_ = m;
  }
  memory_ = memory_ == -1 || memory_ == m ? m : -2;
}

void Uploads::sendLine() {
  sentLine_ = reader_ ? reader_->lineNumber() : sentLine_ + 1;
  writes_ = 1;
  count(frame);
  resender_.send(frame[0], frame[1], frame[2], frame[3], frame[4], 4);
}

// Opens the file and reads it through once: every line up to the end or to the first empty one
// must be a frame line. Only then is it kept open for sending, from its start.
bool Uploads::openChecked(const std::string& path) {
  // Opened without waiting: a named pipe would otherwise hold the tool until some other program
  // opens it for writing. Only a regular file gets past the test below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (!f) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    showFileReadError(dialogs_, reason(err));
    return false;
  }
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  struct stat st {};
  int err = 0;
  if (::fstat(fileno(f), &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    // A device or a pipe has no end to check up to and no size to show progress against.
    std::fclose(f);
    showFileReadError(dialogs_, "Not a regular file");
    return false;
  }
  cmdfile::Check check;
  if (!err) {
    check = cmdfile::checkFile(f);
    if (check.result == cmdfile::Check::Result::ReadError) err = check.error;
  }
  if (!err && check.result == cmdfile::Check::Result::Ok && std::fseek(f, 0, SEEK_SET) != 0) err = errno;
  if (err) {
    std::fclose(f);
    showFileReadError(dialogs_, reason(err));
    return false;
  }
  if (check.result == cmdfile::Check::Result::BadLine) {
    std::fclose(f);
    showBadLine(cmdfile::badLineText(check), check.shown);
    return false;
  }
  file_ = f;
  reader_.emplace(f);
  size_ = static_cast<uint64_t>(st.st_size);
  mtimeNs_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  barUnit_ = size_ > static_cast<uint64_t>(INT_MAX) ? size_ / static_cast<uint64_t>(INT_MAX) + 1 : 1;
  return true;
}

void Uploads::showBadLine(const std::string& what, const std::string& shown) {
  dialogs_.message(kFileErrCaption, what + "; nothing of this file was sent.\n" + shown, tk::Buttons::Ok,
                   tk::Icon::Error);
}

int Uploads::barPosition(uint64_t bytes) const { return static_cast<int>(bytes / barUnit_); }

bool Uploads::make_frec() {
  endedWhole_ = false;
  if (!file_) return false;
  std::string line;
  switch (reader_->next(line)) {
    case cmdfile::LineReader::Got::End:
      if (reader_->position() < size_) {  // cut short since it was checked: not a whole file
        closeFile();
        showFileReadError(dialogs_, kFileShrank);
        return false;
      }
      closeFile();
      endedWhole_ = true;
      return false;
    case cmdfile::LineReader::Got::Error: {
      // Closed before the box: its event loop may let the user start another upload.
      std::string why = reason(reader_->error());
      closeFile();
      showFileReadError(dialogs_, why);
      return false;
    }
    case cmdfile::LineReader::Got::Line:
      break;
  }
  // A file cut short since it was checked is no longer the file that was checked, and the lines
  // still in the read buffer may be gone from it: stop before sending any of them.
  struct stat st {};
  std::string why;
  if (::fstat(fileno(file_), &st) != 0) {
    why = reason(errno);
  } else if (static_cast<uint64_t>(st.st_size) < size_) {
    why = kFileShrank;
  }
  if (!why.empty()) {
    closeFile();
    showFileReadError(dialogs_, why);
    return false;
  }
  if (line.empty()) {  // an empty line ends the upload
    closeFile();
    endedWhole_ = true;
    return false;
  }
  auto f = cmdfile::frameOf(line);
  if (!f) {
    // The file changed on disk after it was checked: stop rather than send a stale frame.
    cmdfile::Check bad{cmdfile::Check::Result::BadLine, 0, reader_->lineNumber(), 0,
                       cmdfile::shownLine(line, reader_->truncated())};
    closeFile();
    showBadLine(cmdfile::badLineText(bad), bad.shown);
    return false;
  }
  frame = *f;
  return true;
}

void Uploads::uploadReply(Which w) {
  if (!file_) {
    // The upload was stopped (or never ran): its replies only free the link.
    link_.clearBusy();
    return;
  }
  // A failed try: the line has gone out again, or the upload has ended with a message.
  if (!resender_.take()) return;
  if (Link::isErrorReplyByte(link_.R(0))) {
    resender_.end();
    link_.clearBusy();
    closeFile();  // before the box, whose event loop may let the user start another upload
    dialogs_.message("ERR", " Error ", tk::Buttons::AbortRetryIgnore, tk::Icon::Error);
    return;
  }
  if (readingBack_) {
    readBackReply(w);
    return;
  }
  if (!holdsWritten(link_.buf + 7, link_.buf)) {
    // With resends off (on, the write has gone out again): the camera says it holds another
    // word than the line wrote, and the upload cannot count the line as written.
    resender_.end();
    link_.clearBusy();
    closeFile();
    unfinished_ = Unfinished{w, panels[w]->caption(), size_, mtimeNs_, confirmedLine_};
    dialogs_.message(kAppTitle,
                     "The upload stopped at line " + std::to_string(sentLine_) + ": the camera answered that it holds " +
                         text::hex4(static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4))) + " where " +
                         text::hex4(static_cast<uint16_t>(frame[3] << 8 | frame[4])) + " was written. " +
                         partlyWritten(),
                     tk::Buttons::Ok, tk::Icon::Error);
    return;
  }
  link_.clearBusy();
  if (readBack()) return;
  confirmedLine_ = sentLine_;
  nextLine(w);
}

// An answer to a write says the camera took a command, not what its memory now holds: the word
// counts as written once the camera reads it back.
bool Uploads::readBack() {
  if (!resender_.verify() || lineMemory_ < 0) return false;
  readingBack_ = true;
  resender_.send(Compare::kMemories[lineMemory_].readClass, frame[1], frame[2], 0, 0, 2);
  return true;
}

void Uploads::readBackReply(Which w) {
  // Only the read-back's own answer tells what the word holds (with resends off, another reply
  // is not sent again for: the upload stands until "Cancel").
  if (!echoes(link_.buf + 7, answerKey(link_.buf))) return;
  const uint16_t held = static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4));
  const uint16_t written = static_cast<uint16_t>(frame[3] << 8 | frame[4]);
  link_.clearBusy();
  readingBack_ = false;
  if (held == written) {
    confirmedLine_ = sentLine_;
    nextLine(w);
    return;
  }
  if (writes_ >= Resender::kMaxTries) {
    resender_.end();
    closeFile();
    unfinished_ = Unfinished{w, panels[w]->caption(), size_, mtimeNs_, confirmedLine_};
    dialogs_.message(kAppTitle,
                     "The upload stopped at line " + std::to_string(sentLine_) + ": the camera read back " +
                         text::hex4(held) + " after " + text::hex4(written) + " was written " +
                         std::to_string(writes_) + " times. " + partlyWritten(),
                     tk::Buttons::Ok, tk::Icon::Error);
    return;
  }
  // The write was lost or spoiled on its way: it goes out again, as harmless as the first time.
  ++writes_;
  resender_.send(frame[0], frame[1], frame[2], frame[3], frame[4], 4);
}

void Uploads::nextLine(Which w) {
  if (!make_frec()) {
    ended(w);
    return;
  }
  sendLine();
  if (frame[0] == cmdfile::kResetClass) {
    // The camera restarts; its answer, if any, is not waited for. The bar stands full: the file
    // went out whole.
    endedWhole_ = true;
    ended(w);
    link_.clearBusy();
    closeFile();
    if (w == EEP && eepUploadEnded) eepUploadEnded(panels[w]->caption());
    return;
  }
  bars[w]->setPosition(barPosition(reader_->position()));
  resender_.progress(bars[w]->position(), bars[w]->max());
}

void Uploads::FLoadClick() {
  session_.facUpload = 0;
  if (auto* options = modules_.find<SystemOptions>()) {
    options->OtherRead();
  } else {
    link_.send(0x86, 0x00, 0, 0, 0, 1);
  }
}

// Word 0x3FF of EEPROM 1 is the one word a dump never writes to its file.
void Uploads::FClearClick() {
  if (!link_.Trans_chk()) return;
  session_.facUpload = 0;
  link_.send(kEepromWrite, 0x03, 0xFF, 0x00, 0x00, 4);
}

}  // namespace velnor
