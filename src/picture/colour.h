// Colour and white balance: the white balance mode (ATW, one-push AWB, two fixed presets) with
// a red-to-blue level for each, the ATW tracking range and the colour-difference gains, all of
// command class 0x82; and the IR detection values with their six thresholds, which live in
// EEPROM 1 at 0x00E0..0x00E5 (word read 0x91, RAM write 0x93). The full set is on the page
// "Col", a compact set on the home page "EASY"; the decoders write both at once. The home page
// chain calls the reads and decoders below by name.
#pragma once

#include <array>
#include <cstdint>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Button;
class CheckBox;
class Control;
class Edit;
class RadioGroup;
class TrackBar;
}  // namespace tk

namespace velnor {

class Colour : public Module {
 public:
  explicit Colour(ModuleContext& ctx);

  // Reads.
  void ColorRead();                   // 0x82 0x00 -> ColorSet
  void ColorATWLvRead();              // 0x82 0x01 -> ColorATWLvSet
  void ColorAWBLvRead();              // 0x82 0x02 -> ColorAWBLvSet
  void ColorGainRead();               // 0x82 0x03 -> ColorGainSet
  void ColorIRRead(uint8_t number);   // 0x82 0x10..0x16 -> ColorIRSet
  void ColorIREEPRead(uint8_t addr);  // 0x91 0x00 0xE0..0xE5 -> ColorIREEPSet

  // Decoders of the reply in the transfer buffer; they only write controls.
  void ColorSet();  // the mode block: reply to 0x82 0x00 and to the mode write 0x82 0x80
  void ColorATWLvSet();
  void ColorAWBLvSet();
  void ColorGainSet();
  void ColorIRSet();
  void ColorIREEPSet();

  // The reply handler of the page "Col".
  void Trans_end_Color();

  // Write handlers.
  void ColorClick();
  void wb_selectClick();
  void WBAutoLvClick();
  void ATWBarChange();
  void WBOPLvClick();
  void AWBBarChange();
  void RYGainClick();
  void RgainChange();
  void BYGainClick();
  void BGainChange();
  void WBOPBClick();
  void AWBClick();
  void WBInLvClick();
  void WBOutLvClick();
  void ATWModeClick();
  void IRGETClick();
  // The six threshold edits share one body: the edit and its EEPROM address.
  void thresholdChange(tk::Edit& edit, uint8_t addr);

  // "Col"
  tk::RadioGroup *Color, *WBAutoLv, *WBOPLv, *WBInLv, *WBOutLv, *ATWMode, *RYGain, *BYGain;
  tk::Button* WBOPB;
  tk::Edit *R_DET, *G_DET, *B_DET, *Y_DET, *IR_RPBY, *IR_RMBY, *B_PER_Y, *RA_CHROMA;
  tk::Edit *IR_MIN_RPBY, *IR_MAX_RPBY, *IR_MIN_RMBY, *IR_MAX_RMBY, *IR_MIN_B_PER_Y, *IR_MAX_B_PER_Y;
  tk::Button* IRGET;
  tk::CheckBox* IRRepeat;
  // "EASY"
  tk::RadioGroup* wb_select;
  tk::Button* AWB;
  tk::TrackBar *ATWBar, *AWBBar, *Rgain, *BGain;

  static constexpr uint8_t kThresholdBase = 0xE0;  // EEPROM 1 0x00E0..0x00E5

 private:
  void declareCol(tk::Control& page);
  void declareEasy(tk::Control& page);
  void buildChain();
  // The detection edits by number (0x10..0x16 less 0x10), the thresholds by address less 0xE0.
  std::array<tk::Edit*, 7> detection() const;
  std::array<tk::Edit*, 6> thresholds() const;

  Link& link_;
  std::vector<ReplyRow> chain_;
};

}  // namespace velnor
