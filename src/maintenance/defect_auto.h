// Automatic defect-pixel correction on the "Tool" page ("Kizu Auto", "Kizu Para", "Kizu Data"):
// "Go1" prepares the camera's defect detector, "Go2" searches pixel by pixel and stores each
// accepted one in the next slot of the 15-slot table, "EEP READ" shows the table the camera
// keeps in its DSP EEPROM (words 0x0C0..0x0DD). The Tool page chain ends with the same reads.
#pragma once

#include <cstdint>

#include "shell/module.h"

namespace velnor {

class DefectAuto : public Module {
 public:
  explicit DefectAuto(ModuleContext& ctx);

  // The table read address of "EEP READ" and of the Tool page chain (0x0C0..0x0DE).
  uint16_t tableAddress = 0x0C0;

  // 0x9D, C1 = tableAddress high, C2 = tableAddress low (n = 2).
  void KizuEEPRead();
  // Decodes a DSP EEPROM table word (R1 R2 address, R3 R4 word) into the "Kizu Auto" table.
  void TKizuEEPSet();

 private:
  Link& link_;
};

}  // namespace velnor
