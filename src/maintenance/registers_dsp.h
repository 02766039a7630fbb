// The page "DSP": one DSP register, chosen by name, read when chosen and written when four hex
// digits are typed (to the register alone, or with "EEPROM Write" also to its stored copy),
// with a spin button that steps only the bits under a mask.
#pragma once

#include <cstdint>

#include "link/module.h"
#include "toolkit/control.h"

namespace velnor {

class DspRegisters : public Module {
 public:
  explicit DspRegisters(ModuleContext& ctx);

  void DSPRead();  // the page read: the chosen register (the first one when none is chosen)
  void DSPAdrChange();
  void DSPDataChange();
  void DSPDataSBUpClick();
  void DSPDataSBDownClick();
  void DSPSet();
  void Trans_end_DSP();

  tk::ComboBox* DSPAdr;
  tk::Edit* DSPData;
  tk::CheckBox* DSPWrite;
  tk::SpinButton* DSPDataSB;
  tk::Edit* DSPMask;

 private:
  void step(bool up);
  Link& link_;
};

}  // namespace velnor
