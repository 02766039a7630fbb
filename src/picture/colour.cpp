/*
 * Builds the colour and white balance controls on the "Col" page and the home page, then wires
 * each one to a one-byte write of class 0x82 or, for the six thresholds, to an EEPROM RAM write.
 * The constructor declares both pages and then builds the reply chain. After that it registers
 * ColorRead as the page read and Trans_end_Color as the reply handler, so the router starts the
 * chain and hands the replies back to it. Each write sub-command has a control on each page, so
 * either control sends the same byte to the camera.
 */
#include "toolkit/typed_entry.h"
#include "picture/colour.h"

#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

using Items = std::vector<std::string>;

// Nine items, so an item index runs 0..8 like the bars made by bar(). For example, "MIDDLE" is
// index 4 and bar position 4, and both send the same level byte. All four level groups share this
// list.
const Items kLevelItems = {"RED+++", "RED++", "RED+", "RED", "MIDDLE", "BLUE", "BLUE+", "BLUE++", "BLUE+++"};
// Also nine items, so RYGain and BYGain indices line up with the 0..8 positions of the home page's
// Rgain and BGain bars.
const Items kGainItems = {"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "MAX"};

constexpr uint8_t kClass = 0x82;
// Used only by thresholdChange. It sends an address word and a data word, so its byte count is 4.
constexpr uint8_t kEepromRamWrite = 0x93;

// With newRow false the group sits beside the previous control. columns only lays out the items
// and does not change their indices.
tk::RadioGroup& radio(tk::Control& parent, const std::string& name, const std::string& caption, const Items& items,
                      bool newRow, int columns = 1) {
  auto& g = parent.add<tk::RadioGroup>(name, caption, items, columns);
  g.layout.newRow = newRow;
  return g;
}

// The range 0..8 matches the nine-item lists above. A position can therefore be sent as the same
// byte as the item index of its counterpart on the "Col" page.
tk::TrackBar& bar(tk::Control& parent, const std::string& name, const std::string& label) {
  auto& b = parent.add<tk::TrackBar>(name, 0, 8);
  b.layout.label = label;
  return b;
}

// A four-character hex edit, wide enough for one 16-bit word. Both the read-only detection values
// and the editable thresholds use it.
tk::Edit& wordEdit(tk::Control& parent, const std::string& name, const std::string& label, bool newRow) {
  auto& e = parent.add<tk::Edit>(name, "", 4);
  e.layout.label = label;
  e.layout.width = 48;
  e.layout.newRow = newRow;
  hexEntry(e);
  return e;
}

}  // namespace

Colour::Colour(ModuleContext& ctx) : link_(ctx.link) {
  declareCol(*ctx.pages.ColorSheet);
  declareEasy(*ctx.pages.TitleSheet);
  buildChain();
  ctx.router.setPageRead("ColorRead", [this] { ColorRead(); });
  ctx.router.setReplyHandler("Trans_end_Color", [this] { Trans_end_Color(); });
}

void Colour::declareCol(tk::Control& page) {
  // The item index is the mode byte ColorClick sends: 0 ATW, 1 AWB, 2 In Door, 3 Out Door. The
  // decoder's enabling table uses the same order.
  Color = &radio(page, "Color", "White Balance", {"ATW", "AWB", "In Door", "Out Door"}, true, 4);
  // Placed beside the mode group. It triggers a one-push balance rather than carrying a value.
  WBOPB = &page.add<tk::Button>("WBOPB", "AWB ONE PUSH");
  WBOPB->layout.newRow = false;
  WBAutoLv = &radio(page, "WBAutoLv", "ATW Level", kLevelItems, true);
  WBOPLv = &radio(page, "WBOPLv", "AWB Level", kLevelItems, false);
  WBInLv = &radio(page, "WBInLv", "In Door Level", kLevelItems, false);
  WBOutLv = &radio(page, "WBOutLv", "Out Door Level", kLevelItems, false);
  ATWMode = &radio(page, "ATWMode", "ATW Mode", {"3200K - 6800K", "2800K - 7800K", "Full Auto"}, true);
  RYGain = &radio(page, "RYGain", "R-Y Gain", kGainItems, false);
  BYGain = &radio(page, "BYGain", "B-Y Gain", kGainItems, false);

  Color->onClick = [this] { ColorClick(); };
  WBOPB->onClick = [this] { WBOPBClick(); };
  WBAutoLv->onClick = [this] { WBAutoLvClick(); };
  WBOPLv->onClick = [this] { WBOPLvClick(); };
  WBInLv->onClick = [this] { WBInLvClick(); };
  WBOutLv->onClick = [this] { WBOutLvClick(); };
  ATWMode->onClick = [this] { ATWModeClick(); };
  RYGain->onClick = [this] { RYGainClick(); };
  BYGain->onClick = [this] { BYGainClick(); };

  // Each detection value sits beside the two thresholds that bound it.
  auto& ir = tk::groupOn(page, "GroupBox71", "Detection");
  // The group spans four columns, so each row holds a detection value and its two thresholds.
  ir.layout.span = 4;
  R_DET = &wordEdit(ir, "R_DET", "R_DET", true);
  G_DET = &wordEdit(ir, "G_DET", "G_DET", false);
  B_DET = &wordEdit(ir, "B_DET", "B_DET", false);
  Y_DET = &wordEdit(ir, "Y_DET", "Y_DET", false);
  IR_RPBY = &wordEdit(ir, "IR_RPBY", "IR_RPBY", true);
  IR_MIN_RPBY = &wordEdit(ir, "IR_MIN_RPBY", "IR_MIN_RPBY", false);
  IR_MAX_RPBY = &wordEdit(ir, "IR_MAX_RPBY", "IR_MAX_RPBY", false);
  IR_RMBY = &wordEdit(ir, "IR_RMBY", "IR_RMBY", true);
  IR_MIN_RMBY = &wordEdit(ir, "IR_MIN_RMBY", "IR_MIN_RMBY", false);
  IR_MAX_RMBY = &wordEdit(ir, "IR_MAX_RMBY", "IR_MAX_RMBY", false);
  B_PER_Y = &wordEdit(ir, "B_PER_Y", "B_PER_Y", true);
  IR_MIN_B_PER_Y = &wordEdit(ir, "IR_MIN_B_PER_Y", "IR_MIN_B_PER_Y", false);
  IR_MAX_B_PER_Y = &wordEdit(ir, "IR_MAX_B_PER_Y", "IR_MAX_B_PER_Y", false);
  RA_CHROMA = &wordEdit(ir, "RA_CHROMA", "ra_chroma", true);
  IRGET = &ir.add<tk::Button>("IRGET", "Get");
  IRGET->layout.newRow = false;
  IRRepeat = &ir.add<tk::CheckBox>("IRRepeat", "Repeat");
  IRRepeat->layout.newRow = false;

  // The detection values are what the camera measures: shown, never typed. A hand edit there
  // would otherwise reach registers that have nothing to do with these values.
  for (tk::Edit* e : detection()) e->setReadOnly(true);
  // RA_CHROMA is not in detection(), so the loop above skips it and it is made read-only on its
  // own.
  RA_CHROMA->setReadOnly(true);

  // Threshold i gets EEPROM address kThresholdBase + i, so the order of thresholds() fixes the
  // addresses. IR_MIN_RPBY goes to 0xE0 and IR_MAX_B_PER_Y to 0xE5.
  const auto limits = thresholds();
  for (size_t i = 0; i < limits.size(); ++i) {
    tk::Edit* e = limits[i];
    uint8_t addr = static_cast<uint8_t>(kThresholdBase + i);
    // The edit and address are captured by value, so each of the six handlers keeps its own pair.
    e->onChange = [this, e, addr] { thresholdChange(*e, addr); };
  }
  IRGET->onClick = [this] { IRGETClick(); };
}

void Colour::declareEasy(tk::Control& page) {
  auto& wb = page.add<tk::Panel>("WBPanelE");
  // The home page offers only the first two modes. Their indices 0 and 1 are the same mode bytes
  // as ATW and AWB in Color.
  wb_select = &wb.add<tk::RadioGroup>("wb_select", "WB", Items{"ATW", "AWB"}, 1);
  AWB = &wb.add<tk::Button>("AWB", "Enter");
  AWB->layout.newRow = false;
  ATWBar = &bar(wb, "ATWBar", "ATW");
  AWBBar = &bar(wb, "AWBBar", "AWB");

  auto& gain = tk::groupOn(page, "WB", "Gain");
  Rgain = &bar(gain, "Rgain", "R-Y");
  BGain = &bar(gain, "BGain", "B-Y");

  wb_select->onClick = [this] { wb_selectClick(); };
  AWB->onClick = [this] { AWBClick(); };
  ATWBar->onChange = [this] { ATWBarChange(); };
  AWBBar->onChange = [this] { AWBBarChange(); };
  Rgain->onChange = [this] { RgainChange(); };
  BGain->onChange = [this] { BGainChange(); };
}

// The order follows the detection read numbers 0x10..0x16 less 0x10, which is how ColorIRSet
// indexes this array.
std::array<tk::Edit*, 7> Colour::detection() const { return {R_DET, G_DET, B_DET, Y_DET, IR_RPBY, IR_RMBY, B_PER_Y}; }

std::array<tk::Edit*, 6> Colour::thresholds() const {
  return {IR_MIN_RPBY, IR_MAX_RPBY, IR_MIN_RMBY, IR_MAX_RMBY, IR_MIN_B_PER_Y, IR_MAX_B_PER_Y};
}

// Writes: one data byte, the item index or the bar position.
void Colour::ColorClick() { link_.send(kClass, 0x80, static_cast<uint8_t>(Color->itemIndex()), 0, 0, 2); }
// Shares sub-command 0x80 with ColorClick, so both pages set the same mode.
void Colour::wb_selectClick() { link_.send(kClass, 0x80, static_cast<uint8_t>(wb_select->itemIndex()), 0, 0, 2); }
void Colour::WBAutoLvClick() { link_.send(kClass, 0x81, static_cast<uint8_t>(WBAutoLv->itemIndex()), 0, 0, 2); }
// Shares 0x81 with WBAutoLvClick. The bar position is sent as the level byte.
void Colour::ATWBarChange() { link_.send(kClass, 0x81, static_cast<uint8_t>(ATWBar->position()), 0, 0, 2); }
void Colour::WBOPLvClick() { link_.send(kClass, 0x82, static_cast<uint8_t>(WBOPLv->itemIndex()), 0, 0, 2); }
void Colour::AWBBarChange() { link_.send(kClass, 0x82, static_cast<uint8_t>(AWBBar->position()), 0, 0, 2); }
void Colour::RYGainClick() { link_.send(kClass, 0x83, static_cast<uint8_t>(RYGain->itemIndex()), 0, 0, 2); }
void Colour::RgainChange() { link_.send(kClass, 0x83, static_cast<uint8_t>(Rgain->position()), 0, 0, 2); }
void Colour::BYGainClick() { link_.send(kClass, 0x84, static_cast<uint8_t>(BYGain->itemIndex()), 0, 0, 2); }
void Colour::BGainChange() { link_.send(kClass, 0x84, static_cast<uint8_t>(BGain->position()), 0, 0, 2); }
// The byte count is 1 and no value is sent: the command only starts a one-push balance.
void Colour::WBOPBClick() { link_.send(kClass, 0x85, 0, 0, 0, 1); }
// The home page's Enter button sends the same 0x85 command as WBOPB.
void Colour::AWBClick() { link_.send(kClass, 0x85, 0, 0, 0, 1); }
void Colour::WBInLvClick() { link_.send(kClass, 0x86, static_cast<uint8_t>(WBInLv->itemIndex()), 0, 0, 2); }
void Colour::WBOutLvClick() { link_.send(kClass, 0x87, static_cast<uint8_t>(WBOutLv->itemIndex()), 0, 0, 2); }
void Colour::ATWModeClick() { link_.send(kClass, 0x88, static_cast<uint8_t>(ATWMode->itemIndex()), 0, 0, 2); }

// "Get" starts the detection part of the page chain.
void Colour::IRGETClick() { ColorIRRead(0x10); }

// A threshold goes out once, when its fourth hex digit is typed.
void Colour::thresholdChange(tk::Edit& edit, uint8_t addr) {
  // If Trans_chk refuses, nothing is sent and the typed text stays in the edit.
  if (!link_.Trans_chk()) return;
  auto word = completedHexWord(edit);
  if (!word) return;
  uint16_t value = *word;
  // The address byte pair is 0x00 and addr, which gives EEPROM word 0x00E0..0x00E5. For example,
  // 01A4 in IR_MIN_RPBY sends 0x93 0x00 0xE0 0x01 0xA4.
  link_.send(kEepromRamWrite, 0x00, addr, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF), 4);
}

}  // namespace velnor
