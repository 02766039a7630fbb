// The twenty pages of the main window, in tab order.
#pragma once

#include <array>

namespace tk {
class TabControl;
class TabPage;
}  // namespace tk

namespace velnor {

struct PageDecl {
  const char* name;
  const char* caption;
};

inline constexpr std::array<PageDecl, 20> kPages = {{
    {"TitleSheet", "EASY"}, {"AGCSheet", "EASY2"}, {"ALCSheet", "ALC"},   {"BLCSheet", "BLC"},
    {"ColorSheet", "Col"},  {"APCSheet", "Fac"},   {"LensSheet", "Len"},  {"MotionSheet", "Mot"},
    {"PosSheet", "Pos"},    {"OtherSheet", "Oth"}, {"KizuSheet", "Kiz"},  {"DSPSheet", "DSP"},
    {"EEPSheet", "EEP"},    {"ToolSheet", "Tool"}, {"IRSheet", "RM"},     {"MASKSheet", "MASK"},
    {"RAMSheet", "RAM"},    {"MotPara", "MDP"},    {"AFT", "AFT"},        {"Wadj", "Wadj"},
}};

// Typed access to the pages, for the modules that declare controls on them.
struct Pages {
  tk::TabPage *TitleSheet, *AGCSheet, *ALCSheet, *BLCSheet, *ColorSheet, *APCSheet, *LensSheet, *MotionSheet,
      *PosSheet, *OtherSheet, *KizuSheet, *DSPSheet, *EEPSheet, *ToolSheet, *IRSheet, *MASKSheet, *RAMSheet,
      *MotPara, *AFT, *Wadj;
};

// Adds the twenty pages to the tab control and returns them.
Pages declarePages(tk::TabControl& tabs);
// The page "Wadj": its fields have no events and show nothing from the camera.
void declareWadjPage(tk::TabPage& wadj);

}  // namespace velnor
