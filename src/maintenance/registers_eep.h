// The register groups of the page "EEP": one 16-bit word at a time of EEPROM 1, EEPROM 2 and the
// DSP EEPROM by address, and a second DSP register selector. An address read goes out when its
// four hex digits are typed, a write when the data's are; the spin buttons step the address
// (wrapping inside the memory) or the data. Entering the page reads the EEPROM 1 word and then
// the camera status. Every operation here sets the EEP page sub-mode to 0, which routes the
// answers to Trans_end_EEP.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"
#include "toolkit/control.h"

namespace velnor {

class CameraStatus;

class EepRegisters : public Module {
 public:
  EepRegisters(ModuleContext& ctx, CameraStatus& status);

  static constexpr int8_t kSubMode = 0;

  // One memory of the page: its group, its edits and spin buttons, and its command classes.
  struct Memory {
    const char* group;
    const char* caption;
    const char* adr;
    const char* data;
    const char* adrSB;
    const char* dataSB;
    const char* adrLabel;
    uint8_t readClass;
    uint8_t writeClass;
    uint16_t top;  // highest address
    tk::Edit* adrEdit = nullptr;
    tk::Edit* dataEdit = nullptr;
  };

  void EEPRead();  // the page read: the EEPROM 1 word at the typed address (0x0000 until typed)
  void EEPAdrChange() { adrChange(mem_[0]); }
  void EEPDataChange() { dataChange(mem_[0]); }
  void EEPAdr2Change() { adrChange(mem_[1]); }
  void EEPData2Change() { dataChange(mem_[1]); }
  void EEPAdr3Change() { adrChange(mem_[2]); }
  void EEPData3Change() { dataChange(mem_[2]); }
  void EEPAdrSBUpClick() { adrStep(mem_[0], true); }
  void EEPAdrSBDownClick() { adrStep(mem_[0], false); }
  void EEPDataSBUpClick() { dataStep(mem_[0], true); }
  void EEPDataSBDownClick() { dataStep(mem_[0], false); }
  void DSPAdr2Change();
  void DSPData2Change();
  void DSPDataSB2UpClick() { maskedStep(true); }
  void DSPDataSB2DownClick() { maskedStep(false); }

  // Decoders: R1 R2 address and R3 R4 word of an EEPROM reply; a register reply for DSPSet2.
  void EEPSet() { showWord(mem_[0]); }
  void EEPSet2() { showWord(mem_[1]); }
  void EEPSet3() { showWord(mem_[2]); }
  void DSPSet2();

  void Trans_end_EEP();

  tk::CheckBox* RAMWrite;
  tk::ComboBox* DSPAdr2;
  tk::Edit *DSPData2, *DSPMask2;
  tk::CheckBox* DSPWrite2;
  tk::SpinButton* DSPDataSB2;

 private:
  void declareMemory(ModuleContext& ctx, Memory& m);
  void declareDspGroup(ModuleContext& ctx);
  void buildReplies();
  void send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n);
  void adrChange(Memory& m);
  void dataChange(Memory& m);
  void adrStep(Memory& m, bool up);
  void dataStep(Memory& m, bool up);
  void maskedStep(bool up);
  void showWord(Memory& m);
  void afterEeprom1Reply();

  Link& link_;
  Session& session_;
  CameraStatus& status_;
  std::array<Memory, 3> mem_;
  std::vector<ReplyRow> replies_;
};

}  // namespace velnor
