/*
 * Checks the Len page's read chain against a camera simulator: showing the page sends one read per
 * sub-command in kChain order and fills the controls of every page that mirrors a setting. Writes
 * are expected to be followed by the chain re-read from the sub-command their answer starts. An
 * error reply, or a reply to a read sent outside the chain, must end the chain and leave the link
 * idle. chainFrom builds the expected frame lists, so a change to the chain's order only needs
 * kChain updated.
 */
#include <gtest/gtest.h>

#include "lens_support.h"

using namespace lens_testing;

namespace {

// Sub-command bytes of the chain in the order the page reads them; chainFrom and the expectations
// below depend on this order.
const std::vector<uint8_t> kChain = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x10, 0x20, 0x22};

// The Len page chain from the read of this sub-command to its end.
std::vector<Frame> chainFrom(uint8_t first) {
  std::vector<Frame> out;
  // Once the first matching byte is seen, on stays true, so every later entry is kept:
  // chainFrom(0x02) gives 0x02, 0x03, 0x04, 0x05, 0x10, 0x20, 0x22, seven frames. A byte not in
  // kChain gives an empty list.
  bool on = false;
  for (uint8_t c1 : kChain) {
    on = on || c1 == first;
    if (on) out.push_back(lensFrame(c1));
  }
  return out;
}

}  // namespace

TEST(LensChain, ShowingLenReadsEverySettingAndFillsEveryPagesCopy) {
  LensRig r;
  auto& cam = *r.cam;
  cam.zoom = 464;
  cam.focus = -10;
  cam.autoFocus = 1;
  cam.zoomAf = 1;
  cam.afSleep = 1;
  cam.digitalZoomLimit = 9;  // beyond the last item
  cam.zoomSpeed = 4;
  cam.focusSpeed = 1;
  cam.magDisplay = 1;
  cam.trackMode = 2;
  cam.trackValue = 77;
  cam.afMode = 1;
  cam.x = -72;
  cam.y = 54;
  cam.w = 0;  // 256
  cam.opticalDigital = 1;
  cam.digitalZoomOn = 1;
  // Clearing the recorded frames first means take() holds only what this page entry sends.
  r.rig.forget();
  r.rig.page("Len");
  EXPECT_EQ(r.rig.take(), chainFrom(0x00));  // and nothing echoed back
  EXPECT_FALSE(r.busy());

  for (const char* e : {"ZoomStep", "CurrentZoom", "ZoomDir"}) EXPECT_EQ(r.get<tk::Edit>(e).text(), "0464") << e;
  for (const char* e : {"FocusStep", "CurrentFocus", "FocusDir"}) EXPECT_EQ(r.get<tk::Edit>(e).text(), "-010") << e;
  for (const char* c : {"AFocus", "AutoFocus", "AFAT", "ODren"}) EXPECT_TRUE(r.get<tk::CheckBox>(c).checked()) << c;
  const std::pair<const char*, int> radios[] = {
      {"ZoomMag", 1}, {"ZOOMTR", 1}, {"AFSleep", 1}, {"AFSleepE", 1}, {"DZoomNew", 5}, {"DigitalZoom", 5},
      {"ZoSpd", 4},   {"FoSpd", 1},  {"Track", 1},   {"AFTRC", 1},    {"EAFTRC", 1},   {"DZoomOnOff", 1}};
  for (auto [name, item] : radios) EXPECT_EQ(r.get<tk::RadioGroup>(name).itemIndex(), item) << name;
  const std::pair<const char*, int> bars[] = {{"ZoomSpeedBar", 4}, {"FocusSpeedBar", 1}, {"ZoomBar", 4},
                                              {"ZoomStepBar", 4},  {"FZoomBar", 4},      {"FocusBar", 1},
                                              {"FocusStepBar", 1}, {"TrackBar1", 77}};
  for (auto [name, pos] : bars) EXPECT_EQ(r.get<tk::TrackBar>(name).position(), pos) << name;
  const std::pair<const char*, int> updowns[] = {
      {"TrackUpDown", 77}, {"dpt_xud", -72}, {"dpt_yud", 54}, {"dpt_wud", 256}};
  for (auto [name, pos] : updowns) EXPECT_EQ(r.get<tk::UpDown>(name).position(), pos) << name;
  EXPECT_EQ(r.get<tk::Edit>("TrackEd").text(), "0077");
  EXPECT_EQ(r.get<tk::Edit>("dpt_xe").text(), "-72");
  EXPECT_TRUE(r.get<tk::TrackBar>("TrackBar1").enabled());
  EXPECT_TRUE(r.get<tk::Label>("Label96").enabled());
  // With trackMode 2 the fixed-value tracking controls are enabled and the automatic-curve group
  // is disabled; the block below checks the reverse for mode 1.
  EXPECT_FALSE(r.get<tk::RadioGroup>("TrackAutoMode").enabled());
  EXPECT_FALSE(r.get<tk::Timer>("TrackTimer").running());

  // Back on an automatic curve: the fixed-value controls are disabled, the curve selected.
  cam.trackMode = 1;
  // Leaving and re-showing the page re-runs the chain, so the changed trackMode is read again.
  r.show("EASY");
  r.show("Len");
  EXPECT_EQ(r.get<tk::RadioGroup>("Track").itemIndex(), 0);
  EXPECT_EQ(r.get<tk::RadioGroup>("TrackAutoMode").itemIndex(), 1);
  EXPECT_TRUE(r.get<tk::RadioGroup>("TrackAutoMode").enabled());
  for (const char* c : {"TrackBar1", "TrackUpDown", "TrackEd", "Label94", "Label95", "Label96"})
    EXPECT_FALSE(r.rig.mw->form.find(c)->enabled()) << c;
}

// Each Len page write is followed by the re-read its answer starts.
TEST(LensChain, WritesReReadWhatTheyChange) {
  struct Case {
    const char* what;
    std::function<void(LensRig&)> gesture;
    std::vector<Frame> sent;
  };
  // Each factory returns a gesture that captures the control name, and the index, by value, so the
  // lambdas stay valid after the factory call returns.
  auto button = [](const char* n) { return [n](LensRig& r) { r.get<tk::Button>(n).userClick(); }; };
  auto radio = [](const char* n, int i) { return [n, i](LensRig& r) { r.get<tk::RadioGroup>(n).userSelect(i); }; };
  // Cases with a chainFrom tail expect the re-read to start at that sub-command; the cases with a
  // single frame expect no re-read at all.
  const Case cases[] = {
      {"Wide", button("WideSW"), then(lensFrame(0x80), chainFrom(0x01))},
      {"zoom -1", button("MZO1"), then(lensFrame(0x91, 0, 1), chainFrom(0x01))},
      {"zoom direct", [](LensRig& r) { r.retype("ZoomStep", "0200"); },
       then(lensFrame(0x8B, 0x00, 0xC8), chainFrom(0x01))},
      {"Near", button("NearSW"), then(lensFrame(0x83), chainFrom(0x02))},
      {"focus +1", button("PFO1"), then(lensFrame(0x92, 0, 1), chainFrom(0x02))},
      {"Auto Focus", [](LensRig& r) { r.get<tk::CheckBox>("AFocus").userClick(); },
       then(lensFrame(0x86, 1), chainFrom(0x01))},
      {"One Push", button("OPAF"), then(lensFrame(0x89), chainFrom(0x01))},
      {"window Cancel", button("dpt_cancel"), then(lensFrame(0xC1), chainFrom(0x00))},
      {"zoom speed", radio("ZoSpd", 0), {lensFrame(0x94, 0)}},
      {"tracking", radio("Track", 1), {lensFrame(0xB0, 2)}},
      {"digital zoom limit", radio("DZoomNew", 2), {lensFrame(0x8A, 2)}},
      {"AF mode", radio("AFTRC", 1), {lensFrame(0xB2, 1)}},
      {"digital zoom on", radio("DZoomOnOff", 1), {lensFrame(0xC3, 1, 1)}},
      {"window", [](LensRig& r) { r.get<tk::UpDown>("dpt_xud").userUp(); }, {lensFrame(0xC0, 1, 0, 8)}},
  };
  for (const Case& c : cases) {
    // A fresh rig per case keeps one case's camera and session state out of the next.
    LensRig r;
    r.show("Len");
    EXPECT_EQ(r.act([&] { c.gesture(r); }), c.sent) << c.what;
  }
}

TEST(LensChain, ZoomMovesShowUpInTheReRead) {
  LensRig r;
  r.show("Len");
  r.get<tk::Button>("TeleSW").userClick();
  r.rig.settle();
  // A shown position above 0 but below the camera's live zoom shows that the re-read ran while the
  // lens was still moving.
  int shown = velnor::lens_text::positionOf(r.get<tk::Edit>("ZoomStep").text());
  EXPECT_GT(shown, 0);
  EXPECT_GT(r.cam->zoom, shown);  // still moving while the page was re-read
  r.get<tk::Button>("StopSW").userClick();
  r.rig.settle();
  // Once settled after Stop, this is the resting zoom; showing the page again must only read it,
  // never move it.
  int stopped = r.cam->zoom;
  EXPECT_EQ(r.get<tk::Edit>("CurrentZoom").text(), velnor::lens_text::positionText(static_cast<uint16_t>(stopped)));
  r.show("EASY");
  r.show("Len");
  EXPECT_EQ(r.cam->zoom, stopped);
}

TEST(LensChain, ErrorOrForeignReplyEndsTheChainWithTheLinkIdle) {
  for (bool error : {true, false}) {
    LensRig r;
    r.cam->zoom = 300;
    const std::string before = r.get<tk::Edit>("ZoomStep").text();  // as the home page read it
    if (error) {
      r.rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
      r.rig.cam.inject(camsim::Fault::ErrorReply);
      r.rig.forget();
      r.rig.page("Len");
    } else {
      r.show("Len");
      r.rig.forget();
      // A read sent straight on the link, outside the chain; its answer arrives while the Len page
      // is shown.
      r.rig.mw->link->send(0x84, 0x00, 0, 0, 0, 1);  // a position read answered on this page
      r.rig.settle();
    }
    auto sent = r.rig.take();
    // One frame in both cases: the chain's first read that got the error, or the read sent above;
    // no further chain read follows.
    EXPECT_EQ(sent.size(), 1u) << error;
    EXPECT_FALSE(r.busy()) << error;
    // The error leaves ZoomStep with the home page's text, while the reply to the outside read
    // still updates it to the camera's 300.
    EXPECT_EQ(r.get<tk::Edit>("ZoomStep").text(), error ? before : "0300") << error;
  }
}
