/*
 * Checks that each lens and digital-zoom write control sends its own first frame, on every page
 * that carries it, and that the link is free again once the answer and its follow-up reads are in.
 * Each row gets a fresh connected rig with its page shown and the page's read chain forgotten, so
 * earlier rows cannot change its starting state. Separate tests cover the factory zoom bar
 * clearing the session's upload flag and every kind of control sending nothing while a command is
 * outstanding.
 */
#include <gtest/gtest.h>

#include "lens_support.h"

using namespace lens_testing;

namespace {

using Gesture = std::function<void(LensRig&)>;

// Looks the name up as a button first and otherwise clicks it as a check box, so a single factory
// serves both kinds of control.
Gesture click(const char* name) {
  return [name](LensRig& r) {
    if (auto* b = r.rig.mw->form.findAs<tk::Button>(name)) return b->userClick();
    r.get<tk::CheckBox>(name).userClick();
  };
}
// These factories capture the name pointer, not a copy, so the text must outlive the gesture; the
// string literals in the table do.
Gesture pick(const char* name, int item) {
  return [name, item](LensRig& r) { r.get<tk::RadioGroup>(name).userSelect(item); };
}
Gesture slide(const char* name, int pos) {
  return [name, pos](LensRig& r) { r.get<tk::TrackBar>(name).userSlide(pos); };
}
Gesture arrow(const char* name, bool up) {
  return [name, up](LensRig& r) {
    auto& u = r.get<tk::UpDown>(name);
    up ? u.userUp() : u.userDown();
  };
}
Gesture type(const char* name, const char* text) {
  return [name, text](LensRig& r) { r.retype(name, text); };
}

// One control on one page, with the label that failure messages print.
struct Row {
  const char* page;
  const char* what;
  Gesture gesture;
  Frame sent;  // the first frame the gesture sends
};

}  // namespace

// Every write handler, on every page that carries it: the gesture and the frame it sends. The
// simulated lens starts with auto focus off, speeds at "+2", tracking on the first curve.
TEST(LensWrites, EachControlSendsItsCommand) {
  // Worked values: "-012" goes out as 0xFF 0xF4, which is -12 in 16 bits, and "1115" as 0x04 0x5B.
  // "12aB" gives 0x12 0xAB. A window arrow sends X, Y and W together, with W starting at 8 and Y
  // -1 sent as 0xFF. The magnification text "00G1" has a non-hex character and sends 0xFF.
  const Row rows[] = {
      {"Len", "Tele", click("TeleSW"), lensFrame(0x81)},
      {"Len", "Wide", click("WideSW"), lensFrame(0x80)},
      {"Len", "zoom Stop", click("StopSW"), lensFrame(0x82)},
      {"Len", "Near", click("NearSW"), lensFrame(0x83)},
      {"Len", "Far", click("FarSW"), lensFrame(0x84)},
      {"Len", "focus Stop", click("FStopSW"), lensFrame(0x85)},
      {"Len", "Auto Focus", click("AFocus"), lensFrame(0x86, 1)},
      {"Len", "ZOOM+AF", click("AFAT"), lensFrame(0x87, 1)},
      {"Len", "AF SLEEP", pick("AFSleep", 1), lensFrame(0x88, 1)},
      {"Len", "One Push", click("OPAF"), lensFrame(0x89)},
      {"Len", "Digital Zoom MAX", pick("DZoomNew", 3), lensFrame(0x8A, 3)},
      {"Len", "zoom +1", click("PZO1"), lensFrame(0x90, 0, 1)},
      {"Len", "zoom -1", click("MZO1"), lensFrame(0x91, 0, 1)},
      {"Len", "focus +1", click("PFO1"), lensFrame(0x92, 0, 1)},
      {"Len", "focus -1", click("MFO1"), lensFrame(0x93, 0, 1)},
      {"Len", "zoom Speed", pick("ZoSpd", 4), lensFrame(0x94, 4)},
      {"Len", "focus Speed", pick("FoSpd", 0), lensFrame(0x95, 0)},
      {"Len", "hidden Scale Display, from code", [](LensRig& r) { r.get<tk::CheckBox>("Scale2").setChecked(true); },
       lensFrame(0x96, 1)},
      {"Len", "Track Fix", pick("Track", 1), lensFrame(0xB0, 2)},
      {"Len", "second curve", pick("TrackAutoMode", 1), lensFrame(0xB0, 1)},
      {"Len", "AF MODE", pick("AFTRC", 1), lensFrame(0xB2, 1)},
      {"Len", "X up", arrow("dpt_xud", true), lensFrame(0xC0, 0x01, 0x00, 0x08)},
      {"Len", "Y down", arrow("dpt_yud", false), lensFrame(0xC0, 0x00, 0xFF, 0x08)},
      {"Len", "W up", arrow("dpt_wud", true), lensFrame(0xC0, 0x00, 0x00, 0x09)},
      {"Len", "window Cancel", click("dpt_cancel"), lensFrame(0xC1)},
      {"Len", "Optical->Digital", click("ODren"), lensFrame(0xC2, 1)},
      {"Len", "Digital Zoom on", pick("DZoomOnOff", 1), lensFrame(0xC3, 1, 1)},
      {"EASY", "Wide", click("WideZoom"), lensFrame(0x80)},
      {"EASY", "Tele", click("TeleZoom"), lensFrame(0x81)},
      {"EASY", "zoom Stop", click("StopZoom"), lensFrame(0x82)},
      {"EASY", "Near", click("NearFocus"), lensFrame(0x83)},
      {"EASY", "Far", click("FarFocus"), lensFrame(0x84)},
      {"EASY", "focus Stop", click("StopFocus"), lensFrame(0x85)},
      {"EASY", "AutoFocus", click("AutoFocus"), lensFrame(0x86, 1)},
      {"EASY", "ZOOM+AF", pick("ZOOMTR", 1), lensFrame(0x87, 1)},
      {"EASY", "AF Sleep", pick("AFSleepE", 1), lensFrame(0x88, 1)},
      {"EASY", "OnePushAF", click("OnePushAF"), lensFrame(0x89)},
      {"EASY", "Digital Zoom", pick("DigitalZoom", 5), lensFrame(0x8A, 5)},
      {"EASY", "zoom scale point", slide("ZoomStepBar", 7), lensFrame(0x8D, 7, 0x0A)},
      {"EASY", "focus scale point", slide("FocusStepBar", 5), lensFrame(0x8E, 5, 0x0A)},
      {"EASY", "Zoom MAG", pick("ZoomMag", 1), lensFrame(0x8F, 1)},
      {"EASY", "ZoomSpeed", slide("ZoomSpeedBar", 4), lensFrame(0x94, 4)},
      {"EASY", "FocusSpeed", slide("FocusSpeedBar", 1), lensFrame(0x95, 1)},
      {"EASY", "Get", click("GetZoomCurrent"), lensFrame(0x00)},
      {"EASY", "zoom direct", type("ZoomDir", "0100"), lensFrame(0x8B, 0x00, 0x64)},
      {"EASY", "focus direct", type("FocusDir", "-012"), lensFrame(0x8C, 0xFF, 0xF4)},
      {"Len", "zoom step edit", type("ZoomStep", "1115"), lensFrame(0x8B, 0x04, 0x5B)},
      {"Len", "focus step edit", type("FocusStep", "0300"), lensFrame(0x8C, 0x01, 0x2C)},
      {"RM", "x1", click("opt_wide"), lensFrame(0x8B, 0x00, 0x00)},
      {"RM", "x1.5", click("opt_x6"), lensFrame(0x8B, 0x01, 0xD0)},
      {"RM", "x5", click("opt_x11"), lensFrame(0x8B, 0x03, 0x68)},
      {"RM", "x15", click("opt_tele"), lensFrame(0x8B, 0x04, 0x5B)},
      {"RM", "AF", click("opt_af"), lensFrame(0x89)},
      {"Fac", "factory zoom bar", slide("FZoomBar", 10), lensFrame(0x8D, 10, 0x0A)},
      {"EASY2", "hidden AF MODE, from code", [](LensRig& r) { r.get<tk::RadioGroup>("EAFTRC").setItemIndex(1); },
       lensFrame(0xB2, 1)},
      {"EEP", "magnification", type("dze", "0123"), lensFrame(0xC0, 0x00, 0x00, 0x23)},
      {"EEP", "magnification with a non-hex character", type("dze", "00G1"), lensFrame(0xC0, 0x00, 0x00, 0xFF)},
      {"EEP", "Stop",
       [](LensRig& r) {
         // The retype goes out and is forgotten first, so the frame compared is the one that the
         // "DZStop" click sends.
         r.retype("dze", "0040");
         r.rig.settle();
         r.rig.forget();
         r.get<tk::CheckBox>("DZStop").userClick();
       },
       lensFrame(0xC0, 0x01, 0x00, 0x40)},
      {"EEP", "Read", click("DZR"), frame(0x94, 0x67)},
      {"EEP", "register edit", type("HS06", "12aB"), frame(0x96, 0x06, 0x12, 0xAB)},
      {"EEP", "last register edit", type("VR76", "0001"), frame(0x96, 0x76, 0x00, 0x01)},
  };
  // A new rig for each row keeps one row's writes from showing up in the next row's first frame.
  for (const Row& row : rows) {
    LensRig r;
    r.show(row.page);
    auto sent = r.act([&] { row.gesture(r); });
    // ASSERT ends the test here, because front() of an empty vector would be undefined.
    ASSERT_FALSE(sent.empty()) << row.page << " " << row.what;
    EXPECT_EQ(sent.front(), row.sent) << row.page << " " << row.what;
    // An idle link after settle shows that the answer and every read it started have come back.
    EXPECT_FALSE(r.busy()) << row.page << " " << row.what;
  }
}

// With the session's upload flag at 1, the bar's write still goes out first, and the flag reads 0
// afterwards.
TEST(LensWrites, FactoryZoomBarClearsTheUploadFlagFirst) {
  LensRig r;
  r.show("Fac");
  r.session().facUpload = 1;
  auto sent = r.act([&] { r.get<tk::TrackBar>("FZoomBar").userSlide(4); });
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), lensFrame(0x8D, 4, 0x0A));
  EXPECT_EQ(r.session().facUpload, 0);
}

// The dropped Tele answer keeps the link busy. Buttons, a radio group, an up-down and an edit then
// all send nothing, even after a further 1000 ms.
TEST(LensWrites, NothingIsSentWhileACommandIsOutstanding) {
  LensRig r;
  r.show("Len");
  r.rig.cam.inject(camsim::Fault::DropReply);
  r.get<tk::Button>("TeleSW").userClick();
  r.rig.settle();
  r.rig.forget();
  ASSERT_TRUE(r.busy());
  for (const char* b : {"WideSW", "OPAF", "dpt_cancel", "PZO1"}) r.get<tk::Button>(b).userClick();
  r.get<tk::RadioGroup>("ZoSpd").userSelect(0);
  r.get<tk::UpDown>("dpt_xud").userUp();
  r.retype("FocusStep", "0123");
  r.rig.clock.advance(1000);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});
  // lastFocus staying 0 shows that the edit's value was not recorded as sent, so it can still go
  // out later.
  EXPECT_EQ(r.lens().lastFocus, 0);  // the dropped entry can be sent later
}
