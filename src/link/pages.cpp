/*
 * Builds the main window's tabs and the controls of the "Wadj" page. declarePages adds the pages
 * in kPages order and returns a Pages whose fields are filled by position, so kPages and the
 * fields of Pages must keep the same order. declareWadjPage fills one group with two halves built
 * from a table.
 */
#include "link/pages.h"

#include "toolkit/control.h"

namespace velnor {

Pages declarePages(tk::TabControl& tabs) {
  // Sized for kPages' twenty entries; p[i] becomes the i-th field of Pages in the aggregate below.
  tk::TabPage* p[20];
  for (size_t i = 0; i < kPages.size(); ++i) p[i] = &tabs.addPage(kPages[i].name, kPages[i].caption);
  return Pages{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
               p[10], p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19]};
}

void declareWadjPage(tk::TabPage& wadj) {
  // The white balance adjustment page: fields without events, shown as designed.
  auto& g = wadj.add<tk::GroupBox>("GroupBox65", "White Balance Adjust");
  struct Side {
    const char* group;
    const char* caption;
    const char* red;
    const char* blue;
    const char* autoButton;
    const char* redSpin;
    const char* blueSpin;
  };
  // Indoor and outdoor differ only in names and caption, so one loop builds both.
  const Side sides[] = {
      {"WadjInGroup", "IN DOOR  ADJUST", "Wadj_In_Red", "Wadj_In_Blue", "Wadj_In_Auto", "Wadj_In_RedSB", "Wadj_In_BlueSB"},
      {"WadjOutGroup", "OUT DOOR  ADJUST", "Wadj_Out_Red", "Wadj_Out_Blue", "Wadj_Out_Auto", "Wadj_Out_RedSB",
       "Wadj_Out_BlueSB"},
  };
  for (const Side& side : sides) {
    auto& sg = g.add<tk::GroupBox>(side.group, side.caption);
    auto& red = sg.add<tk::Edit>(side.red);
    red.layout.label = "RED";
    red.layout.width = 60;
    // Each spin button is added with newRow off, right after the edit it belongs to.
    sg.add<tk::SpinButton>(side.redSpin).layout.newRow = false;
    auto& blue = sg.add<tk::Edit>(side.blue);
    blue.layout.label = "BLUE";
    blue.layout.width = 60;
    sg.add<tk::SpinButton>(side.blueSpin).layout.newRow = false;
    sg.add<tk::Button>(side.autoButton, "AUTO");
  }
}

}  // namespace velnor
