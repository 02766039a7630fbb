// The "Day/Night Parameter" group of the "Tool" page: the thresholds by which the camera decides
// between colour and monochrome (red and blue, upper and lower), the colour check that switches
// that decision on, and the margin for switching back to colour. All six are words of EEPROM 1,
// read by the "Tool" page chain and written with the EEPROM RAM write (0x93).
#pragma once

#include <array>
#include <cstdint>

#include "link/module.h"

namespace tk {
class Edit;
class SpinButton;
class RadioGroup;
class UpDown;
}  // namespace tk

namespace velnor {

class DayNight : public Module {
 public:
  explicit DayNight(ModuleContext& ctx);

  // The EEPROM 1 words of the group.
  static constexpr uint16_t kRedUpper = 0x0109, kRedLower = 0x021B, kBlueUpper = 0x0118, kBlueLower = 0x021C,
                            kColourCheck = 0x0221, kNightToDay = 0x021A;

  // Reads (0x90, C1 C2 = address, n = 2).
  void IrRedUpRead();
  void IrRedLowRead();
  void IrBlueUpRead();
  void IrBlueLowRead();
  void IrColorCheckRead();
  void IrIntMGNRead();

  // Decoders of the replies (R1 R2 address, R3 R4 word).
  void IrRedUpSet();
  void IrRedLowSet();
  void IrBlueUpSet();
  void IrBlueLowSet();
  void IrColorCheckSet();
  void IrIntMGNSet();

  void ColorCheckClick();
  void NtoDUpDownClick();

  tk::Edit *IrRedUp, *IrRedLow, *IrBlueUp, *IrBlueLow;
  tk::SpinButton *IrRedUpSP, *IrRedLowSP, *IrBlueUpSP, *IrBlueLowSP;
  tk::RadioGroup* ColorCheck;
  tk::Edit* NtoDEd;
  tk::UpDown* NtoDUpDown;

 private:
  // One threshold: its edit, spin button, word address and the spin button's upper limit.
  struct Threshold {
    tk::Edit* edit;
    tk::SpinButton* spin;
    uint16_t address;
    int limit;
  };
  void declare(ModuleContext& ctx);
  void thresholdChange(const Threshold& t);
  void step(const Threshold& t, int dir);
  void read(uint16_t address);
  void write(uint16_t address, uint8_t hi, uint8_t lo);
  void showWord(tk::Edit& edit);

  Link& link_;
  Session& session_;
  std::array<Threshold, 4> thresholds_{};
};

}  // namespace velnor
