/*
 * Builds and drives the "Kiz" page of the defect table. The constructor lays out the controls,
 * hooks their events, and routes the page read and every reply to Trans_end_Kizu. Replies are
 * dispatched through replyRows_, where each row pairs a setter that shows the reply with a
 * follow-up that sends the next request. One request therefore starts a chain: the page read shows
 * the setting and then reads the table word by word, and "Kizu Read" asks for measurements 1 to 6
 * in turn.
 */
#include "maintenance/defect_table.h"

#include <string>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kDetector = 0x9A;
constexpr uint8_t kDspEepromRead = 0x9D;

// A field of four characters, 44 wide; newRow false puts it after the previous control, which is
// how each V field follows its row's H field.
tk::Edit& wordEdit(tk::Control& parent, const std::string& name, const std::string& label, bool newRow,
                   const std::string& text = "") {
  auto& e = parent.add<tk::Edit>(name, text, 4);
  e.layout.label = label;
  e.layout.newRow = newRow;
  e.layout.width = 44;
  return e;
}

// A check box kept on the current row, so a slot's three flags sit after its H and V fields.
tk::CheckBox& box(tk::Control& parent, const std::string& name, const std::string& caption = "") {
  auto& c = parent.add<tk::CheckBox>(name, caption);
  c.layout.newRow = false;
  return c;
}

// Joins two reply bytes high byte first: 0x01 and 0x2C give 0x012C.
uint16_t word(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>(hi << 8 | lo); }

}  // namespace

DefectTable::DefectTable(ModuleContext& ctx, DefectAuto& table) : link_(ctx.link), table_(table) {
  declareControls(*ctx.pages.KizuSheet);
  declareRows();
  ctx.router.setReplyHandler("Trans_end_Kizu", [this] { Trans_end_Kizu(); });
  ctx.router.setPageRead("KizuRead1", [this] { KizuRead1(); });
}

void DefectTable::declareControls(tk::TabPage& page) {
  KizuSet = &page.add<tk::RadioGroup>("KizuSet", "Kizu Setting", std::vector<std::string>{"OFF", "ON"}, 2);
  KizuSet->onClick = [this] { KizuSetClick(); };

  auto& detect = tk::groupOn(page, "KizuDetectBox", "Kizu Detect");
  const char* const kinNames[] = {"kin_x1", "kin_y1", "kin_p1", "kin_x2", "kin_y2", "kin_p2"};
  const char* const kinLabels[] = {"Even X", "Y", "Pk", "Odd X", "Y", "Pk"};
  // Six read-only fields, three to a row: i = 0 and i = 3 start a row, so Even X, Y, Pk and Odd X,
  // Y, Pk line up.
  for (size_t i = 0; i < kin.size(); ++i) {
    kin[i] = &wordEdit(detect, kinNames[i], kinLabels[i], i % 3 == 0, "0000");
    kin[i]->setReadOnly(true);
  }
  KizuRead2 = &detect.add<tk::Button>("KizuRead2", "Kizu Read");
  KizuRead2->onClick = [this] { KizuRead2Click(); };

  auto& table = tk::groupOn(page, "KizuTableBox", "Kizu Table");
  int column = 0;
  for (const char* heading : {"X", "Y", "ON", "F", "R"}) {
    auto& l = table.add<tk::Label>(std::string("KizuColumn") + heading, heading);
    l.layout.newRow = column++ == 0;
  }
  // One row per slot, with slot s filling rows[s - 1] under its letter, so KizuEEPSet finds a slot
  // from its word offset.
  for (int s = 1; s <= defect::kSlots; ++s) {
    std::string L(1, defect::letter(s));
    Row& r = rows[static_cast<size_t>(s - 1)];
    r.H = &wordEdit(table, L + "H", L, true);
    r.V = &wordEdit(table, L + "V", "", false);
    r.ON = &box(table, L + "ON");
    r.F = &box(table, L + "F");
    r.R = &box(table, L + "R");
  }
  KizuEEP_Read = &table.add<tk::Button>("KizuEEP_Read", "EEP READ");
  KizuEEP_Read->onClick = [this] { KizuEEP_ReadClick(); };

  auto& edit = tk::groupOn(page, "KizuEditBox", "Kizu Edit");
  std::vector<std::string> letters;
  for (int s = 1; s <= defect::kSlots; ++s) letters.emplace_back(1, defect::letter(s));
  KIZU_SEL = &edit.add<tk::RadioGroup>("KIZU_SEL", "KIZU_SELECT", letters, 5);
  KIZU_SEL->onClick = [this] { KIZU_SELClick(); };
  Kizu_x = &wordEdit(edit, "Kizu_x", "X", true);
  Kizu_y = &wordEdit(edit, "Kizu_y", "Y", false);
  Kizu_x->setReadOnly(true);
  Kizu_y->setReadOnly(true);
  Kizu_x->onChange = [this] { KizuManu_xSet(); };
  Kizu_y->onChange = [this] { KizuManu_ySet(); };
  KIZU_UP = &edit.add<tk::Button>("KIZU_UP", "UP");
  KIZU_DOWN = &edit.add<tk::Button>("KIZU_DOWN", "DOWN");
  KIZU_LEFT = &edit.add<tk::Button>("KIZU_LEFT", "LEFT");
  KIZU_RIGHT = &edit.add<tk::Button>("KIZU_RIGHT", "RIGHT");
  KIZU_DOWN->layout.newRow = KIZU_LEFT->layout.newRow = KIZU_RIGHT->layout.newRow = false;
  KIZU_UP->onClick = [this] { arrowClick(0, -1); };
  KIZU_DOWN->onClick = [this] { arrowClick(0, +1); };
  KIZU_LEFT->onClick = [this] { arrowClick(-1, 0); };
  KIZU_RIGHT->onClick = [this] { arrowClick(+1, 0); };
  KIZU_STEP = &edit.add<tk::Edit>("KIZU_STEP", "1");
  KIZU_STEP->setReadOnly(true);
  KIZU_STEP->layout.label = "Step";
  KIZU_STEP->layout.width = 40;
  KIZU_STEP_UpDown = &edit.add<tk::UpDown>("KIZU_STEP_UpDown", 1, 99, 1, KIZU_STEP);
  KIZU_STEP_UpDown->wrap = true;
  KIZU_STEP_UpDown->layout.newRow = false;
  Kizu_cur = &edit.add<tk::CheckBox>("Kizu_cur", "Cursor On");
  Kizu_cur->onClick = [this] { Kizu_curClick(); };
  Kizu_def = &edit.add<tk::CheckBox>("Kizu_def", "Defect On");
  Kizu_rev = &box(edit, "Kizu_rev", "Field Rev");
  Kizu_ctr = &box(edit, "Kizu_ctr", "Field Ctrl");
  // The editing boxes map onto the row's boxes by this wiring: "Field Rev" drives R and "Field
  // Ctrl" drives F.
  Kizu_def->onClick = [this] { flagClick(&Row::ON, *Kizu_def); };
  Kizu_rev->onClick = [this] { flagClick(&Row::R, *Kizu_rev); };
  Kizu_ctr->onClick = [this] { flagClick(&Row::F, *Kizu_ctr); };
}

void DefectTable::declareRows() {
  auto nextWord = [this] {
    ++table_.tableAddress;
    if (table_.tableAddress <= defect::kLastWord) table_.KizuEEPRead();
  };
  // Each row names a reply class and sub-command, what shows the reply, and what is sent next.
  // 0x9A 0x00 shows the setting and then reads the table from its first word. Each 0x9D reply
  // stores a word and asks for the next one until kLastWord is passed.
  replyRows_ = {
      {kDetector, 0x00, [this] { KizuSettingSet(); },
       [this] {
         table_.tableAddress = defect::kFirstWord;
         table_.KizuEEPRead();
       }},
      {kDspEepromRead, -1, [this] { KizuEEPSet(); }, nextWord},
      {kDetector, 0x06, [this] { KizuDetectSet(); }, [this] { Kizu_def->setChecked(true); }},
      {kDetector, 0x81, nullptr, [this] { KizuManu_ySet(); }},
  };
  // Measurements 1 to 5 each store their word and ask for the next, so a read started at 1 runs
  // through 6, which the 0x06 row shows. The 0x81 row answers an H write with the V write.
  for (uint8_t i = 1; i <= 5; ++i) {
    replyRows_.push_back({kDetector, i, [this, i] { AutoKizuSet(i); },
                     [this, i] { AutoKizuRead(static_cast<uint8_t>(i + 1)); }});
  }
}

// An error ends whatever ran; "Kizu Read" is usable again rather than left disabled for good.
void DefectTable::Trans_end_Kizu() {
  if (Link::isErrorReplyByte(link_.R(0))) KizuRead2->setEnabled(true);
  runReplyTable(link_, replyRows_);
}

// Entering the page also frees "Kizu Read" if a read of it never came back.
void DefectTable::KizuRead1() {
  // While Trans_chk refuses, the page read sends nothing and the button keeps its state.
  if (!link_.Trans_chk()) return;
  KizuRead2->setEnabled(true);
  link_.send(kDetector, 0x00, 0, 0, 0, 1);
}

void DefectTable::KizuSetClick() {
  // C2 is 1 only for ON (index 1); OFF or no selection (-1) sends 0.
  link_.send(kDetector, 0x80, static_cast<uint8_t>(KizuSet->itemIndex() == 1 ? 1 : 0), 0, 0, 2);
}

void DefectTable::KizuEEP_ReadClick() {
  if (!link_.Trans_chk()) return;
  // Restarts at the first word; each 0x9D reply then moves tableAddress on by one.
  table_.tableAddress = defect::kFirstWord;
  table_.KizuEEPRead();
}

void DefectTable::KizuRead2Click() {
  if (!link_.Trans_chk()) return;
  // Stays disabled until KizuDetectSet shows measurement 6 or an error reply frees it, so a second
  // chain cannot start over the first.
  KizuRead2->setEnabled(false);
  AutoKizuRead(1);
}

void DefectTable::AutoKizuRead(uint8_t measurement) { link_.send(kDetector, measurement, 0, 0, 0, 1); }

void DefectTable::KizuSettingSet() {
  // R(2) is the switch state: 0 selects OFF, 1 ON. The chosen slot goes back to A, whose two words
  // the table read returns first.
  KizuSet->setItemIndex(link_.R(2));
  KIZU_SEL->setItemIndex(0);
}

void DefectTable::KizuEEPSet() {
  // R(1) and R(2) give the word's address; R(3) and R(4) give its data. There are two words per
  // slot: an even offset from kFirstWord is H, an odd one is V with the flags. Offset 5, for
  // example, is slot index 2 (C), V.
  unsigned w = word(link_.R(1), link_.R(2));
  if (w < defect::kFirstWord || w > defect::kLastWord) return;
  uint16_t d = word(link_.R(3), link_.R(4));
  int index = static_cast<int>((w - defect::kFirstWord) / 2);
  Row& r = rows[static_cast<size_t>(index)];
  bool isSelected = index == KIZU_SEL->itemIndex();
  if ((w - defect::kFirstWord) % 2 == 0) {
    // H keeps 10 bits (0..0x3FF).
    r.H->setText(text::hex4(d & 0x3FF));
    if (isSelected) Kizu_x->setText(r.H->text());
    return;
  }
  // V keeps 9 bits; the flags are read from the high byte R(3).
  r.V->setText(text::hex4(d & 0x1FF));
  r.ON->setChecked(link_.R(3) & defect::kOn);
  r.F->setChecked(link_.R(3) & defect::kField);
  r.R->setChecked(link_.R(3) & defect::kReverse);
  // Only the chosen slot is copied into the editing controls.
  if (!isSelected) return;
  Kizu_y->setText(r.V->text());
  Kizu_def->setChecked(r.ON->checked());
  Kizu_ctr->setChecked(r.F->checked());
  Kizu_rev->setChecked(r.R->checked());
}

void DefectTable::AutoKizuSet(int measurement) {
  // Measurement n goes to m[n - 1]; its value is in R(2) and R(3), one byte earlier than an EEPROM
  // word's data.
  m[static_cast<size_t>(measurement - 1)] = word(link_.R(2), link_.R(3));
}

void DefectTable::KizuDetectSet() {
  AutoKizuSet(6);
  // X values keep 10 bits and Y 9, as in the table; the peaks m[2] and m[5] are shown whole. The
  // even X and Y become the chosen slot's position.
  const uint16_t shown[] = {static_cast<uint16_t>(m[0] & 0x3FF), static_cast<uint16_t>(m[1] & 0x1FF), m[2],
                            static_cast<uint16_t>(m[3] & 0x3FF), static_cast<uint16_t>(m[4] & 0x1FF), m[5]};
  for (size_t i = 0; i < kin.size(); ++i) kin[i]->setText(text::hex4(shown[i]));
  Kizu_x->setText(text::hex4(shown[0]));
  Kizu_y->setText(text::hex4(shown[1]));
  // The flags start clear; the 0x06 row's follow-up then ticks Defect On.
  Kizu_def->setChecked(false);
  Kizu_rev->setChecked(false);
  Kizu_ctr->setChecked(false);
  KizuRead2->setEnabled(true);
}

}  // namespace velnor
