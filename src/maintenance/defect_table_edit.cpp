// Editing the chosen slot on the "Kiz" page: loading it into the editing controls, the arrow
// moves, the flag boxes, the cursor, and the two writes that store the slot.
#include <optional>

#include "maintenance/defect_table.h"
#include "toolkit/control.h"
#include "toolkit/typed_entry.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kDetector = 0x9A;
constexpr long kMaxX = 1023, kMaxY = 511;

}  // namespace

DefectTable::Row* DefectTable::selected() {
  int i = KIZU_SEL->itemIndex();
  if (i < 0 || i >= defect::kSlots) return nullptr;
  return &rows[static_cast<size_t>(i)];
}

void DefectTable::Manu_Kizu_Write_H(uint16_t h) {
  link_.send(kDetector, 0x81, static_cast<uint8_t>(KIZU_SEL->itemIndex()), static_cast<uint8_t>(h >> 8),
             static_cast<uint8_t>(h & 0xFF), 4);
}

void DefectTable::Manu_Kizu_Write_V(uint16_t flagsAndV) {
  link_.send(kDetector, 0x82, static_cast<uint8_t>(KIZU_SEL->itemIndex()), static_cast<uint8_t>(flagsAndV >> 8),
             static_cast<uint8_t>(flagsAndV & 0xFF), 4);
}

void DefectTable::Cur_Write(uint8_t slot) { link_.send(kDetector, 0x83, slot, 0, 0, 2); }

// The H write starts a write of the whole slot (its reply sends the V write). A slot whose H or
// V text is not four hex digits is not written at all, so a half-typed entry never reaches the
// camera and a slot is never left with a new H and an old V.
void DefectTable::KizuManu_xSet() {
  Row* r = selected();
  if (!r) return;
  r->H->setText(Kizu_x->text());
  if (!link_.Trans_chk()) return;
  auto h = completedHexWord(*r->H);
  if (!h || !completedHexWord(*r->V)) return;
  Manu_Kizu_Write_H(static_cast<uint16_t>(*h & 0x3FF));
}

void DefectTable::KizuManu_ySet() {
  Row* r = selected();
  if (!r) return;
  r->V->setText(Kizu_y->text());
  if (!link_.Trans_chk()) return;
  auto v = completedHexWord(*r->V);
  if (!v || !completedHexWord(*r->H)) return;
  uint16_t flags = (r->ON->checked() ? defect::kOn : 0) | (r->F->checked() ? defect::kField : 0) |
                   (r->R->checked() ? defect::kReverse : 0);
  Manu_Kizu_Write_V(static_cast<uint16_t>(flags << 8 | (*v & 0x1FF)));
}

void DefectTable::flagClick(tk::CheckBox* Row::*box, tk::CheckBox& from) {
  Row* r = selected();
  if (!r) return;
  (r->*box)->setChecked(from.checked());
  KizuManu_xSet();
}

// A move stops at the picture's edges (0..1023 across, 0..511 down). When it changes the text,
// the change writes the slot and the write that follows finds the link busy; when it does not
// (already at the edge), the slot is written all the same.
void DefectTable::arrowClick(int dx, int dy) {
  long step = KIZU_STEP_UpDown->position();
  tk::Edit* e = dx != 0 ? Kizu_x : Kizu_y;
  long max = dx != 0 ? kMaxX : kMaxY;
  long pos = text::hexValue(e->text());
  if (dx + dy < 0) {
    pos = step < pos ? pos - step : 0;
  } else {
    pos = pos + step > max - 1 ? max : pos + step;
  }
  e->setText(text::hex4(static_cast<uint16_t>(pos)));
  KizuManu_xSet();
}

// Loading a slot into the editing controls must not write it: commands are refused while the
// controls change.
void DefectTable::KIZU_SELClick() {
  Row* r = selected();
  if (!r) return;
  link_.muted([&] {
    Kizu_x->setText(r->H->text());
    Kizu_y->setText(r->V->text());
    Kizu_def->setChecked(r->ON->checked());
    Kizu_ctr->setChecked(r->F->checked());
    Kizu_rev->setChecked(r->R->checked());
  });
  if (Kizu_cur->checked()) Cur_Write(static_cast<uint8_t>(KIZU_SEL->itemIndex() + 1));
}

void DefectTable::Kizu_curClick() {
  bool on = Kizu_cur->checked() && selected();
  Cur_Write(on ? static_cast<uint8_t>(KIZU_SEL->itemIndex() + 1) : 0);
}

}  // namespace velnor
