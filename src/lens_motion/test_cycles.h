// The repeat tests of "Len" and "Pos": while their "Repeat" box is ticked, a timer alternates
// the zoom between tele and wide, or the lens between positions 1 and 2. Both tests share one
// phase flag. A tick that finds its page no longer shown ends the test.
#pragma once

#include "link/module.h"
#include "toolkit/control.h"

namespace velnor {

class TestCycles : public Module {
 public:
  explicit TestCycles(ModuleContext& ctx);

  void Lens_RepeatClick();
  void Lens_Repeat_TimeClick();
  void Lens_TestTimer1Timer();
  void Pos_RepeatClick();
  void Pos_Repeat_timeClick();
  void Pos_TestTimer1Timer();

  // Shared by both tests; each tick flips it and picks its command from the new value.
  bool testPhase = false;

  tk::CheckBox* Lens_Repeat;
  tk::RadioGroup* Lens_Repeat_Time;
  tk::Timer* Lens_TestTimer1;
  tk::CheckBox* Pos_Repeat;
  tk::RadioGroup* Pos_Repeat_time;
  tk::Timer* Pos_TestTimer1;

 private:
  struct Test {
    tk::CheckBox* repeat;
    tk::Timer* timer;
    tk::TabPage* page;
  };
  // The common start of a tick: false when the test has ended because its page was left,
  // otherwise the phase flag has been flipped.
  bool tick(const Test& t);

  Link& link_;
  tk::TabControl& tabs_;
  Test lens_, pos_;
};

}  // namespace velnor
