// The four "Camera-->PC" dumps of the page "EEP": EEPROM 1, DSP EEPROM, EEPROM 2 and the DSP
// "send" set are read word by word, each reply asking for the next address, and written as a
// command file once the last word has arrived. Sending that file back (uploads) writes every
// word to where it came from and resets the camera.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/module.h"
#include "maintenance/verified_reads.h"

namespace tk {
class Button;
class CheckBox;
class Panel;
class ProgressBar;
}  // namespace tk

namespace velnor {

class Dumps : public Module {
 public:
  explicit Dumps(ModuleContext& ctx);

  // One dump: where it sits, how it reads and what its file holds.
  struct Kind {
    const char* group;    // group box on "EEP"
    const char* caption;  // its caption
    const char* button;
    const char* bar;
    const char* panel;
    const char* replyHandler;
    int8_t subMode;     // EEP page sub-mode that routes its replies
    uint8_t readClass;  // the read request and the class its replies carry
    bool registerRead;  // the address is one register byte in C1 (the DSP "send" set)
    int words;          // words read, from address 0
    int lines;          // word lines written (the last EEPROM word is read but not written)
    uint8_t lineClass;  // class of the word lines: the write class that puts them back
  };
  static const std::array<Kind, 4> kKinds;
  enum Which { EEPROM1, DSPEEPROM, EEPROM2, DSPSend };

  void CtoPClick() { startDump(EEPROM1); }
  void CDSPtoPClick() { startDump(DSPEEPROM); }
  void CEEP2toPClick() { startDump(EEPROM2); }
  void CDSPSendRClick() { startDump(DSPSend); }
  void Trans_end_CtoP() { dumpReply(EEPROM1); }
  void Trans_end_CDSPtoP() { dumpReply(DSPEEPROM); }
  void Trans_end_CEEP2toP() { dumpReply(EEPROM2); }
  void Trans_end_CDSPSendR() { dumpReply(DSPSend); }

  std::array<tk::Button*, 4> buttons{};
  std::array<tk::ProgressBar*, 4> bars{};
  std::array<tk::Panel*, 4> panels{};
  tk::CheckBox* SendDef = nullptr;

 private:
  void startDump(Which w);
  void dumpReply(Which w);
  void sendRead(Which w, int address);
  void writeDumpFile(Which w);
  void neverAgreed(Which w);

  int running_ = -1;  // the dump under way (Which), -1: none
  VerifiedReads reads_;
  Link& link_;
  Resender& resender_;
  Session& session_;
  tk::Dialogs& dialogs_;
  tk::StatusBar& status_;  // a dump given up says so in the note too, as a word given up does
};

}  // namespace velnor
