// The three "PC-->Camera" uploads: a command file is sent line by line, each line one command
// frame and each waiting for the reply to the one before. The EEP page's button sits in the
// "EEPROM 1" group, the Tool page's in "COPY", the factory panel's in "EEPROM Copy"; the last two
// can reuse the file chosen before ("Same File Name"). The whole file is checked before its
// first line goes out, so a damaged file never reaches the camera half-sent.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "maintenance/command_file.h"
#include "link/module.h"

namespace tk {
class Button;
class CheckBox;
class Label;
class Panel;
class ProgressBar;
}  // namespace tk

namespace velnor {

class Uploads : public Module {
 public:
  explicit Uploads(ModuleContext& ctx);
  ~Uploads() override;

  enum Which { EEP, Tool, Fac };

  void PtoC0Click() { startUpload(EEP); }
  void PtoC1Click() { startUpload(Tool); }
  void FPtoCClick() { startUpload(Fac); }
  void Trans_end_PtoC() { uploadReply(EEP); }
  void Trans_end_Tool3() { uploadReply(Tool); }
  void Trans_end_APC_C() { uploadReply(Fac); }
  void FLoadClick();
  void FClearClick();

  // Reads the next frame line into `frame`; true when a frame is ready to send. The end of the
  // file, an empty line or a failure closes the file.
  bool make_frec();
  // Ends an upload where it stands (the camera reset that "CLEAR" sends ends one too).
  void closeFile();
  bool fileOpen() const { return file_ != nullptr; }

  cmdfile::Frame5 frame{};
  // The EEP page's upload has sent its reset line: the file went out whole (its path).
  std::function<void(const std::string&)> eepUploadEnded;
  // The open dialog's last chosen file, shared by the three buttons.
  std::string openFileName;

  std::array<tk::Button*, 3> buttons{};
  std::array<tk::ProgressBar*, 3> bars{};
  std::array<tk::Panel*, 3> panels{};
  tk::CheckBox *TSameName = nullptr, *FSameName = nullptr;
  tk::Button *FLoad = nullptr, *FClear = nullptr;
  tk::Label* FComplete = nullptr;

 private:
  void startUpload(Which w);
  void uploadReply(Which w);
  std::optional<std::string> chooseFile(Which w);
  bool openChecked(const std::string& path);
  void showBadLine(const std::string& what, const std::string& shown);
  int barPosition(uint64_t bytes) const;
  void sendLine();
  // The word the line just answered writes is read back (verifying on); false when the line
  // writes no memory word.
  bool readBack();
  // The read-back's answer: the line is confirmed, written again, or the upload ends.
  void readBackReply(Which w);
  void nextLine(Which w);
  // The upload has no more lines to send: done when the file went out whole, else just ended.
  void ended(Which w);
  std::string partlyWritten() const;
  // The memory and word counts of a line, for the note at the end.
  void count(const cmdfile::Frame5& f);
  // An upload that stopped part way can be finished later from the line after the last one the
  // camera confirmed, if the same file is chosen again unchanged. Asks; true when the person
  // chose to finish, the lines before it passed over.
  bool offerFinish(Which w, const std::string& path);
  struct Unfinished {
    Which which = EEP;
    std::string path;
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    uint64_t confirmed = 0;  // lines 1..confirmed are written and confirmed
  };
  std::optional<Unfinished> unfinished_;
  int64_t mtimeNs_ = 0;  // of the file being sent

  Modules& modules_;
  Link& link_;
  Resender& resender_;
  uint64_t sentLine_ = 0, confirmedLine_ = 0;  // file lines: the one sent last, the last one answered
  Session& session_;
  tk::Dialogs& dialogs_;
  std::FILE* file_ = nullptr;
  std::optional<cmdfile::LineReader> reader_;
  uint64_t size_ = 0;
  uint64_t barUnit_ = 1;  // bytes per progress step, so that huge files fit the bar
  bool endedWhole_ = false;  // the last read found the file's end or the empty line that ends it
  // What went out, for the note at the end: a file whose lines write words of one memory (and
  // the reset) names that memory.
  uint64_t linesSent_ = 0, wordsSent_ = 0;
  int memory_ = -1;  // index into Compare::kMemories; -1 none yet, -2 other lines or memories
  int lineMemory_ = -1;  // the memory the line sent last writes a word of (-1: none)
  bool readingBack_ = false;  // the read-back of the line's word is outstanding
  int writes_ = 0;            // times the line sent last went out after a read-back disagreed
};

}  // namespace velnor
