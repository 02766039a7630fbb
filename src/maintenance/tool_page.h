// The "Tool" page's own reply handler and its read chain. Entering the page reads the iris
// bias, the white clip, the burst levels, the six day/night words and the 30 words of the defect
// table (39 reads, each sent by the answer to the one before); the same handler serves the
// page's single writes and drives the lens adjust run. The page's other sequences (defect
// search, table read, upload) have reply handlers of their own, chosen by the sub-mode.
#pragma once

#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace velnor {

class DayNight;
class DefectAuto;
class LensAdjust;
class WhiteClip;

class ToolPage : public Module {
 public:
  explicit ToolPage(ModuleContext& ctx);

  void ToolRead();               // 0x83 0x06, the page read
  void ToolDSPRead(int which);   // 0x94 0x34 (0) or 0x94 0x38 (1)
  void ToolSet();                // the iris bias into IAdata (in sub-mode 0 only)
  void Trans_end_Tool();

 private:
  void tableReadFrom(uint16_t address);
  void nextTableRead();

  Link& link_;
  Session& session_;
  DayNight& dayNight_;
  LensAdjust& lensAdjust_;
  WhiteClip& whiteClip_;
  DefectAuto& defects_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
