// Automatic defect-pixel correction on the "Tool" page ("Kizu Auto", "Kizu Para", "Kizu Data"):
// "Go1" prepares the camera's defect detector, "Go2" searches pixel by pixel and stores each
// accepted one in the next slot of the 15-slot table, "EEP READ" shows the table the camera
// keeps in its DSP EEPROM (words 0x0C0..0x0DD). The Tool page chain ends with the same reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Button;
class CheckBox;
class Edit;
class GroupBox;
class TabControl;
class TabPage;
class Timer;
class UpDown;
}  // namespace tk

namespace velnor {

// The defect table: 15 slots A..O, two DSP EEPROM words each (H; V with the flags).
namespace defect {
inline constexpr int kSlots = 15;
inline constexpr uint16_t kFirstWord = 0x0C0;
inline constexpr uint16_t kLastWord = 0x0DD;
inline constexpr uint8_t kOn = 0x04, kField = 0x08, kReverse = 0x10;  // flag bits of the V word's high byte
inline char letter(int slot) { return static_cast<char>('A' + slot - 1); }  // slot 1..15
}  // namespace defect

class DefectAuto : public Module {
 public:
  explicit DefectAuto(ModuleContext& ctx);

  // The table read address of "EEP READ", the Tool page chain and the "Kiz" page (0x0C0..0x0DE).
  uint16_t tableAddress = 0x0C0;

  // 0x9D, C1 = tableAddress high, C2 = tableAddress low (n = 2).
  void KizuEEPRead();
  // Decodes a DSP EEPROM table word (R1 R2 address, R3 R4 word) into the "Kizu Auto" table.
  void TKizuEEPSet();

  void Go1Click();
  void KizuSensWrite();
  void KizuAutoClick();
  void AutoKizuRead(uint8_t measurement);  // 0x9A 0x01..0x05
  void Auto_Kizu_Write();
  void Auto_Kizu_Write2();
  void Auto_Kizu_End1();
  void Auto_Kizu_End2();
  void AutoKizuTimerTimer();
  void KiAuReClick();
  void KParaClick();

  // Stores m1..m5 from R2:R3; the fifth also evaluates the pass.
  void AutoKizuSet(int measurement);

  void Trans_end_Tool2();
  void Trans_end_Tool5();

  // The "Kizu Auto" table row of slot 1..15.
  struct Row {
    tk::Edit *H, *V;
    tk::CheckBox *ON, *F, *R;
  };
  std::array<Row, defect::kSlots> rows{};
  tk::Button *Go1, *KizuAuto, *KPara, *KiAuRe;
  tk::Edit *KizuPeak, *KizuSens;
  tk::UpDown *KPUpDown, *KSUpDown;
  tk::Timer* AutoKizuTimer;

  // What the search is doing. Replies reach `Trans_end_Tool2` by the "Tool" sub-mode, which
  // outlives the run that set it; only a run in progress takes them, and only the answer to its
  // own latest command (`runCommand`, the link's frame count just after it went out).
  enum class Run : uint8_t { Idle, Preparing, Searching };
  Run run = Run::Idle;
  uint64_t runCommand = 0;

  // Search state.
  int slot = 1;               // s: 1..15 while searching, 16 when finished
  uint16_t lastH = 0, lastV = 0;  // the last accepted position
  std::array<uint16_t, 5> m{};     // m1..m5 of the current pass
  int accepted = 0;           // k
  bool miss = false;
  bool writePending = false;

  // The report texts of a run.
  static constexpr const char* kEndCaption = "KIZU HOSEI END";
  static constexpr const char* kMissText = "MISS";
  static constexpr const char* kMissCaption = "USE MANUAL";

 private:
  void declareControls(ModuleContext& ctx);
  void startupReset();
  void evaluate();
  void report();
  void go1Reply();
  void go2Reply();
  void declareRows();
  // Sends a command of the run and remembers it as the one the run waits for.
  void runSend(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n);
  bool slotInTable() const { return slot >= 1 && slot <= defect::kSlots; }

  Link& link_;
  Session& session_;
  tk::Dialogs& dialogs_;
  tk::TabControl& tabs_;
  tk::TabPage* toolPage_;
  std::vector<ReplyRow> prepareRows_, searchRows_;
};

}  // namespace velnor
