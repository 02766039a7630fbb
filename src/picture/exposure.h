// Exposure: gain (AGC), sensitivity boost (SENS) and their priority, the light control (ALC),
// the electronic shutter (AES) and PEAK, all settings of command class 0x81. The controls sit
// on the home page "EASY", the "ALC" page, the "EASY2" page (hidden level groups and the
// current-state read-out) and the factory panel "Fac"; the decoders write every copy at once.
// The pages' reply handlers call the reads and decoders below by name.
#pragma once

#include <cstdint>

#include "link/module.h"

namespace tk {
class Control;
class TrackBar;
class RadioGroup;
class ComboBox;
class Edit;
}  // namespace tk

namespace velnor {

class Exposure : public Module {
 public:
  explicit Exposure(ModuleContext& ctx);

  // Reads (one byte data: none).
  void AGCRead();   // 0x81 0x00 -> AGCSet
  void AGCRead2();  // 0x81 0x01 -> AGCSet2
  void ALCRead();   // 0x81 0x10 -> ALCSet
  void AESRead();   // 0x81 0x20 -> AESSet
  void PeakRead();  // 0x81 0x40 -> PeakSet

  // Decoders of the reply in the transfer buffer. They write controls only; the events that
  // raises find the link busy while a reply handler runs them.
  void AGCSet();
  void AGCSet2();
  void ALCSet();   // also the reply to the ALC writes 0x90..0x92
  void AESSet();   // also the reply to the AES writes 0xA0..0xA2
  void PeakSet();  // also the reply to the PEAK write 0xD0

  // Puts ALC back to AUTO; the factory panel sends it after fixing the shutter.
  void ALCAutoWrite();

  // Write handlers.
  void AGCLvClick();
  void AGCBarChange();
  void SENSLvClick();
  void SENSBarChange();
  void FSENSClick();
  void ASPriorityClick();
  void ALCClick();
  void ALCEClick();
  void ALCAutoLvClick();
  void ALCAutoBarChange();
  void ALCFixLvClick();
  void ALCFixBarChange();
  void AESClick();
  void AESEClick();
  void FAESClick();
  void AESAutoLvClick();
  void AESAutoBarChange();
  void AESFixLvClick();
  void AESFixBoxChange();
  void PEAKClick();
  void PeakOnBarChange();

  // "EASY"
  tk::TrackBar *AGCBar, *SENSBar;
  tk::RadioGroup* ALCE;
  tk::TrackBar *ALCAutoBar, *ALCFixBar;
  tk::RadioGroup* AESE;
  tk::TrackBar* AESAutoBar;
  tk::ComboBox* AESFixBox;
  tk::RadioGroup* PEAK;
  tk::TrackBar* PeakOnBar;
  // "EASY2"
  tk::RadioGroup *ASPriority, *AGCLv, *SENSLv;
  tk::Edit *ALCNow, *AGCNow, *AESNow;
  // "ALC"
  tk::RadioGroup *ALC, *ALCAutoLv, *ALCFixLv, *AES, *AESAutoLv, *AESFixLv;
  // "Fac"
  tk::RadioGroup *FAES, *FSENS;

 private:
  void declareEasy(tk::Control& page);
  void declareEasy2(tk::Control& page);
  void declareAlc(tk::Control& page);
  void declareFac(tk::Control& page);
  // Sends 0x81 `sub` with one data byte.
  void write(uint8_t sub, int value);
  void read(uint8_t sub);

  Link& link_;
  Session& session_;
  tk::Form& form_;
};

}  // namespace velnor
