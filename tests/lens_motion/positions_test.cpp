/*
 * Checks the "Pos" page against a simulated position camera: the read chain a page visit sends,
 * the short chains of the two read buttons, the frame each write control sends, how the position
 * up-downs wrap, the two-step save of zoom then focus, and how positionValue turns displayed text
 * into a 16-bit value. PosRig gives every preset values that tell the positions apart and
 * connects; showPos then drops the page's own reads. After that, act returns only the frames one
 * gesture caused once the link has settled, and expected frames are built as class 0x84 commands
 * with frame and reads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camsim/sim_positions.h"
#include "lens_motion/positions.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using testing_rig::Rig;

namespace {

// A rig on the "Pos" page against a camera whose presets the test sets up first.
struct PosRig {
  Rig rig;
  // Declared after rig, so the simulator is installed on a rig that is already built; swapping the
  // two members would hand installPositionSim a camera that is not yet constructed.
  std::shared_ptr<camsim::PositionSim> cam = camsim::installPositionSim(rig.cam);

  PosRig() {
    // Preset n holds zoom 100*n and focus 2000+n, so position 2 reads as "0200"/"2002" and
    // position 5 as "0500"/"2005". They are set before connect so the connection's first reads
    // already see them.
    for (int n = 1; n <= 64; ++n) cam->presets[static_cast<size_t>(n - 1)] = {uint16_t(100 * n), uint16_t(2000 + n)};
    rig.connect();
  }
  void showPos() {
    rig.page("Pos");
    // Drops the page's read chain so that later takes hold only what a gesture sends.
    rig.forget();
  }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }
  // Clearing first and settling after means the result is every frame the gesture led to,
  // follow-ups sent on answers included, and nothing from before it.
  std::vector<Frame> act(const std::function<void(PosRig&)>& gesture) {
    rig.forget();
    gesture(*this);
    rig.settle();
    return rig.take();
  }
};

// One class 0x84 read per C1, in order, all with the same C2; for example, reads(7, {0x03, 0x04})
// gives 84 03 07 then 84 04 07.
std::vector<Frame> reads(uint8_t c2, std::initializer_list<uint8_t> c1s) {
  std::vector<Frame> out;
  for (uint8_t c1 : c1s) out.push_back(frame(0x84, c1, c2));
  return out;
}

}  // namespace

TEST(Positions, PosPageChainReadsStateThenTheLoadedPositionsStoredValues) {
  PosRig r;
  r.cam->display = 1;
  r.cam->alarm = 0;
  r.cam->loaded = 7;
  r.cam->powerOn = true;
  r.cam->powerOnNumber = 9;
  r.cam->presets[6] = {12345, 0xFFF6};  // a zoom past four digits, a focus of -10
  // The camera's state is set before the page is chosen, so the chain reads it on the first visit.
  r.rig.forget();
  r.rig.page("Pos");

  // The state reads carry C2 0, and the stored-value reads carry the loaded position, 7, as their
  // C2.
  std::vector<Frame> expected = reads(0, {0x00, 0x01, 0x02, 0x10});
  for (const Frame& f : reads(7, {0x03, 0x04, 0x11, 0x12, 0x13})) expected.push_back(f);
  EXPECT_EQ(r.rig.take(), expected);

  EXPECT_TRUE(r.get<tk::CheckBox>("OSDM").checked());
  EXPECT_EQ(r.get<tk::RadioGroup>("PoOSD").itemIndex(), 1);
  EXPECT_EQ(r.get<tk::UpDown>("AlSaveUD").position(), 0);
  EXPECT_EQ(r.get<tk::UpDown>("AlarmUpDown1").position(), 1);  // the home page's alarm stops at 1
  EXPECT_EQ(r.get<tk::RadioGroup>("PosLoad").itemIndex(), 7);
  EXPECT_EQ(r.get<tk::UpDown>("PosSaveUD").position(), 7);
  EXPECT_EQ(r.get<tk::Edit>("PosSaveEdit").text(), "7");
  EXPECT_EQ(r.get<tk::UpDown>("PosUpDown1").position(), 7);
  EXPECT_EQ(r.get<tk::UpDown>("DefPosUD").position(), 9);
  EXPECT_EQ(r.get<tk::Edit>("PosZoom").text(), "12345");
  // 0xFFF6 is -10 as a 16-bit two's-complement value, shown with a sign and three digits.
  EXPECT_EQ(r.get<tk::Edit>("PosFocus").text(), "-010");
  EXPECT_EQ(r.rig.mw->link->busy(), 0);
}

TEST(Positions, ReadAndCurrentReadRunTheirShortChains) {
  PosRig r;
  r.showPos();
  r.get<tk::UpDown>("PosSaveUD").userUp();  // 1 -> 2, sends nothing by itself
  EXPECT_EQ(r.act([](PosRig& p) { p.get<tk::Button>("PosReadx").userClick(); }),
            reads(2, {0x03, 0x04, 0x11, 0x12, 0x13}));
  EXPECT_EQ(r.get<tk::Edit>("PosZoom").text(), "0200");
  EXPECT_EQ(r.get<tk::Edit>("PosFocus").text(), "2002");

  // Go to position 5, then read where the lens is now.
  r.act([](PosRig& p) { p.get<tk::RadioGroup>("PosLoad").userSelect(5); });
  // Position 5 was loaded just before, so the lens readings match preset 5 even though these reads
  // carry C2 0.
  EXPECT_EQ(r.act([](PosRig& p) { p.get<tk::Button>("PosNowRead").userClick(); }),
            reads(0, {0x05, 0x06, 0x14, 0x15, 0x16}));
  EXPECT_EQ(r.get<tk::Edit>("PosZoom").text(), "0500");
  EXPECT_EQ(r.get<tk::Edit>("PosFocus").text(), "2005");
}

TEST(Positions, WriteHandlersSendTheirFrames) {
  struct Case {
    const char* what;
    std::function<void(PosRig&)> gesture;
    std::vector<Frame> sent;
  };
  // Each case runs on a fresh rig, with the up-downs at their start values. Position 64 goes out
  // as C2 0x40, and "down from 1" or "down from none" wraps to 64 and sends the same byte.
  const Case cases[] = {
      {"PosLoad 64", [](PosRig& p) { p.get<tk::RadioGroup>("PosLoad").userSelect(64); }, {frame(0x84, 0x82, 0x40)}},
      {"PosLoad OFF", [](PosRig& p) { p.get<tk::RadioGroup>("PosLoad").userSelect(0); }, {}},
      {"load_pos after down from 1",
       [](PosRig& p) {
         p.get<tk::UpDown>("PosUpDown1").userDown();
         p.get<tk::Button>("load_pos").userClick();
       },
       {frame(0x84, 0x82, 0x40)}},
      {"save_pos", [](PosRig& p) { p.get<tk::Button>("save_pos").userClick(); }, {frame(0x84, 0x90, 0x01)}},
      {"OSDM tick", [](PosRig& p) { p.get<tk::CheckBox>("OSDM").userClick(); }, {frame(0x84, 0x83, 0x01)}},
      {"PoOSD ON", [](PosRig& p) { p.get<tk::RadioGroup>("PoOSD").userSelect(1); }, {frame(0x84, 0x83, 0x01)}},
      {"AlSave 0",
       [](PosRig& p) {
         p.get<tk::UpDown>("AlSaveUD").userDown();
         p.get<tk::Button>("AlSave").userClick();
       },
       {frame(0x84, 0x85, 0x00)}},
      {"AlSaveE", [](PosRig& p) { p.get<tk::Button>("AlSaveE").userClick(); }, {frame(0x84, 0x85, 0x01)}},
      {"DefPosSave after down from none",
       [](PosRig& p) {
         p.get<tk::UpDown>("DefPosUD").userDown();
         p.get<tk::Button>("DefPosSave").userClick();
       },
       {frame(0x84, 0x8D, 0x40)}},
      {"P_ON_P_UpDown each arrow",
       [](PosRig& p) {
         p.get<tk::UpDown>("P_ON_P_UpDown").userUp();
         // Settling lets the first arrow's frame be answered before the second arrow is pressed,
         // so both go out in order: up from 1 sends 2, then down sends 1.
         p.rig.settle();
         p.get<tk::UpDown>("P_ON_P_UpDown").userDown();
       },
       {frame(0x84, 0x8D, 0x02), frame(0x84, 0x8D, 0x01)}},
      {"P_ON_POS ON", [](PosRig& p) { p.get<tk::RadioGroup>("P_ON_POS").userSelect(1); }, {frame(0x84, 0x8F, 0x01)}},
  };
  for (const Case& c : cases) {
    PosRig r;
    r.showPos();
    EXPECT_EQ(r.act(c.gesture), c.sent) << c.what;
  }
}

TEST(Positions, PositionUpDownsWrapAtBothEnds) {
  struct Case {
    const char* name;
    int min;
  };
  const Case cases[] = {{"PosSaveUD", 1}, {"PosUpDown1", 1}, {"AlarmUpDown1", 1},
                        {"P_ON_P_UpDown", 1}, {"AlSaveUD", 0}, {"DefPosUD", 0}};
  PosRig r;
  for (const Case& c : cases) {
    auto& ud = r.get<tk::UpDown>(c.name);
    // From the top value, up wraps to the control's lowest value (1, or 0 where 0 means none), and
    // down wraps back to 64, which the buddy edit must show as well.
    ud.setPosition(64);
    ud.userUp();
    EXPECT_EQ(ud.position(), c.min) << c.name;
    ud.userDown();
    EXPECT_EQ(ud.position(), 64) << c.name;
    EXPECT_EQ(ud.buddy()->text(), "64") << c.name;
    // Lets anything the arrows sent be answered before the next control is tried on the same rig.
    r.rig.settle();
  }
}

// "Save" stores the zoom; the answer sends the focus to the same position when its text is
// complete.
TEST(Positions, SaveStoresZoomThenFocusInTwoHalves) {
  struct Case {
    const char* what;
    std::string zoom, focus;
    std::vector<Frame> sent;
  };
  // Zoom "0123" goes out as 0x007B and focus "0456" as 0x01C8, "-010" as 0xFFF6 and "12345" as
  // 0x3039. A zoom that is not a full value sends nothing, while a focus that is not complete
  // leaves only the zoom half sent.
  const Case cases[] = {
      {"both", "0123", "0456", {frame(0x84, 0x80, 3, 0x00, 0x7B), frame(0x84, 0x81, 3, 0x01, 0xC8)}},
      {"negative focus", "0000", "-010", {frame(0x84, 0x80, 3, 0, 0), frame(0x84, 0x81, 3, 0xFF, 0xF6)}},
      {"focus incomplete", "0123", "045", {frame(0x84, 0x80, 3, 0x00, 0x7B)}},
      {"focus empty", "0123", "", {frame(0x84, 0x80, 3, 0x00, 0x7B)}},
      {"zoom incomplete", "012", "0456", {}},
      // A value the display writes in five digits goes back as it is shown.
      {"five-digit zoom", "12345", "0456", {frame(0x84, 0x80, 3, 0x30, 0x39), frame(0x84, 0x81, 3, 0x01, 0xC8)}},
  };
  for (const Case& c : cases) {
    PosRig r;
    r.showPos();
    // Position 3 goes out as C2 3 in both halves and lands in presets[2].
    r.get<tk::UpDown>("PosSaveUD").setPosition(3);
    r.get<tk::Edit>("PosZoom").setText(c.zoom);
    r.get<tk::Edit>("PosFocus").setText(c.focus);
    EXPECT_EQ(r.act([](PosRig& p) { p.get<tk::Button>("PosSave").userClick(); }), c.sent) << c.what;
    if (c.sent.size() == 2) {
      // The focus the camera stored must equal the 16-bit value built from the last two bytes of
      // the focus frame.
      EXPECT_EQ(r.cam->presets[2].focus, uint16_t(c.sent[1][3] << 8 | c.sent[1][4])) << c.what;
      EXPECT_EQ(r.get<tk::Edit>("PosFocus").text(), c.focus) << c.what;  // the camera's answer
    }
    EXPECT_EQ(r.rig.mw->link->busy(), 0) << c.what;
  }
}

TEST(Positions, SaveStopsAfterAnErrorAnswerAndKeepsItsPositionNumber) {
  PosRig r;
  r.showPos();
  r.get<tk::Edit>("PosZoom").setText("0123");
  r.get<tk::Edit>("PosFocus").setText("0456");

  // The injected error reply answers the zoom half, so the focus half never goes out.
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  // PosSaveUD is still at its start value 1, so the zoom goes to position 1.
  EXPECT_EQ(r.act([](PosRig& p) { p.get<tk::Button>("PosSave").userClick(); }), (std::vector<Frame>{frame(0x84, 0x80, 1, 0x00, 0x7B)}));
  EXPECT_EQ(r.rig.mw->link->busy(), 0);

  // The arrow pressed while the zoom half is on the line does not move the focus half.
  auto sent = r.act([](PosRig& p) {
    p.get<tk::Button>("PosSave").userClick();
    p.get<tk::UpDown>("PosSaveUD").userUp();
  });
  EXPECT_EQ(sent, (std::vector<Frame>{frame(0x84, 0x80, 1, 0x00, 0x7B), frame(0x84, 0x81, 1, 0x01, 0xC8)}));
  EXPECT_EQ(r.cam->presets[0].zoom, 123);
  EXPECT_EQ(r.cam->presets[0].focus, 456);
  // Position 2 keeps its seeded focus, which shows the arrow pressed during the save did not
  // redirect the focus half.
  EXPECT_EQ(r.cam->presets[1].focus, 2002);
}

// One answer to 0x84 0x10, two readings: "Pos" shows the power-on position in force (0 = none),
// "EASY2" the on/off switch and the stored number.
TEST(Positions, PowerOnAnswerReadsOnBothPages) {
  PosRig r;
  // The module is needed to call its two reply handlers directly.
  auto* pos = r.rig.mw->modules.find<velnor::Positions>();
  ASSERT_NE(pos, nullptr);
  struct Case {
    bool on;
    int defPos, onItem, number;
  };
  for (const Case c : {Case{true, 17, 1, 17}, Case{false, 0, 0, 17}}) {
    r.cam->powerOn = c.on;
    r.cam->powerOnNumber = 17;
    Frame reply{0x84, 0x10};
    // The simulator builds the reply it would send to 84 10; its first seven bytes are copied into
    // the link buffer from index 7, where the handlers read an answer.
    ASSERT_TRUE(r.cam->answer(frame(0x84, 0x10), reply));
    for (int i = 0; i < 7; ++i) r.rig.mw->link->buf[7 + i] = reply[static_cast<size_t>(i)];
    // Both handlers decode the same buffered answer: with power-on off, DefPosUD shows 0 while
    // P_ON_P_UpDown still shows the stored 17.
    pos->PosSet4();
    pos->PONPOSSet();
    EXPECT_EQ(r.get<tk::UpDown>("DefPosUD").position(), c.defPos);
    EXPECT_EQ(r.get<tk::RadioGroup>("P_ON_POS").itemIndex(), c.onItem);
    EXPECT_EQ(r.get<tk::UpDown>("P_ON_P_UpDown").position(), c.number);
  }
}

TEST(Positions, PositionValueAcceptsWhatTheDisplayWrites) {
  EXPECT_EQ(velnor::positionValue("0123"), 123);
  EXPECT_EQ(velnor::positionValue("-010"), 0xFFF6);
  EXPECT_EQ(velnor::positionValue("-000"), 0);
  EXPECT_EQ(velnor::positionValue("12a4"), 0);  // four characters: sent, as zero
  EXPECT_EQ(velnor::positionValue("32767"), 0x7FFF);
  EXPECT_EQ(velnor::positionValue("32768"), std::nullopt);
  // A five-character text is refused when it has a leading zero as well as when it is above 32767,
  // and three characters are refused outright.
  EXPECT_EQ(velnor::positionValue("09999"), std::nullopt);
  EXPECT_EQ(velnor::positionValue("123"), std::nullopt);
}
