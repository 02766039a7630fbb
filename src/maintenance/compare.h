// "Compare..." on the page "EEP": reads the camera's words at the addresses a command file
// writes and lists where the camera differs from the file. It only reads. A word line's class
// tells the memory: 0x92 and 0x93 write EEPROM 1, 0x9C EEPROM 2, 0x9E the DSP EEPROM; the reset
// line and any other command are counted as skipped. Each reply asks for the next word, like a
// dump, and "Cancel" ends it the same way.
//
// After the EEP page's upload of a file that holds nothing but word writes and the final reset,
// the tool offers to verify the camera against that file: the same reads and list. The reset
// restarts the camera, which hears nothing for a while, so the verify first asks the camera's
// line settings (a read that changes nothing) until it answers, then reads the words.
//
// A compare that cannot go on (the link busy with another command when it should start, the
// page left while it runs, a camera that stays silent after its restart) ends with a message
// saying so; only "Cancel" ends one without a word.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "link/module.h"
#include "maintenance/verified_reads.h"

namespace tk {
class Button;
class Panel;
class ProgressBar;
class TabControl;
class TabPage;
class Timer;
}  // namespace tk

namespace velnor {

class Compare : public Module {
 public:
  explicit Compare(ModuleContext& ctx);

  static constexpr int8_t kSubMode = 10;
  // The wait for the camera after its restart: one line-settings read per interval, each one
  // given up (as "Cancel" would) when the interval passes without an answer.
  static constexpr int kWaitIntervalMs = 500;
  static constexpr int kWaitReads = 20;

  // One memory a command file can write, and how its words are read back.
  struct Memory {
    const char* name;
    uint8_t readClass;
    uint8_t writeClasses[2];  // 0 where unused
  };
  static const Memory kMemories[3];

  // One word the file writes: the last value it writes there, and what the camera answered.
  struct Word {
    int memory;  // index into kMemories
    uint16_t address;
    uint16_t fileValue;
    int32_t cameraValue = -1;  // -1 until answered; kRefused: an error reply
  };
  static constexpr int32_t kRefused = -2;
  // What a command file asks to be compared.
  struct Plan {
    std::vector<Word> words;  // in the order the file first writes them, one per address
    uint64_t skipped = 0;     // lines that write no word (the reset line among them)
    bool endsWithReset = false;
  };
  // Reads the lines an upload would send (up to the end or the first empty line). Lines must
  // all be frame lines; the caller has checked the file before.
  // Fails with the errno of a failed read.
  static std::optional<Plan> planOf(std::FILE* in, int& error);

  void CompareClick();
  void Trans_end_Compare();
  // Called when the EEP page's upload has sent its reset line.
  void offerVerify(const std::string& path);
  void CompareWaitTimerTimer();

  // The list rows and header of the finished compare (also what "Save..." writes).
  std::string header() const;
  std::vector<std::string> rows() const;

  tk::Button* CompareButton = nullptr;
  tk::ProgressBar* CompareBar = nullptr;
  tk::Panel* Comparefname = nullptr;
  tk::Timer* CompareWaitTimer = nullptr;

 private:
  // Opens, checks and reads the file; unless quiet, tells the user why not when it cannot.
  std::optional<Plan> load(const std::string& path, bool quiet);
  void start(const std::string& path, Plan plan);
  void sendRead();
  void readsDone();
  void sendWaitRead();
  bool waitReadOutstanding() const;
  void finish();
  void saveList();
  void pageChanged();
  void stopWaiting();
  // Ends a compare that cannot go on, telling the user why.
  void endWith(const std::string& why);

  Link& link_;
  Resender& resender_;
  Session& session_;
  tk::Dialogs& dialogs_;
  tk::TabControl& tabs_;
  tk::TabPage* page_;  // "EEP"
  std::string name_;   // the file's name without its folder
  Plan plan_;
  VerifiedReads reads_;  // which word is read now, and what the camera confirmed
  bool running_ = false;
  // Waiting for the camera to answer after its restart, to verify the file at waitPath_.
  bool waiting_ = false;
  int waitReads_ = 0;
  std::string waitPath_;
};

}  // namespace velnor
