// The lens controls as the pages declare them, and the events they raise.
#include "lens_motion/lens.h"
#include "toolkit/typed_entry.h"

namespace velnor {
namespace {

// The five speed labels; ZoSpd and FoSpd send the clicked item's index 0..4 as C2 of 0x94 or 0x95,
// the same range the EASY speed bars cover with their 0..4 positions.
const std::vector<std::string> kSpeeds = {"MIN", "+1", "+2", "+3", "MAX"};
// DZoomNew and DigitalZoom both send their item index as C2 of 0x8A, so index 0 is OFF and index 5
// is x10 on either page.
const std::vector<std::string> kDigitalZoom = {"OFF", "x2", "x4", "x6", "x8", "x10"};
// Item index 0 is OFF and 1 is ON; the index goes out unchanged as C2.
const std::vector<std::string> kOffOn = {"OFF", "ON"};
// AFTRC and EAFTRC send this index with 0xB2: 0 for HARD, 1 for TRC.
const std::vector<std::string> kAfMode = {"HARD", "TRC"};

}  // namespace

// The order matters: bindEvents dereferences every control pointer and both timers, so all
// declarations and the two timer lookups must come before it.
Lens::Lens(ModuleContext& ctx)
    : link_(ctx.link), session_(ctx.session), modules_(ctx.modules), form_(ctx.form), pages_(ctx.pages) {
  declareLenPage();
  declareEasyGroup();
  declareOtherPages();
  // The timers come from the form rather than from a page, but they must be fetched before
  // bindEvents attaches their onTimer handlers.
  TrackTimer = &form_.get<tk::Timer>("TrackTimer");
  LensTimer1 = &form_.get<tk::Timer>("LensTimer1");
  bindEvents();
  buildReplyTable();
  // The router finds the Len page's reply handler and its page read under these names.
  ctx.router.setReplyHandler("Trans_end_Lens", [this] { Trans_end_Lens(); });
  ctx.router.setPageRead("ZoomRead", [this] { ZoomRead(); });
}

void Lens::declareLenPage() {
  auto& zoom = tk::groupOn(*pages_.LensSheet, "GroupBox5", "Zoom");
  TeleSW = &zoom.add<tk::Button>("TeleSW", "Tele");
  WideSW = &tk::beside(zoom.add<tk::Button>("WideSW", "Wide"));
  StopSW = &tk::beside(zoom.add<tk::Button>("StopSW", "Stop"));
  // The bar is shown disabled and no handler is bound to it, so it only displays.
  ZoomBar = &zoom.add<tk::TrackBar>("ZoomBar", 0, 10);
  ZoomBar->setEnabled(false);
  // Maximum length 4: directEntry sends only when the text is exactly this long, so a shorter
  // entry waits for its fourth character or Enter.
  ZoomStep = &zoom.add<tk::Edit>("ZoomStep", "", 4);
  ZoomStep->layout.width = 56;
  PZO1 = &tk::beside(zoom.add<tk::Button>("PZO1", "+1"));
  MZO1 = &tk::beside(zoom.add<tk::Button>("MZO1", "-1"));
  ZoSpd = &zoom.add<tk::RadioGroup>("ZoSpd", "Speed", kSpeeds);
  DZoomNew = &tk::beside(zoom.add<tk::RadioGroup>("DZoomNew", "Digital Zoom MAX", kDigitalZoom));
  Scale2 = &zoom.add<tk::CheckBox>("Scale2", "Scale Display");
  // Hidden, but Scale2Click is still bound, so a programmatic click would still send 0x96.
  Scale2->hide();
  ODren = &zoom.add<tk::CheckBox>("ODren", "Optical->Digital");

  auto& focus = tk::groupOn(*pages_.LensSheet, "AfMode", "Focus");
  AFocus = &focus.add<tk::CheckBox>("AFocus", "Auto Focus");
  NearSW = &focus.add<tk::Button>("NearSW", "Near");
  FarSW = &tk::beside(focus.add<tk::Button>("FarSW", "Far"));
  FStopSW = &tk::beside(focus.add<tk::Button>("FStopSW", "Stop"));
  FocusStep = &focus.add<tk::Edit>("FocusStep", "", 4);
  FocusStep->layout.width = 56;
  PFO1 = &tk::beside(focus.add<tk::Button>("PFO1", "+1"));
  MFO1 = &tk::beside(focus.add<tk::Button>("MFO1", "-1"));
  // Disabled and unbound, like ZoomBar.
  FocusBar = &focus.add<tk::TrackBar>("FocusBar", 0, 10);
  FocusBar->setEnabled(false);
  OPAF = &focus.add<tk::Button>("OPAF", "One Push");
  FoSpd = &focus.add<tk::RadioGroup>("FoSpd", "Speed", kSpeeds);
  AFAT = &focus.add<tk::CheckBox>("AFAT", "ZOOM+AF");
  AFSleep = &focus.add<tk::RadioGroup>("AFSleep", "AF SLEEP", kOffOn, 2);
  AFTRC = &tk::beside(focus.add<tk::RadioGroup>("AFTRC", "AF MODE", kAfMode, 2));

  auto& track = tk::groupOn(*pages_.LensSheet, "GroupBox6", "Tracking");
  Label94 = &track.add<tk::Label>("Label94", "Near");
  // Range 0..255, so the position fits the single byte TrackTimerTimer sends as C2 of 0xB1.
  TrackBar1 = &tk::beside(track.add<tk::TrackBar>("TrackBar1", 0, 255));
  TrackBar1->layout.width = 260;
  Label95 = &tk::beside(track.add<tk::Label>("Label95", "Far"));
  Label96 = &track.add<tk::Label>("Label96", "+ - - - - - - - - + - - - - - - - - +");
  // Index 1 ("Fix") makes trackingMode return 2; with "Auto" the mode comes from TrackAutoMode.
  Track = &track.add<tk::RadioGroup>("Track", "", std::vector<std::string>{"Auto", "Fix"});
  // Same 0..255 range as TrackBar1; TrackBar1Change and TrackUpDownClick copy each one's position
  // to the other and to TrackEd.
  TrackUpDown = &tk::beside(track.add<tk::UpDown>("TrackUpDown", 0, 255, 0));
  TrackEd = &tk::beside(track.add<tk::Edit>("TrackEd", "0"));
  // Read-only, because only the two tracking sync handlers write it.
  TrackEd->setReadOnly(true);
  TrackEd->layout.width = 56;
  // Item index 0 gives tracking mode 0 and index 1 gives mode 1, but only while Track is on
  // "Auto".
  TrackAutoMode = &track.add<tk::RadioGroup>("TrackAutoMode", "",
                                              std::vector<std::string>{"x1---x10 (AUTO1)", "x3---x10 (AUTO2)"});
}

void Lens::declareEasyGroup() {
  // The "Position" and "Alarm" groups and the push switch of the same group come from their
  // own topics.
  auto& g = tk::groupOn(*pages_.TitleSheet, "GroupBox2", "Lens Control");
  // These buttons are bound to the same handlers as their Len page twins, so Wide here sends the
  // same 0x80 as WideSW.
  WideZoom = &g.add<tk::Button>("WideZoom", "Wide");
  TeleZoom = &tk::beside(g.add<tk::Button>("TeleZoom", "Tele"));
  StopZoom = &tk::beside(g.add<tk::Button>("StopZoom", "Stop"));
  // Read-only: it is filled from position replies, never typed.
  CurrentZoom = &tk::beside(g.add<tk::Edit>("CurrentZoom", "", 4));
  CurrentZoom->setReadOnly(true);
  CurrentZoom->layout.label = "Current";
  // Shares lastZoom with ZoomStep: after 0464 goes out from ZoomStep, typing 0464 here sends
  // nothing, because the value equals the last one sent.
  ZoomDir = &tk::beside(g.add<tk::Edit>("ZoomDir", "", 4));
  ZoomDir->layout.label = "Direct";
  ZoomSpinButton = &tk::beside(g.add<tk::SpinButton>("ZoomSpinButton"));
  // The position 0..10 goes out as C2 of 0x8D with C3 fixed at 0x0A.
  ZoomStepBar = &tk::beside(g.add<tk::TrackBar>("ZoomStepBar", 0, 10));

  FarFocus = &g.add<tk::Button>("FarFocus", "Far");
  NearFocus = &tk::beside(g.add<tk::Button>("NearFocus", "Near"));
  StopFocus = &tk::beside(g.add<tk::Button>("StopFocus", "Stop"));
  CurrentFocus = &tk::beside(g.add<tk::Edit>("CurrentFocus", "", 4));
  CurrentFocus->setReadOnly(true);
  CurrentFocus->layout.label = "Current";
  FocusDir = &tk::beside(g.add<tk::Edit>("FocusDir", "", 4));
  FocusDir->layout.label = "Direct";
  FocusSpinButton = &tk::beside(g.add<tk::SpinButton>("FocusSpinButton"));
  FocusStepBar = &tk::beside(g.add<tk::TrackBar>("FocusStepBar", 0, 10));
  // Min and Max are read-only and bound the focus spin button, which narrows them further to
  // -999..9999. With Max at 800 and FocusDir at 800, the up arrow leaves the value at 800.
  FocusStepMin = &g.add<tk::Edit>("FocusStepMin", "", 4);
  FocusStepMin->setReadOnly(true);
  FocusStepMin->layout.label = "Min";
  FocusStepMax = &tk::beside(g.add<tk::Edit>("FocusStepMax", "", 4));
  FocusStepMax->setReadOnly(true);
  FocusStepMax->layout.label = "Max";

  // Positions 0..4 line up with the five speed labels of ZoSpd and FoSpd, and the bar's position
  // is sent directly as C2.
  ZoomSpeedBar = &g.add<tk::TrackBar>("ZoomSpeedBar", 0, 4);
  ZoomSpeedBar->layout.label = "ZoomSpeed";
  FocusSpeedBar = &tk::beside(g.add<tk::TrackBar>("FocusSpeedBar", 0, 4));
  FocusSpeedBar->layout.label = "FocusSpeed";
  AutoFocus = &g.add<tk::CheckBox>("AutoFocus", "AutoFocus");
  OnePushAF = &tk::beside(g.add<tk::Button>("OnePushAF", "OnePushAF"));
  GetZoomCurrent = &tk::beside(g.add<tk::Button>("GetZoomCurrent", "Get"));
  CurrentCheck = &tk::beside(g.add<tk::CheckBox>("CurrentCheck", "CurrentCheck"));
  // The EASY twin of DZoomNew; both groups use the same labels and command.
  DigitalZoom = &g.add<tk::RadioGroup>("DigitalZoom", "Digital Zoom", kDigitalZoom, 2);
  ZOOMTR = &tk::beside(g.add<tk::RadioGroup>("ZOOMTR", "ZOOM+AF", kOffOn, 2));
  ZoomMag = &tk::beside(g.add<tk::RadioGroup>("ZoomMag", "Zoom MAG", kOffOn, 2));
  AFSleepE = &tk::beside(g.add<tk::RadioGroup>("AFSleepE", "AF Sleep", kOffOn, 2));
}

void Lens::declareOtherPages() {
  auto& rm = tk::groupOn(*pages_.IRSheet, "GroupBox55", "Lens");
  opt_wide = &rm.add<tk::Button>("opt_wide", "x1");
  opt_x6 = &tk::beside(rm.add<tk::Button>("opt_x6", "x1.5"));
  opt_x11 = &tk::beside(rm.add<tk::Button>("opt_x11", "x5"));
  opt_tele = &tk::beside(rm.add<tk::Button>("opt_tele", "x15"));
  opt_af = &tk::beside(rm.add<tk::Button>("opt_af", "AF"));

  // The factory panel's "Zoom" group sits on the panel when the Fac page has declared it.
  tk::Control* fac = form_.find("FPanel");
  // Without the factory panel, the group lands on APCSheet so that FZoomBar always exists for
  // bindEvents.
  auto& fz = tk::groupOn(fac ? *fac : *pages_.APCSheet, "GroupBox51", "Zoom");
  fz.add<tk::Label>("FZoomWide", "Wide");
  FZoomBar = &tk::beside(fz.add<tk::TrackBar>("FZoomBar", 0, 10));
  tk::beside(fz.add<tk::Label>("FZoomTele", "Tele"));

  // Hidden, yet EAFTRCClick stays bound to it.
  EAFTRC = &pages_.AGCSheet->add<tk::RadioGroup>("EAFTRC", "AF MODE", kAfMode);
  EAFTRC->hide();
}

void Lens::bindEvents() {
  // Pairs a button with the member handler its click runs.
  struct Click {
    tk::Button* button;
    void (Lens::*handler)();
  };
  const Click clicks[] = {
      {WideSW, &Lens::WideSWClick},       {WideZoom, &Lens::WideSWClick},     {TeleSW, &Lens::TeleSWClick},
      {TeleZoom, &Lens::TeleSWClick},     {StopSW, &Lens::StopSWClick},       {StopZoom, &Lens::StopSWClick},
      {NearSW, &Lens::NearSWClick},       {NearFocus, &Lens::NearSWClick},    {FarSW, &Lens::FarSWClick},
      {FarFocus, &Lens::FarSWClick},      {FStopSW, &Lens::FStopSWClick},     {StopFocus, &Lens::FStopSWClick},
      {OPAF, &Lens::OPAFClick},           {OnePushAF, &Lens::OnePushAFClick}, {opt_af, &Lens::opt_afClick},
      {opt_wide, &Lens::opt_wideClick},   {opt_x6, &Lens::opt_x6Click},       {opt_x11, &Lens::opt_x11Click},
      {opt_tele, &Lens::opt_teleClick},   {PZO1, &Lens::PZO1Click},           {MZO1, &Lens::MZO1Click},
      {PFO1, &Lens::PFO1Click},           {MFO1, &Lens::MFO1Click},           {GetZoomCurrent, &Lens::GetZoomCurrentClick},
  };
  // Each lambda captures its own member pointer, so twin buttons such as WideSW and WideZoom end
  // up calling one handler.
  for (const Click& c : clicks) c.button->onClick = [this, h = c.handler] { (this->*h)(); };

  // Assigning replaces whatever handler the event held before.
  auto on = [this](tk::Event& e, void (Lens::*h)()) { e = [this, h] { (this->*h)(); }; };
  on(AFocus->onClick, &Lens::AFocusClick);
  on(AutoFocus->onClick, &Lens::AutoFocusClick);
  on(AFAT->onClick, &Lens::AFATClick);
  on(ZOOMTR->onClick, &Lens::ZOOMTRClick);
  on(AFSleep->onClick, &Lens::AFSleepClick);
  on(AFSleepE->onClick, &Lens::AFSleepEClick);
  on(DZoomNew->onClick, &Lens::DZoomNewClick);
  on(DigitalZoom->onClick, &Lens::DigitalZoomClick);
  // Zoom positions run from the wide end at 0 upwards; focus positions may be negative.
  for (tk::Edit* e : {ZoomStep, ZoomDir}) decimalEntry(*e, false);
  for (tk::Edit* e : {FocusStep, FocusDir}) decimalEntry(*e, true);
  // The change handlers send only complete, valid text, and the entry rules set just above decide
  // what counts as valid.
  on(ZoomStep->onChange, &Lens::ZoomStepChange);
  on(ZoomDir->onChange, &Lens::ZoomDirChange);
  on(FocusStep->onChange, &Lens::FocusStepChange);
  on(FocusDir->onChange, &Lens::FocusDirChange);
  on(ZoomStepBar->onChange, &Lens::ZoomStepBarChange);
  on(FZoomBar->onChange, &Lens::FZoomBarChange);
  on(FocusStepBar->onChange, &Lens::FocusStepBarChange);
  on(ZoomMag->onClick, &Lens::ZoomMagClick);
  on(ZoSpd->onClick, &Lens::ZoSpdClick);
  on(ZoomSpeedBar->onChange, &Lens::ZoomSpeedBarChange);
  on(FoSpd->onClick, &Lens::FoSpdClick);
  on(FocusSpeedBar->onChange, &Lens::FocusSpeedBarChange);
  on(Scale2->onClick, &Lens::Scale2Click);
  on(Track->onClick, &Lens::TrackClick);
  on(TrackAutoMode->onClick, &Lens::TrackAutoModeClick);
  on(AFTRC->onClick, &Lens::AFTRCClick);
  on(EAFTRC->onClick, &Lens::EAFTRCClick);
  // A drag only arms TrackTimer; the value is sent from the timer's tick.
  on(TrackBar1->onChange, &Lens::TrackBar1Change);
  // Ticking the box starts position polling through LensTimer1, and unticking it stops the
  // polling.
  on(CurrentCheck->onClick, &Lens::CurrentCheckClick);
  on(ZoomSpinButton->onUpClick, &Lens::ZoomSpinButtonUpClick);
  on(ZoomSpinButton->onDownClick, &Lens::ZoomSpinButtonDownClick);
  on(FocusSpinButton->onUpClick, &Lens::FocusSpinButtonUpClick);
  on(FocusSpinButton->onDownClick, &Lens::FocusSpinButtonDownClick);
  on(TrackTimer->onTimer, &Lens::TrackTimerTimer);
  on(LensTimer1->onTimer, &Lens::LensTimer1Timer);
  // The up-down's click passes a direction flag that is ignored, because the handler reads the new
  // position directly.
  TrackUpDown->onClick = [this](bool) { TrackUpDownClick(); };
}

}  // namespace velnor
