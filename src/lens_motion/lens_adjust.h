// The factory adjustments of the lens on the "Tool" page. "LENS ADJUST" runs the camera's lens
// adjustment: auto focus off, step 1, a two-second pause, steps 2 and 3, each sent when the
// answer to the one before arrives (the "Tool" page's reply handler calls the steps). "IRIS
// ADJUST" switches the camera's iris adjustment on and off and sets the iris bias, a byte shown
// in hex whose spin button counts the wrong way round on purpose: down raises it.
#pragma once

#include "link/module.h"

namespace tk {
class Button;
class Edit;
class SpinButton;
class Timer;
}  // namespace tk

namespace velnor {

class LensAdjust : public Module {
 public:
  explicit LensAdjust(ModuleContext& ctx);

  void LAGo2Click();        // 0x83 0x86 0x00: auto focus off, the start of the run (sub-mode 1)
  void LensADJ1();          // 0x83 0xA1
  void LensADJ2();          // 0x83 0xA2
  void LensADJ3();          // 0x83 0xA3
  void LensADJTimerTimer();
  void startPause();        // the answer to step 1: step 2 follows two seconds later

  void IAsetClick();        // 0x81 0xC0 0x00: enter the iris adjustment
  void IAexitClick();       // 0x81 0xC0 0x01: leave it
  void IAdataChange();      // 0x83 0xA4, C2 = the bias
  void IASpinButtonUpClick();
  void IASpinButtonDownClick();

  tk::Button *LAGo2, *IAset, *IAexit;
  tk::Edit* IAdata;
  tk::SpinButton* IASpinButton;
  tk::Timer* LensADJTimer;

 private:
  void stepBias(int dir);

  Link& link_;
  Session& session_;
};

}  // namespace velnor
