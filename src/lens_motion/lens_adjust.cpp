#include "lens_motion/lens_adjust.h"

#include "toolkit/control.h"
#include "toolkit/typed_entry.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kLens = 0x83;
constexpr uint8_t kExposure = 0x81;
constexpr uint8_t kIrisAdjust = 0xC0;
constexpr uint8_t kIrisBias = 0xA4;

// The sub-modes that route the answers to the "Tool" page's own reply handler.
constexpr int8_t kSingleWrite = 0, kLensAdjustRun = 1;

}  // namespace

LensAdjust::LensAdjust(ModuleContext& ctx) : link_(ctx.link), session_(ctx.session) {
  auto& lens = tk::groupOn(*ctx.pages.ToolSheet, "GroupBox28", "LENS ADJUST");
  LAGo2 = &lens.add<tk::Button>("LAGo2", "GO");

  auto& iris = tk::groupOn(*ctx.pages.ToolSheet, "GroupBox7", "IRIS ADJUST");
  IAset = &iris.add<tk::Button>("IAset", "SET");
  IAexit = &iris.add<tk::Button>("IAexit", "EXIT");
  IAexit->layout.newRow = false;
  IAdata = &iris.add<tk::Edit>("IAdata", "0", 2);
  IAdata->layout.label = "BIAS";
  IAdata->layout.width = 32;
  hexEntry(*IAdata);
  IASpinButton = &iris.add<tk::SpinButton>("IASpinButton");
  IASpinButton->layout.newRow = false;

  LensADJTimer = &ctx.form.get<tk::Timer>("LensADJTimer");

  LAGo2->onClick = [this] { LAGo2Click(); };
  IAset->onClick = [this] { IAsetClick(); };
  IAexit->onClick = [this] { IAexitClick(); };
  IAdata->onChange = [this] { IAdataChange(); };
  IASpinButton->onUpClick = [this] { IASpinButtonUpClick(); };
  IASpinButton->onDownClick = [this] { IASpinButtonDownClick(); };
  LensADJTimer->onTimer = [this] { LensADJTimerTimer(); };
}

void LensAdjust::LAGo2Click() {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = kLensAdjustRun;
  link_.send(kLens, 0x86, 0x00, 0, 0, 2);
}

void LensAdjust::LensADJ1() { link_.send(kLens, 0xA1, 0, 0, 0, 1); }
void LensAdjust::LensADJ2() { link_.send(kLens, 0xA2, 0, 0, 0, 1); }
void LensAdjust::LensADJ3() { link_.send(kLens, 0xA3, 0, 0, 0, 1); }

void LensAdjust::startPause() { LensADJTimer->start(); }

// A pause that ends while something else is outstanding ends the run.
void LensAdjust::LensADJTimerTimer() {
  LensADJTimer->stop();
  LensADJ2();
}

void LensAdjust::IAsetClick() {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = kSingleWrite;
  link_.send(kExposure, kIrisAdjust, 0x00, 0, 0, 2);
}

void LensAdjust::IAexitClick() {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = kSingleWrite;
  link_.send(kExposure, kIrisAdjust, 0x01, 0, 0, 2);
}

// The bias goes out when its second digit is typed, and only as two hex digits.
void LensAdjust::IAdataChange() {
  if (!link_.Trans_chk()) return;
  auto value = completedHexWord(*IAdata);
  if (!value) return;
  session_.toolSubMode = kSingleWrite;
  link_.send(kLens, kIrisBias, static_cast<uint8_t>(*value & 0xFF), 0, 0, 2);
}

// The down arrow raises the bias and the up arrow lowers it; both stop at the ends of a byte.
// A text that is not hex counts as FF.
void LensAdjust::stepBias(int dir) {
  int v = text::hexByteValue(IAdata->text());
  if (v < 0) v = 0xFF;
  if (dir > 0 && v < 0xFF) ++v;
  if (dir < 0 && v > 0x00) --v;
  IAdata->setText(text::hex2(static_cast<uint8_t>(v)));
}

void LensAdjust::IASpinButtonDownClick() { stepBias(+1); }
void LensAdjust::IASpinButtonUpClick() { stepBias(-1); }

}  // namespace velnor
