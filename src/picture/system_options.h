// System picture options, command class 0x86: factory preset and initialisation, stored and
// unstored picture reverse, negative, phase on/off with its position and offset, freeze and
// freeze mode, gamma, language, the "Winker" run mark, the "APC" gains, day/night with its
// automatic level, blue back and colour bar, the EEPROM save mode and two coordinate-reverse
// options. The full set is on "Oth"; subsets on "EASY", "EASY2" and the factory panel "Fac".
// The home page, "EASY2" and "Fac" chains call the reads and decoders below by name.
#pragma once

#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Button;
class CheckBox;
class Control;
class Edit;
class Label;
class RadioGroup;
class TrackBar;
class UpDown;
}  // namespace tk

namespace velnor {

class SystemOptions : public Module {
 public:
  explicit SystemOptions(ModuleContext& ctx);

  // Reads (no data).
  void OtherRead();     // 0x86 0x00 -> OtherSet
  void OtherRead2();    // 0x86 0x01 -> OtherSet2
  void OtherRead3();    // 0x86 0x02 -> OtherSet3
  void OtherRead4();    // 0x86 0x03 -> OtherSet4
  void OtherRead5();    // 0x86 0x04 -> OtherSet5
  void APCRead();       // 0x86 0x08 -> APCSet
  void FreezeRead();    // 0x86 0x09 -> FreezeSet
  void ReverseRead();   // 0x86 0x0A -> ReverseSet
  void DayNightRead();  // 0x86 0x10 -> DayNightSet
  void OtherRead6();    // 0x86 0x11 -> OtherSet6
  void BLUERead();      // 0x86 0x13 -> BLUESet

  // Decoders of the reply in the transfer buffer; they only write controls.
  void OtherSet();     // preset mode and initial; resets "Default" on "Oth" to "CANCEL"
  void OtherSet2();    // reverse and negative; also the reply to the reverse writes
  void OtherSet3();    // phase on/off and position; also the reply to the phase writes
  void OtherSet4();    // the phase maximum
  void OtherSet5();    // gamma, language, run mark
  void APCSet();
  void FreezeSet();    // freeze, freeze mode and the push-switch function
  void ReverseSet();
  void DayNightSet();
  void OtherSet6();
  void BLUESet();

  // The reply handler of the page "Oth".
  void Trans_end_Other();

  // Write handlers with more than an item index to send.
  void PresetSetClick();
  void FPreEnterClick();
  void PhUpClick();
  void PhDownClick();
  void PhaseSetClick();
  void PhOFFSETChange();
  void RevSetClick();

  // The handlers that send one control's value; the table in system_options_writes.cpp.
  enum class Data { Index, IndexPlusTwo, PresetMode, Position, Ticked };
  struct WriteRow {
    const char* control;
    const char* handler;
    uint8_t c1;
    Data data;
    bool clearsUpload;  // a factory panel control leaves the upload mode first
  };
  static const std::vector<WriteRow>& writeRows();
  void write(const WriteRow& row);

  // "Oth"
  tk::RadioGroup *Preset, *Initial, *HRev, *VRev, *NSHRev, *NSVRev, *Nega, *Phase, *Freeze, *FreezeMode, *Gamma,
      *Language, *Chroma, *ChromaAutoLv, *eep_no_save, *rec_chk_dpt, *rev_chk, *RunMark;
  tk::Label *hrev_disp, *vrev_disp;
  tk::Button *PhUp, *PhDown;
  tk::Edit *PhDisp, *PhCnt, *PhOFFSET;
  tk::UpDown* PhUpDown;
  // "EASY"
  tk::CheckBox *HReverse, *VReverse;
  tk::Button *RevSet, *PresetSet, *PhaseSet;
  tk::RadioGroup *PosiNega, *GammaE, *langu_sel, *FreezeE, *Default, *InitialE, *chromaE, *Sync;
  tk::TrackBar *HGainBar, *VGainBar;
  tk::Edit* PhaseLevel;
  tk::UpDown* PhaseUD;
  // "EASY2"
  tk::RadioGroup *BlueBack, *ColorBar, *DayNight, *DayNightLv;
  // "Fac"
  tk::RadioGroup *FPreset, *FPhase, *FDayNight, *HGain, *VGain;
  tk::Button* FPreEnter;

  static constexpr int kPhaseMaxUntilRead = 624;

 private:
  void declareOth(tk::Control& page);
  void declareEasy(tk::Control& page);
  void declareEasy2(tk::Control& page);
  void declareFac(tk::Control& page);
  void bindWrites();
  void buildChain();

  Link& link_;
  Session& session_;
  tk::Form& form_;
  std::vector<ReplyRow> chain_;
  // The last phase position the camera reported, so that a maximum read after it can show it
  // in full (-1: none yet).
  int phaseRead_ = -1;
};

}  // namespace velnor
