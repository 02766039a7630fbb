// The "ALC" page: its reply handler, which reads the ALC and AES settings and then the "IRIS"
// group, a technician's view into the camera's light control (monitor values of class 0x81
// 0x70..0x73 and nine exposure registers of the DSP, which can be overwritten). With "Repeat"
// ticked the monitor part runs again at once after each pass, so the group is a live monitor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Edit;
class Button;
class CheckBox;
}  // namespace tk

namespace velnor {

class Exposure;

class AlcPage : public Module {
 public:
  AlcPage(ModuleContext& ctx, Exposure& exposure);

  void IalcRead();                 // 0x81 0x70 -> IalcSet
  void IcpcRead();                 // 0x81 0x71 -> IcpcSet
  void IsqlRead(uint8_t index);    // 0x81 0x72, C2 = index 0..5 -> IsqlSet
  void IsqnRead();                 // 0x81 0x73 -> IsqnSet
  void DZDSPRead(uint8_t address); // 0x94, C1 = register -> IDSPSet

  void IalcSet();
  void IcpcSet();
  void IsqlSet();
  void IsqnSet();
  void IDSPSet();

  void IGETClick();
  void IcpcstopClick();
  // The register edits' change handler (I03Change .. IFBChange).
  void registerChange(uint8_t address);

  void Trans_end_ALC();

  // The exposure registers in the order of the page's reads, with their edits.
  struct Register {
    uint8_t address;
    const char* edit;
    const char* label;
  };
  static const std::array<Register, 9> kRegisters;

  tk::Edit *Ialc, *Iaes, *Iduty, *Icpcmax, *Istatus, *IKN;
  std::array<tk::Edit*, 6> IK{};
  tk::Button* IGET;
  tk::CheckBox *IRepeat, *Icpcstop;

 private:
  tk::Edit* registerEdit(uint8_t address) const;

  Link& link_;
  Exposure& exposure_;
  tk::Form& form_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
