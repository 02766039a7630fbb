#include "lens_motion/test_cycles.h"

#include <string>
#include <vector>

namespace velnor {
namespace {

const std::vector<std::string> kIntervals = {"1s", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s"};

// "1s".."9s" give 1..9 seconds; "10s" and anything else 10 seconds.
int intervalMs(int itemIndex) { return itemIndex >= 0 && itemIndex <= 8 ? (itemIndex + 1) * 1000 : 10000; }

// The "Test" group of a page: the "Repeat" box and the interval choice (both pages use the same
// caption for the choice).
void declareTest(tk::TabPage& page, const char* group, const char* repeat, const char* time, tk::CheckBox*& box,
                 tk::RadioGroup*& choice) {
  auto& g = tk::groupOn(page, group, "Test");
  box = &g.add<tk::CheckBox>(repeat, "Repeat");
  choice = &g.add<tk::RadioGroup>(time, "Lens_Repeat_Time", kIntervals, 3, 4);
}

}  // namespace

TestCycles::TestCycles(ModuleContext& ctx)
    : link_(ctx.link), tabs_(ctx.form.get<tk::TabControl>("PageControl1")) {
  declareTest(*ctx.pages.LensSheet, "GroupBox59", "Lens_Repeat", "Lens_Repeat_Time", Lens_Repeat, Lens_Repeat_Time);
  declareTest(*ctx.pages.PosSheet, "GroupBox60", "Pos_Repeat", "Pos_Repeat_time", Pos_Repeat, Pos_Repeat_time);
  Lens_TestTimer1 = &ctx.form.get<tk::Timer>("Lens_TestTimer1");
  Pos_TestTimer1 = &ctx.form.get<tk::Timer>("Pos_TestTimer1");
  lens_ = {Lens_Repeat, Lens_TestTimer1, ctx.pages.LensSheet};
  pos_ = {Pos_Repeat, Pos_TestTimer1, ctx.pages.PosSheet};

  Lens_Repeat->onClick = [this] { Lens_RepeatClick(); };
  Lens_Repeat_Time->onClick = [this] { Lens_Repeat_TimeClick(); };
  Lens_TestTimer1->onTimer = [this] { Lens_TestTimer1Timer(); };
  Pos_Repeat->onClick = [this] { Pos_RepeatClick(); };
  Pos_Repeat_time->onClick = [this] { Pos_Repeat_timeClick(); };
  Pos_TestTimer1->onTimer = [this] { Pos_TestTimer1Timer(); };
}

void TestCycles::Lens_RepeatClick() {
  if (Lens_Repeat->checked())
    Lens_TestTimer1->start();
  else
    Lens_TestTimer1->stop();
}

void TestCycles::Pos_RepeatClick() {
  if (Pos_Repeat->checked())
    Pos_TestTimer1->start();
  else
    Pos_TestTimer1->stop();
}

// A new interval leaves a running test running and a stopped one stopped.
void TestCycles::Lens_Repeat_TimeClick() { Lens_TestTimer1->setInterval(intervalMs(Lens_Repeat_Time->itemIndex())); }
void TestCycles::Pos_Repeat_timeClick() { Pos_TestTimer1->setInterval(intervalMs(Pos_Repeat_time->itemIndex())); }

bool TestCycles::tick(const Test& t) {
  if (tabs_.activePage() != t.page) {
    t.timer->stop();
    t.repeat->setChecked(false);
    return false;
  }
  // The phase turns even when the link is busy, so a skipped tick skips one direction.
  testPhase = !testPhase;
  return true;
}

void TestCycles::Lens_TestTimer1Timer() {
  if (!tick(lens_)) return;
  link_.send(0x83, testPhase ? 0x81 : 0x80, 0, 0, 0, 1);  // tele, then wide
}

void TestCycles::Pos_TestTimer1Timer() {
  if (!tick(pos_)) return;
  link_.send(0x84, 0x82, testPhase ? 0x01 : 0x02, 0, 0, 2);  // position 1, then 2
}

}  // namespace velnor
