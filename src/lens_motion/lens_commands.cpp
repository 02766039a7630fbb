// The lens commands: one handler per design name; a control and its twin on another page share
// a handler. Every handler that sends asks the link first and drops the gesture while busy.
#include <algorithm>
#include <cctype>

#include "lens_motion/lens.h"
#include "toolkit/value_text.h"

namespace velnor {

namespace lens_text {

std::string positionText(uint16_t v) { return text::sdec4(v); }

int positionOf(const std::string& t) {
  bool digits = t.size() >= 5 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) {
    long v = 0;
    for (char c : t) v = std::min(v * 10 + (c - '0'), 32767L);
    return static_cast<int>(v);
  }
  return static_cast<int16_t>(text::sdec4Value(t) & 0xFFFF);
}

}  // namespace lens_text

namespace {
uint8_t flag(const tk::CheckBox* c) { return c->checked() ? 1 : 0; }
uint8_t index(const tk::RadioGroup* g) { return static_cast<uint8_t>(g->itemIndex() & 0xFF); }
uint8_t position(const tk::TrackBar* b) { return static_cast<uint8_t>(b->position() & 0xFF); }
}  // namespace

void Lens::sendLens(uint8_t c1, uint8_t c2, uint8_t c3, int n) { link_.send(0x83, c1, c2, c3, 0, n); }

void Lens::WideSWClick() { sendLens(0x80); }
void Lens::TeleSWClick() { sendLens(0x81); }
void Lens::StopSWClick() { sendLens(0x82); }
void Lens::NearSWClick() { sendLens(0x83); }
void Lens::FarSWClick() { sendLens(0x84); }
void Lens::FStopSWClick() { sendLens(0x85); }
void Lens::AFocusClick() { sendLens(0x86, flag(AFocus), 0, 2); }
void Lens::AutoFocusClick() { sendLens(0x86, flag(AutoFocus), 0, 2); }
void Lens::AFATClick() { sendLens(0x87, flag(AFAT), 0, 2); }
void Lens::ZOOMTRClick() { sendLens(0x87, index(ZOOMTR), 0, 2); }
void Lens::AFSleepClick() { sendLens(0x88, index(AFSleep), 0, 2); }
void Lens::AFSleepEClick() { sendLens(0x88, index(AFSleepE), 0, 2); }
void Lens::OPAFClick() { sendLens(0x89); }
void Lens::OnePushAFClick() { sendLens(0x89); }
void Lens::opt_afClick() { sendLens(0x89); }
void Lens::DZoomNewClick() { sendLens(0x8A, index(DZoomNew), 0, 2); }
void Lens::DigitalZoomClick() { sendLens(0x8A, index(DigitalZoom), 0, 2); }
void Lens::ZoomStepChange() { directEntry(*ZoomStep, lastZoom, 0x8B); }
void Lens::ZoomDirChange() { directEntry(*ZoomDir, lastZoom, 0x8B); }
// The RM page's fixed zoom points: 0, 464, 872 and 1115.
void Lens::opt_wideClick() { sendLens(0x8B, 0x00, 0x00, 3); }
void Lens::opt_x6Click() { sendLens(0x8B, 0x01, 0xD0, 3); }
void Lens::opt_x11Click() { sendLens(0x8B, 0x03, 0x68, 3); }
void Lens::opt_teleClick() { sendLens(0x8B, 0x04, 0x5B, 3); }
void Lens::FocusStepChange() { directEntry(*FocusStep, lastFocus, 0x8C); }
void Lens::FocusDirChange() { directEntry(*FocusDir, lastFocus, 0x8C); }
void Lens::ZoomStepBarChange() { sendLens(0x8D, position(ZoomStepBar), 0x0A, 3); }

void Lens::FZoomBarChange() {
  if (!link_.Trans_chk()) return;
  // The reply must reach the Fac page's own handler, not an upload's.
  session_.facUpload = 0;
  sendLens(0x8D, position(FZoomBar), 0x0A, 3);
}

void Lens::FocusStepBarChange() { sendLens(0x8E, position(FocusStepBar), 0x0A, 3); }
void Lens::ZoomMagClick() { sendLens(0x8F, index(ZoomMag), 0, 2); }
void Lens::PZO1Click() { sendLens(0x90, 0x00, 0x01, 3); }
void Lens::MZO1Click() { sendLens(0x91, 0x00, 0x01, 3); }
void Lens::PFO1Click() { sendLens(0x92, 0x00, 0x01, 3); }
void Lens::MFO1Click() { sendLens(0x93, 0x00, 0x01, 3); }
void Lens::ZoSpdClick() { sendLens(0x94, index(ZoSpd), 0, 2); }
void Lens::ZoomSpeedBarChange() { sendLens(0x94, position(ZoomSpeedBar), 0, 2); }
void Lens::FoSpdClick() { sendLens(0x95, index(FoSpd), 0, 2); }
void Lens::FocusSpeedBarChange() { sendLens(0x95, position(FocusSpeedBar), 0, 2); }
void Lens::Scale2Click() { sendLens(0x96, flag(Scale2), 0, 2); }
void Lens::TrackClick() { sendLens(0xB0, trackingMode(), 0, 2); }
void Lens::TrackAutoModeClick() { sendLens(0xB0, trackingMode(), 0, 2); }
void Lens::AFTRCClick() { sendLens(0xB2, index(AFTRC), 0, 2); }
void Lens::EAFTRCClick() { sendLens(0xB2, index(EAFTRC), 0, 2); }

uint8_t Lens::trackingMode() const {
  if (Track->itemIndex() == 1) return 2;
  return TrackAutoMode->itemIndex() == 0 ? 0 : 1;
}

// A typed position goes out once, when its fourth character completes it (or Enter pads a
// shorter one to four), and only when it differs from the last one sent on that axis. A
// position with a character that is not a digit is marked on the edit and never sent: read as
// 0 it would drive the lens to the wide end.
void Lens::directEntry(const tk::Edit& edit, int& lastSent, uint8_t c1) {
  if (!link_.Trans_chk()) return;
  if (static_cast<int>(edit.text().size()) != edit.maxLength() || edit.invalid()) return;
  // "-000" reads as 0x10000, the same position as 0.
  int v = text::sdec4Value(edit.text()) & 0xFFFF;
  if (v == lastSent) return;
  lastSent = v;
  sendLens(c1, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF), 3);
}

// Steps inside what a direct edit can send: four characters hold -999..9999, so a value shown
// in five digits is brought back into range rather than stepped where it cannot be sent.
void Lens::stepPosition(tk::Edit& edit, int dir, int lo, int hi) {
  int v = lens_text::positionOf(edit.text());
  if (dir > 0 && v < hi) v = std::max(v + 1, lo);
  if (dir < 0 && v > lo) v = std::min(v - 1, hi);
  edit.setText(lens_text::positionText(static_cast<uint16_t>(v)));
}

void Lens::ZoomSpinButtonUpClick() { stepPosition(*ZoomDir, +1, 0, 9999); }
void Lens::ZoomSpinButtonDownClick() { stepPosition(*ZoomDir, -1, 0, 9999); }

void Lens::FocusSpinButtonUpClick() {
  int max = lens_text::positionOf(FocusStepMax->text());
  int min = std::max(lens_text::positionOf(FocusStepMin->text()), -999);
  stepPosition(*FocusDir, +1, min, std::min(max, 9999));
}

void Lens::FocusSpinButtonDownClick() {
  int min = lens_text::positionOf(FocusStepMin->text());
  int max = std::min(lens_text::positionOf(FocusStepMax->text()), 9999);
  stepPosition(*FocusDir, -1, std::max(min, -999), max);
}

void Lens::TrackBar1Change() {
  TrackUpDown->setPosition(TrackBar1->position());
  TrackEd->setText(text::sdec4(static_cast<uint16_t>(TrackUpDown->position())));
  // Switching on a running timer leaves its tick where it is, so a drag sends at most once per
  // tick.
  if (link_.Trans_chk() && !TrackTimer->running()) TrackTimer->start();
}

void Lens::TrackUpDownClick() {
  TrackBar1->setPosition(TrackUpDown->position());
  TrackEd->setText(text::sdec4(static_cast<uint16_t>(TrackUpDown->position())));
}

void Lens::TrackTimerTimer() {
  if (!link_.Trans_chk()) return;  // try again at the next tick
  TrackTimer->stop();
  sendLens(0xB1, static_cast<uint8_t>(TrackUpDown->position() & 0xFF), 0x01, 3);
}

void Lens::GetZoomCurrentClick() { ZoomRead(); }

void Lens::CurrentCheckClick() {
  if (CurrentCheck->checked()) {
    LensTimer1->start();
  } else {
    LensTimer1->stop();
  }
}

void Lens::LensTimer1Timer() {
  if (link_.Trans_chk()) {
    ZoomRead();
  } else {
    LensTimer1->stop();  // for good, until the box is clicked again
  }
}

}  // namespace velnor
