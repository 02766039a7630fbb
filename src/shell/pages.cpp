/*
 * Adds one tab page per kPages entry and returns them as twenty pointers. kPages must hold exactly
 * twenty entries, since the return reads all twenty slots.
 */
#include "shell/pages.h"

#include "shell/toolkit/control.h"

namespace velnor {

Pages declarePages(tk::TabControl& tabs) {
  tk::TabPage* p[20];
  for (size_t i = 0; i < kPages.size(); ++i) p[i] = &tabs.addPage(kPages[i].name, kPages[i].caption);
  return Pages{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
               p[10], p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19]};
}

}  // namespace velnor
