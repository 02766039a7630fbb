/*
 * Checks the mask key buttons against the mask rows of the masks module. A key shifts or resizes
 * one axis of the mask chosen in mask_sel by the step in mask_q_UpDown, clamps each end to 0..255,
 * and sends one 0x88 frame with the mask number and the new start and end. Each table case builds
 * a fresh Rig, presets the axis and the connect, reverse and save ticks, clears the traffic with
 * forget, then presses the key. It compares both the single frame and the final UpDown positions.
 * A second test shows every key in kKeys doing nothing while the link reports busy.
 */
#include <gtest/gtest.h>

#include <string>

#include "masks/mask_keys.h"
#include "masks/masks.h"
#include "support/rig.h"

using testing_rig::frame;
using testing_rig::Rig;

namespace {

// One key press: which key, which mask (0..3, an index into masks.mask) and the step size. It also
// says which of the row's connect tick, the reverse tick and pm_saveE are clicked before the
// press.
struct KeyCase {
  const char* key;
  int mask, step;
  bool connected, reverse, save;
  int start, end;          // of the key's axis before the press
  int newStart, newEnd;    // after it, and in the command
};

// Splits the keys by axis: these four act on the row's vs/ve pair and send sub-command 0x86 or
// 0x87, and every other key acts on hs/he and sends 0x84 or 0x85.
bool vertical(const std::string& key) {
  return key == "mask_up" || key == "mask_down" || key == "mask_high" || key == "mask_low";
}

}  // namespace

TEST(MaskKeys, MoveAndResizeTheSelectedMaskWithinTheCoordinateRange) {
  // Rows traced: mask_down with step 20 from 100..250 gives 120 and 270, and 270 is clamped to
  // 255. mask_wide with step 10 from 3..250 gives -7 and 260, clamped to 0 and 255. mask_high
  // grows both ends while mask_low shrinks them. Left and right swap direction only when connect
  // and reverse are both ticked: mask_right with step 3 from 10..20 goes to 7..17 with both, and
  // to 13..23 with either alone.
  const KeyCase cases[] = {
      {"mask_up", 1, 5, false, false, false, 20, 40, 15, 35},
      {"mask_up", 1, 5, false, false, true, 20, 40, 15, 35},
      {"mask_up", 0, 5, false, false, false, 2, 40, 0, 35},        // start stops at 0
      {"mask_down", 3, 20, false, false, false, 100, 250, 120, 255},  // end stops at 255
      {"mask_left", 2, 3, true, true, false, 10, 20, 13, 23},      // connected and reversed
      {"mask_right", 2, 3, true, true, false, 10, 20, 7, 17},
      {"mask_right", 2, 3, true, false, false, 10, 20, 13, 23},    // connected only
      {"mask_right", 2, 3, false, true, false, 10, 20, 13, 23},    // reversed only
      {"mask_high", 0, 2, true, true, false, 10, 20, 8, 22},       // sizes never reverse
      {"mask_low", 0, 2, false, false, false, 10, 20, 12, 18},
      {"mask_wide", 1, 10, false, false, false, 3, 250, 0, 255},
      {"mask_narrow", 1, 4, false, false, true, 10, 20, 14, 16},
      {"mask_left", 0, 1, false, false, false, 0, 0, 0, 0},        // already at 0: the pair still goes
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " mask " + std::to_string(c.mask) + " start " + std::to_string(c.start));
    // A new Rig per case, so the ticks clicked for one row do not carry into the next.
    Rig rig;
    rig.connect();
    auto& masks = *rig.mw->modules.find<velnor::Masks>();
    auto& keys = *rig.mw->modules.find<velnor::MaskKeys>();
    const auto& row = masks.mask[static_cast<size_t>(c.mask)];
    bool v = vertical(c.key);
    tk::UpDown* start = v ? row.vs : row.hs;
    tk::UpDown* end = v ? row.ve : row.he;
    start->setPosition(c.start);
    end->setPosition(c.end);
    if (c.connected) row.conn->userClick();
    // Lets the frames sent by the setup clicks go out before the later clicks and the forget.
    rig.settle();
    if (c.reverse) keys.mask_reverse->userClick();
    if (c.save) masks.pm_saveE->userClick();
    keys.mask_sel->userSelect(c.mask);
    keys.mask_q_UpDown->setPosition(c.step);
    // Drops all setup traffic, so take() afterwards holds only what the key press sent.
    rig.forget();

    rig.get<tk::Button>(c.key).userClick();
    rig.settle();
    // The low bit set means not stored. For example, a vertical key with save ticked sends 0x86,
    // and a horizontal key without it sends 0x85.
    uint8_t sub = static_cast<uint8_t>((v ? 0x86 : 0x84) | (c.save ? 0 : 1));
    EXPECT_EQ(rig.take(), (std::vector<camsim::Frame>{frame(0x88, sub, static_cast<uint8_t>(c.mask),
                                                             static_cast<uint8_t>(c.newStart),
                                                             static_cast<uint8_t>(c.newEnd))}));
    // The controls must show the same pair that was sent, clamped values included.
    EXPECT_EQ(start->position(), c.newStart);
    EXPECT_EQ(end->position(), c.newEnd);
  }
}

TEST(MaskKeys, AKeyPressedWhileBusyChangesNothing) {
  Rig rig;
  rig.connect();
  auto& masks = *rig.mw->modules.find<velnor::Masks>();
  masks.mask[0].vs->setPosition(50);
  masks.mask[0].ve->setPosition(60);
  rig.forget();
  // Marked busy after forget, so any frame seen afterwards could only come from the presses.
  rig.mw->link->setBusyFlag(1);
  for (const auto& k : velnor::MaskKeys::kKeys) rig.get<tk::Button>(k.name).userClick();
  EXPECT_TRUE(rig.take().empty());
  EXPECT_EQ(masks.mask[0].vs->position(), 50);
  EXPECT_EQ(masks.mask[0].ve->position(), 60);
  // hs was never set in this rig, so 0 is its fresh position; the check shows the horizontal keys
  // left it alone too.
  EXPECT_EQ(masks.mask[0].hs->position(), 0);
}
