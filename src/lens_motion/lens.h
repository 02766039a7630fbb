// Zoom lens and focus (command class 0x83): continuous moves, direct positions, single steps,
// speeds, auto focus and its options, the digital zoom limit and the focus tracking curve.
// This module owns the "Len" page with its read chain and reply handler, and the lens
// controls of "EASY" ("Lens Control"), "RM" ("Lens"), "Fac" ("Zoom") and "EASY2" ("AF MODE").
// The home page, EASY2 and Fac chains and the repeat tests call the reads, decoders and
// commands below by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"
#include "toolkit/control.h"

namespace velnor {

class Dptz;

namespace lens_text {
// How a zoom or focus position is shown everywhere: the signed four-character text, and the
// five digits for 10000..32767, which four characters cannot hold.
std::string positionText(uint16_t v);
// The value a spin button steps from: what the text shows, read as a signed 16-bit number
// (five-digit texts in full, other texts by the signed four-character parse).
int positionOf(const std::string& text);
}  // namespace lens_text

class Lens : public Module {
 public:
  explicit Lens(ModuleContext& ctx);

  // Commands. A button and its twin on another page share one handler.
  void WideSWClick();
  void TeleSWClick();
  void StopSWClick();
  void NearSWClick();
  void FarSWClick();
  void FStopSWClick();
  void AFocusClick();
  void AutoFocusClick();
  void AFATClick();
  void ZOOMTRClick();
  void AFSleepClick();
  void AFSleepEClick();
  void OPAFClick();
  void OnePushAFClick();
  void opt_afClick();
  void DZoomNewClick();
  void DigitalZoomClick();
  void ZoomStepChange();
  void ZoomDirChange();
  void opt_wideClick();
  void opt_x6Click();
  void opt_x11Click();
  void opt_teleClick();
  void FocusStepChange();
  void FocusDirChange();
  void ZoomStepBarChange();
  void FZoomBarChange();
  void FocusStepBarChange();
  void ZoomMagClick();
  void PZO1Click();
  void MZO1Click();
  void PFO1Click();
  void MFO1Click();
  void ZoSpdClick();
  void ZoomSpeedBarChange();
  void FoSpdClick();
  void FocusSpeedBarChange();
  void Scale2Click();
  void TrackClick();
  void TrackAutoModeClick();
  void TrackTimerTimer();
  void AFTRCClick();
  void EAFTRCClick();

  // EASY page spin buttons: they rewrite the direct edit, whose change event sends.
  void ZoomSpinButtonUpClick();
  void ZoomSpinButtonDownClick();
  void FocusSpinButtonUpClick();
  void FocusSpinButtonDownClick();

  // Fixed tracking value and current-position polling.
  void TrackBar1Change();
  void TrackUpDownClick();
  void GetZoomCurrentClick();
  void CurrentCheckClick();
  void LensTimer1Timer();

  // The tracking mode byte both tracking radio groups send: 2 fixed, 0 or 1 an automatic curve.
  uint8_t trackingMode() const;

  // Reads (n = 1; nothing while busy).
  void ZoomRead();
  void FocusRead();
  void AutoFocusRead();
  void DZoomRead();
  void LensSpeedRead();
  void LensHirituRead();
  void FocusMinRead();
  void FocusMaxRead();
  void LensTrackRead();

  // Decoders: called by reply handlers while the link is busy, so the events they raise send
  // nothing back.
  void ZoomSet();
  void FocusSet();
  void AutoFocusSet();
  void DZoomSet();
  void LensSpeedSet();
  void LensHirituSet();
  void FocusMinSet();
  void FocusMaxSet();
  void LensTrackSet();

  // The "Len" page's reply handler.
  void Trans_end_Lens();

  // Last zoom and focus positions sent by direct entry; only the direct-entry handlers touch
  // them. The Len page's step edit and the EASY page's direct edit share one per axis.
  int lastZoom = 0;
  int lastFocus = 0;

  // "Len", group "Zoom".
  tk::Button *TeleSW, *WideSW, *StopSW;
  tk::TrackBar* ZoomBar;
  tk::Edit* ZoomStep;
  tk::Button *PZO1, *MZO1;
  tk::RadioGroup *ZoSpd, *DZoomNew;
  tk::CheckBox *Scale2, *ODren;
  // "Len", group "Focus".
  tk::CheckBox* AFocus;
  tk::Button *NearSW, *FarSW, *FStopSW;
  tk::Edit* FocusStep;
  tk::TrackBar* FocusBar;
  tk::Button *OPAF, *PFO1, *MFO1;
  tk::RadioGroup* FoSpd;
  tk::CheckBox* AFAT;
  tk::RadioGroup *AFSleep, *AFTRC;
  // "Len", group "Tracking".
  tk::Label *Label94, *Label95, *Label96;
  tk::TrackBar* TrackBar1;
  tk::RadioGroup* Track;
  tk::UpDown* TrackUpDown;
  tk::Edit* TrackEd;
  tk::RadioGroup* TrackAutoMode;
  // "EASY", group "Lens Control".
  tk::Button *WideZoom, *TeleZoom, *StopZoom, *FarFocus, *NearFocus, *StopFocus;
  tk::Edit *CurrentZoom, *CurrentFocus, *ZoomDir, *FocusDir, *FocusStepMin, *FocusStepMax;
  tk::SpinButton *ZoomSpinButton, *FocusSpinButton;
  tk::TrackBar *ZoomStepBar, *FocusStepBar, *ZoomSpeedBar, *FocusSpeedBar;
  tk::CheckBox* AutoFocus;
  tk::Button *OnePushAF, *GetZoomCurrent;
  tk::CheckBox* CurrentCheck;
  tk::RadioGroup *DigitalZoom, *ZOOMTR, *ZoomMag, *AFSleepE;
  // "RM", group "Lens".
  tk::Button *opt_wide, *opt_x6, *opt_x11, *opt_tele, *opt_af;
  // "Fac", group "Zoom"; "EASY2" (hidden).
  tk::TrackBar* FZoomBar;
  tk::RadioGroup* EAFTRC;
  tk::Timer *TrackTimer, *LensTimer1;

 private:
  void declareLenPage();
  void declareEasyGroup();
  void declareOtherPages();
  void bindEvents();
  void buildReplyTable();

  void sendLens(uint8_t c1, uint8_t c2 = 0, uint8_t c3 = 0, int n = 1);
  void read(uint8_t c1) { link_.send(0x83, c1, 0, 0, 0, 1); }
  // The direct-entry rule shared by the four position edits.
  void directEntry(const tk::Edit& edit, int& lastSent, uint8_t c1);
  // Spin-button step of a direct edit within [lo, hi].
  static void stepPosition(tk::Edit& edit, int dir, int lo, int hi);
  Dptz* dptz() const;

  Link& link_;
  Session& session_;
  Modules& modules_;
  tk::Form& form_;
  Pages& pages_;
  std::vector<ReplyRow> lensRows_;
};

}  // namespace velnor
