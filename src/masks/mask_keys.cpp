/*
 * Builds the "Operate" keys inside the privacy mask group and turns each press into a change of
 * one axis of the selected mask. One table of eight keys drives the buttons, their row layout and
 * the click handlers alike. A press reads the chosen mask, the step and "Reverse", moves the start
 * and end up-downs of that axis, then hands the whole axis to Masks, which sends it.
 */
#include "masks/mask_keys.h"

#include "toolkit/control.h"

namespace velnor {

// Start and end are multipliers of the step. Move keys shift both ends the same way; size keys
// push them apart or together: "wide" with step 3 moves H start by -3 and H end by +3. The order
// must match the click methods below and the split into rows of four.
const std::array<MaskKeys::Key, 8> MaskKeys::kKeys = {{
    {"mask_up", "up", Axis::V, -1, -1, true},
    {"mask_down", "down", Axis::V, +1, +1, true},
    {"mask_left", "left", Axis::H, -1, -1, true},
    {"mask_right", "right", Axis::H, +1, +1, true},
    {"mask_high", "high", Axis::V, -1, +1, false},
    {"mask_low", "low", Axis::V, +1, -1, false},
    {"mask_wide", "wide", Axis::H, -1, +1, false},
    {"mask_narrow", "narrow", Axis::H, +1, -1, false},
}};

MaskKeys::MaskKeys(ModuleContext& ctx, Masks& masks) : link_(ctx.link), masks_(masks) {
  mask_reverse = &masks.GroupBox72->add<tk::CheckBox>("mask_reverse", "Reverse");
  mask_reverse->layout.newRow = false;

  auto& op = masks.GroupBox72->add<tk::GroupBox>("GroupBox61", "Operate");
  mask_sel = &op.add<tk::RadioGroup>("mask_sel", "", std::vector<std::string>{"A", "B", "C", "D"}, 4, 0);
  mask_q = &op.add<tk::Edit>("mask_q", "1", 2);
  mask_q->layout.newRow = false;
  mask_q->layout.width = 32;
  // The step runs from 1 to 20.
  mask_q_UpDown = &op.add<tk::UpDown>("mask_q_UpDown", 1, 20, 1, mask_q);
  mask_q_UpDown->wrap = true;
  mask_q_UpDown->layout.newRow = false;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const Key& k = kKeys[i];
    auto& b = op.add<tk::Button>(k.name, k.caption);
    // Four move keys in one row ("Position"), four size keys in the next ("Size").
    b.layout.newRow = i % 4 == 0;
    if (i == 0) b.layout.label = "Position";
    if (i == 4) b.layout.label = "Size";
    // The handler holds a reference into the static table, which lives as long as the program.
    b.onClick = [this, &k] { press(k); };
  }
}

void MaskKeys::press(const Key& k) {
  // While this check fails, nothing changes, not even the up-downs.
  if (!link_.Trans_chk()) return;
  int m = mask_sel->itemIndex();
  // The selection index can fall outside 0..3, for example when nothing is chosen; such a press is
  // dropped.
  if (m < 0 || m >= Masks::kCount) return;
  int step = mask_q_UpDown->position();
  // Only move keys turn round, and only for a connected mask with "Reverse" ticked: "up" with step
  // 2 then adds 2 to both V ends.
  if (k.reversible && masks_.connected(m) && mask_reverse->checked()) step = -step;
  const Masks::Row& r = masks_.mask[static_cast<size_t>(m)];
  tk::UpDown* start = k.axis == Axis::H ? r.hs : r.vs;
  tk::UpDown* end = k.axis == Axis::H ? r.he : r.ve;
  // The up-downs keep each coordinate within 0..255; the command carries what they then hold.
  start->setPosition(start->position() + k.start * step);
  end->setPosition(end->position() + k.end * step);
  // Only the changed axis goes out, with the save choice that sendH and sendV apply.
  if (k.axis == Axis::H) {
    masks_.sendH(m);
  } else {
    masks_.sendV(m);
  }
}

void MaskKeys::mask_upClick() { press(kKeys[0]); }
void MaskKeys::mask_downClick() { press(kKeys[1]); }
void MaskKeys::mask_leftClick() { press(kKeys[2]); }
void MaskKeys::mask_rightClick() { press(kKeys[3]); }
void MaskKeys::mask_highClick() { press(kKeys[4]); }
void MaskKeys::mask_lowClick() { press(kKeys[5]); }
void MaskKeys::mask_wideClick() { press(kKeys[6]); }
void MaskKeys::mask_narrowClick() { press(kKeys[7]); }

}  // namespace velnor
