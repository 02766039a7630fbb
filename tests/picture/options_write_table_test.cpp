// Every write of the colour, system option, mark and push-switch controls: a person's gestures
// on one page of a freshly connected camera, and every frame they put on the line. Each row
// chooses values the control does not hold yet, so each gesture really changes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/options_support.h"

using options_rig::Frame;
using options_rig::OptionsRig;
using testing_rig::frame;

namespace {

// Each kind names the toolkit action perform uses: a selection, a slider position, a click,
// keystrokes, clearing an edit, up-arrow presses, or setting an edit's whole text.
enum class G { Select, Slide, Click, Type, Clear, Up, EditText };

// value is the index for Select, the position for Slide and the press count for Up; text is used
// only by Type and EditText; both have defaults so click and cleared need only the control name.
struct Gesture {
  G g;
  const char* control;
  int value = 0;
  const char* text = "";
};

// sent lists every frame the row's gestures put on the line, in order across all of them; an empty
// list means the gestures must send nothing.
struct WriteCase {
  const char* page;
  std::vector<Gesture> gestures;
  std::vector<Frame> sent;
};

void perform(OptionsRig& r, const Gesture& x) {
  tk::Form& f = r.rig.mw->form;
  switch (x.g) {
    case G::Select:
      f.get<tk::RadioGroup>(x.control).userSelect(x.value);
      break;
    case G::Slide:
      f.get<tk::TrackBar>(x.control).userSlide(x.value);
      break;
    case G::Click:
      // A click is tried as a check box and then as a button; a name that is neither is ignored
      // here, so it shows up only as frames missing from the comparison.
      if (auto* c = f.findAs<tk::CheckBox>(x.control)) c->userClick();
      if (auto* b = f.findAs<tk::Button>(x.control)) b->userClick();
      break;
    case G::Type:
      // Characters go in one keystroke at a time, so an edit that sends on its fourth character
      // sends inside this loop.
      for (const char* p = x.text; *p; ++p) f.get<tk::Edit>(x.control).userType(*p);
      break;
    case G::Clear:
      f.get<tk::Edit>(x.control).userClear();
      break;
    case G::Up:
      // Each press is its own userUp call; the phase row with twelve presses shows the step
      // stopping at 10.
      for (int i = 0; i < x.value; ++i) f.get<tk::UpDown>(x.control).userUp();
      break;
    case G::EditText:
      // Unlike Type, the whole text arrives as one change and nothing goes out until PhaseSet is
      // clicked; "291" is decimal, 291 = 0x0123, sent as 0x01 0x23.
      f.get<tk::Edit>(x.control).userEditText(x.text);
      break;
  }
}

Gesture sel(const char* c, int i) { return {G::Select, c, i}; }
Gesture slide(const char* c, int p) { return {G::Slide, c, p}; }
Gesture click(const char* c) { return {G::Click, c}; }
Gesture typed(const char* c, const char* t) { return {G::Type, c, 0, t}; }
Gesture cleared(const char* c) { return {G::Clear, c}; }
Gesture up(const char* c, int times) { return {G::Up, c, times}; }
Gesture edited(const char* c, const char* t) { return {G::EditText, c, 0, t}; }

// Worked rows: the phase step starts at 1 (PhDown alone sends 0x00 0x01), two up presses make it 3
// and twelve stop at 10 (0x0A); MarkIUpDown1 goes from 1 to 10 after nine presses. "Default" index
// 1 sends the preset mode 0x02 0x01 by itself and PresetSet then adds 0x80 0x00; with the mode set
// back to 0, or never set, PresetSet sends nothing. FDayNight index 1 sends 0x03 and index 0 sends
// 0x02.
const std::vector<WriteCase>& cases() {
  // Built once on first call and shared by both table tests.
  static const std::vector<WriteCase> rows = {
      // Colour and white balance, page "Col".
      {"Col", {sel("Color", 2)}, {frame(0x82, 0x80, 0x02)}},
      {"Col", {sel("WBAutoLv", 7)}, {frame(0x82, 0x81, 0x07)}},
      {"Col", {sel("WBOPLv", 1)}, {frame(0x82, 0x82, 0x01)}},
      {"Col", {sel("RYGain", 8)}, {frame(0x82, 0x83, 0x08)}},
      {"Col", {sel("BYGain", 0)}, {frame(0x82, 0x84, 0x00)}},
      {"Col", {click("WBOPB")}, {frame(0x82, 0x85)}},
      {"Col", {sel("WBInLv", 2)}, {frame(0x82, 0x86, 0x02)}},
      {"Col", {sel("WBOutLv", 6)}, {frame(0x82, 0x87, 0x06)}},
      {"Col", {sel("ATWMode", 2)}, {frame(0x82, 0x88, 0x02)}},
      {"Col", {cleared("IR_MIN_RPBY"), typed("IR_MIN_RPBY", "0123")}, {frame(0x93, 0x00, 0xE0, 0x01, 0x23)}},
      {"Col", {cleared("IR_MAX_RPBY"), typed("IR_MAX_RPBY", "fe01")}, {frame(0x93, 0x00, 0xE1, 0xFE, 0x01)}},
      {"Col", {cleared("IR_MIN_RMBY"), typed("IR_MIN_RMBY", "0000")}, {frame(0x93, 0x00, 0xE2, 0x00, 0x00)}},
      {"Col", {cleared("IR_MAX_RMBY"), typed("IR_MAX_RMBY", "7FFF")}, {frame(0x93, 0x00, 0xE3, 0x7F, 0xFF)}},
      {"Col", {cleared("IR_MIN_B_PER_Y"), typed("IR_MIN_B_PER_Y", "0A0B")}, {frame(0x93, 0x00, 0xE4, 0x0A, 0x0B)}},
      {"Col", {cleared("IR_MAX_B_PER_Y"), typed("IR_MAX_B_PER_Y", "8000")}, {frame(0x93, 0x00, 0xE5, 0x80, 0x00)}},
      // Colour on the home page.
      {"EASY", {sel("wb_select", 1)}, {frame(0x82, 0x80, 0x01)}},
      {"EASY", {slide("ATWBar", 3)}, {frame(0x82, 0x81, 0x03)}},
      {"EASY", {slide("AWBBar", 5)}, {frame(0x82, 0x82, 0x05)}},
      {"EASY", {slide("Rgain", 2)}, {frame(0x82, 0x83, 0x02)}},
      {"EASY", {slide("BGain", 6)}, {frame(0x82, 0x84, 0x06)}},
      {"EASY", {click("AWB")}, {frame(0x82, 0x85)}},
      // System options, page "Oth".
      {"Oth", {sel("Preset", 1)}, {frame(0x86, 0x80, 0x01)}},
      {"Oth", {sel("Initial", 1)}, {frame(0x86, 0x81, 0x01)}},
      {"Oth", {sel("HRev", 1)}, {frame(0x86, 0x82, 0x01)}},
      {"Oth", {sel("VRev", 1)}, {frame(0x86, 0x83, 0x01)}},
      {"Oth", {sel("Nega", 1)}, {frame(0x86, 0x84, 0x01)}},
      {"Oth", {sel("Phase", 0)}, {frame(0x86, 0x85, 0x00)}},
      {"Oth", {click("PhDown")}, {frame(0x86, 0x86, 0x00, 0x01)}},
      {"Oth", {up("PhUpDown", 2), click("PhUp")}, {frame(0x86, 0x86, 0x01, 0x03)}},
      {"Oth", {up("PhUpDown", 12), click("PhDown")}, {frame(0x86, 0x86, 0x00, 0x0A)}},  // stops at 10
      {"Oth", {typed("PhOFFSET", "1A2B")}, {frame(0x86, 0x87, 0x1A, 0x2B)}},
      {"Oth", {sel("NSHRev", 1)}, {frame(0x86, 0x88, 0x01)}},
      {"Oth", {sel("NSVRev", 1)}, {frame(0x86, 0x89, 0x01)}},
      {"Oth", {sel("Gamma", 1)}, {frame(0x86, 0x8A, 0x01)}},
      {"Oth", {sel("Language", 2)}, {frame(0x86, 0x8B, 0x02)}},
      {"Oth", {sel("RunMark", 0)}, {frame(0x86, 0x8C, 0x00)}},
      {"Oth", {sel("Freeze", 1)}, {frame(0x86, 0x90, 0x01)}},
      {"Oth", {sel("FreezeMode", 1)}, {frame(0x86, 0x91, 0x01)}},
      {"Oth", {sel("Chroma", 0)}, {frame(0x86, 0xA0, 0x00)}},
      {"Oth", {sel("ChromaAutoLv", 8)}, {frame(0x86, 0xA1, 0x08)}},
      {"Oth", {sel("eep_no_save", 1)}, {frame(0x86, 0xA2, 0x01)}},
      {"Oth", {sel("rec_chk_dpt", 1)}, {frame(0x86, 0xA3, 0x01)}},
      {"Oth", {sel("rev_chk", 1)}, {frame(0x86, 0xA4, 0x01)}},
      // System options on the home page: the preset needs its mode "ON" before "Enter" sends.
      {"EASY", {sel("Default", 1)}, {frame(0x86, 0x80, 0x02, 0x01)}},
      {"EASY", {sel("Default", 1), click("PresetSet")}, {frame(0x86, 0x80, 0x02, 0x01), frame(0x86, 0x80, 0x00)}},
      {"EASY", {sel("Default", 1), sel("Default", 0), click("PresetSet")},
       {frame(0x86, 0x80, 0x02, 0x01), frame(0x86, 0x80, 0x02, 0x00)}},
      {"EASY", {click("PresetSet")}, {}},
      {"EASY", {sel("InitialE", 1)}, {frame(0x86, 0x81, 0x01)}},
      {"EASY", {sel("PosiNega", 1)}, {frame(0x86, 0x84, 0x01)}},
      {"EASY", {sel("Sync", 0)}, {frame(0x86, 0x85, 0x00)}},
      {"EASY", {edited("PhaseLevel", "291"), click("PhaseSet")}, {frame(0x86, 0x86, 0x01, 0x23)}},
      {"EASY", {click("HReverse"), click("HReverse")}, {frame(0x86, 0x88, 0x01), frame(0x86, 0x88, 0x00)}},
      {"EASY", {click("VReverse")}, {frame(0x86, 0x89, 0x01)}},
      {"EASY", {sel("GammaE", 1)}, {frame(0x86, 0x8A, 0x01)}},
      {"EASY", {sel("langu_sel", 2)}, {frame(0x86, 0x8B, 0x02)}},
      {"EASY", {slide("HGainBar", 12)}, {frame(0x86, 0x8D, 0x0C)}},
      {"EASY", {slide("VGainBar", 9)}, {frame(0x86, 0x8E, 0x09)}},
      {"EASY", {click("RevSet")}, {frame(0x86, 0x8F)}},
      {"EASY", {sel("FreezeE", 1)}, {frame(0x86, 0x90, 0x01)}},
      {"EASY", {sel("chromaE", 1)}, {frame(0x86, 0xA0, 0x01)}},
      // System options on "EASY2" and the factory panel.
      {"EASY2", {sel("DayNight", 3)}, {frame(0x86, 0xA0, 0x03)}},
      {"EASY2", {sel("DayNightLv", 5)}, {frame(0x86, 0xA1, 0x05)}},
      {"EASY2", {sel("BlueBack", 1)}, {frame(0x86, 0xB0, 0x01)}},
      {"EASY2", {sel("ColorBar", 1)}, {frame(0x86, 0xB1, 0x01)}},
      {"Fac", {sel("FPreset", 1)}, {frame(0x86, 0x80, 0x02, 0x01)}},
      {"Fac", {sel("FPreset", 1), click("FPreEnter")}, {frame(0x86, 0x80, 0x02, 0x01), frame(0x86, 0x80, 0x00)}},
      {"Fac", {click("FPreEnter")}, {}},
      {"Fac", {sel("FPhase", 0)}, {frame(0x86, 0x85, 0x00)}},
      {"Fac", {sel("FDayNight", 1), sel("FDayNight", 0)}, {frame(0x86, 0xA0, 0x03), frame(0x86, 0xA0, 0x02)}},
      {"Fac", {sel("HGain", 11)}, {frame(0x86, 0x8D, 0x0B)}},
      {"Fac", {sel("VGain", 12)}, {frame(0x86, 0x8E, 0x0C)}},
      // Mark cursor and push switch, home page.
      {"EASY", {sel("Mark", 1)}, {frame(0x8A, 0x80, 0x01)}},
      {"EASY", {click("Mark_right")}, {frame(0x8A, 0x83, 0x01, 0x01)}},
      {"EASY", {up("MarkIUpDown1", 9), click("Mark_right")}, {frame(0x8A, 0x83, 0x0A, 0x01)}},
      {"EASY", {up("MarkIUpDown1", 2), click("Mark_left")}, {frame(0x8A, 0x84, 0x03, 0x01)}},
      {"EASY", {click("Mark_down")}, {frame(0x8A, 0x85, 0x01, 0x01)}},
      {"EASY", {click("Mark_up")}, {frame(0x8A, 0x86, 0x01, 0x01)}},
      {"EASY", {sel("PushSW", 1)}, {frame(0x86, 0xC0, 0x01)}},
  };
  return rows;
}

// The page caption followed by each gesture's control name, such as "EASY Default PresetSet", so a
// failing row can be found in the trace.
std::string describe(const WriteCase& w) {
  std::string s = w.page;
  for (const Gesture& g : w.gestures) s += std::string(" ") + g.control;
  return s;
}

// Each row gets a fresh rig and page, so no row sees another's state; settling after every gesture
// lets each exchange finish before the next, and take returns everything sent since showPage
// forgot the page's reads.
TEST(OptionsWrites, EachGestureSendsItsFrame) {
  for (const WriteCase& w : cases()) {
    SCOPED_TRACE(describe(w));
    OptionsRig r;
    r.showPage(w.page);
    for (const Gesture& g : w.gestures) {
      perform(r, g);
      r.rig.settle();
    }
    EXPECT_EQ(r.rig.take(), w.sent);
  }
}

// The busy flag is set after the page's reads and never cleared, and nothing is settled, so every
// gesture of every row, including those that would send, must put nothing on the line.
TEST(OptionsWrites, NothingIsSentWhileACommandIsOutstanding) {
  for (const WriteCase& w : cases()) {
    SCOPED_TRACE(describe(w));
    OptionsRig r;
    r.showPage(w.page);
    r.link().setBusyFlag(1);
    for (const Gesture& g : w.gestures) perform(r, g);
    EXPECT_TRUE(r.rig.take().empty());
  }
}

// The factory panel's controls leave the page's upload mode, but only when they may send.
TEST(OptionsWrites, FactoryPanelControlsLeaveTheUploadMode) {
  // Four factory panel gestures plus the home page's Default, which must behave the same way.
  const std::vector<Gesture> gestures = {sel("FPreset", 1), click("FPreEnter"), sel("FPhase", 1),
                                         sel("FDayNight", 1), sel("Default", 1)};
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.control);
    OptionsRig r;
    r.rig.connect();
    // Set by hand after connecting; no page is shown first.
    r.rig.mw->session.facUpload = 1;
    r.link().setBusyFlag(1);
    perform(r, g);
    // A gesture that may not send, because the link is busy, must leave the upload mode as it was.
    EXPECT_EQ(r.rig.mw->session.facUpload, 1);
    r.link().setBusyFlag(0);
    // A repeated Select uses index 0 so the second gesture is a different choice from the first;
    // clicks are repeated unchanged.
    perform(r, g.g == G::Select ? sel(g.control, 0) : g);
    EXPECT_EQ(r.rig.mw->session.facUpload, 0);
  }
  OptionsRig r;
  r.rig.connect();
  r.rig.mw->session.facUpload = 1;
  // Phase belongs to page "Oth", not the factory panel: even with the link idle it leaves
  // facUpload at 1.
  perform(r, sel("Phase", 1));
  EXPECT_EQ(r.rig.mw->session.facUpload, 1);
}

}  // namespace
