#include <gtest/gtest.h>

#include "lens_support.h"
#include "toolkit/value_text.h"

using namespace lens_testing;

namespace {

const uint8_t kRegisters[] = {0x67, 0x06, 0x6C, 0x65, 0x73, 0x74, 0x6D, 0x6F, 0x70, 0x75, 0x76};
const char* const kEdits[] = {"MG67", "HS06", "XH6C", "YC65", "VN73", "VN74", "XA6D", "DH6F", "DH70", "VR75", "VR76"};

std::vector<Frame> registerReads() {
  std::vector<Frame> out;
  for (uint8_t reg : kRegisters) out.push_back(frame(0x94, reg));
  return out;
}

}  // namespace

TEST(Dptz, NegativeOffsetsTravelAsSignedBytes) {
  LensRig r;
  r.show("Len");
  r.get<tk::UpDown>("dpt_yud").setPosition(-54);  // from code: sends nothing
  r.get<tk::UpDown>("dpt_xud").setPosition(-71);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});
  EXPECT_EQ(r.act([&] { r.get<tk::UpDown>("dpt_xud").userDown(); }), std::vector<Frame>{lensFrame(0xC0, 0xB8, 0xCA, 0x08)});
  EXPECT_EQ(r.act([&] { r.get<tk::UpDown>("dpt_xud").userDown(); }), std::vector<Frame>{lensFrame(0xC0, 0xB8, 0xCA, 0x08)});
  EXPECT_EQ(r.cam->x, -72);
  EXPECT_EQ(r.cam->y, -54);
  r.get<tk::UpDown>("dpt_xud").setPosition(0);
  r.show("EASY");
  r.show("Len");
  EXPECT_EQ(r.get<tk::UpDown>("dpt_xud").position(), -72);
  EXPECT_EQ(r.get<tk::Edit>("dpt_ye").text(), "-54");
}

// W goes out as its low eight bits and a reply byte of 0 reads back as 256, so the spinner's
// whole range survives the trip to the camera and back.
TEST(Dptz, WidthRoundTripsOverTheSpinnersWholeRange) {
  for (int w : {8, 9, 127, 128, 200, 255, 256}) {
    LensRig r;
    r.show("Len");
    auto& wud = r.get<tk::UpDown>("dpt_wud");
    wud.setPosition(w - 1);
    if (w == 8) wud.setPosition(9);
    auto sent = r.act([&] { w == 8 ? wud.userDown() : wud.userUp(); });
    EXPECT_EQ(sent, std::vector<Frame>{lensFrame(0xC0, 0, 0, static_cast<uint8_t>(w & 0xFF))}) << w;
    wud.setPosition(100);
    r.show("EASY");
    r.show("Len");
    EXPECT_EQ(wud.position(), w);
    EXPECT_EQ(r.get<tk::Edit>("dpt_w").text(), std::to_string(w));
  }
}

TEST(Dptz, ReadRunsTheElevenRegisterChainInOrder) {
  LensRig r;
  r.show("EEP");
  for (size_t i = 0; i < std::size(kRegisters); ++i) r.rig.cam.mem.dsp[kRegisters[i]] = static_cast<uint16_t>(0x1100 + i);
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("DZR").userClick(); }), registerReads());
  for (size_t i = 0; i < std::size(kRegisters); ++i)
    EXPECT_EQ(r.get<tk::Edit>(kEdits[i]).text(), velnor::text::hex4(static_cast<uint16_t>(0x1100 + i))) << kEdits[i];
  EXPECT_EQ(r.get<tk::Edit>("dze").text(), "0000");  // the low byte of register 0x67
  EXPECT_EQ(r.session().eepSubMode, 9);
  EXPECT_FALSE(r.busy());
}

// A typed magnification is confirmed by the camera; if the window did not stop, the registers
// are read back, and the edit keeps what was typed.
TEST(Dptz, MagnificationWriteReadsTheRegistersBackUnlessStopped) {
  LensRig r;
  r.show("EEP");
  auto sent = r.act([&] { r.retype("dze", "0123"); });
  EXPECT_EQ(sent, then(lensFrame(0xC0, 0, 0, 0x23), registerReads()));
  EXPECT_EQ(r.get<tk::Edit>("dze").text(), "0123");
  EXPECT_EQ(r.get<tk::Edit>("MG67").text(), "0023");
  EXPECT_EQ(r.session().zoomWrite, 0);
  EXPECT_FALSE(r.get<tk::CheckBox>("DZStop").checked());

  sent = r.act([&] { r.get<tk::CheckBox>("DZStop").userClick(); });
  EXPECT_EQ(sent, std::vector<Frame>{lensFrame(0xC0, 0x01, 0, 0x23)});
  EXPECT_TRUE(r.get<tk::CheckBox>("DZStop").checked());

  // The register reads now show the camera's magnification in the edit again.
  EXPECT_EQ(r.act([&] { r.get<tk::Button>("DZR").userClick(); }), registerReads());
  EXPECT_EQ(r.get<tk::Edit>("dze").text(), "0023");
}

TEST(Dptz, ReadShowsTheCamerasMagnificationAfterACutShortConfirm) {
  LensRig r;
  r.show("EEP");
  r.rig.cam.mem.dsp[0x67] = 0x0042;
  r.session().zoomWrite = 1;  // a confirm chain ended by an error before register 0x06
  r.act([&] { r.get<tk::Button>("DZR").userClick(); });
  EXPECT_EQ(r.get<tk::Edit>("dze").text(), "0042");
}

TEST(Dptz, MagnificationSpinButtonWraps) {
  struct Case {
    const char* start;
    bool up;
    const char* shown;
    uint8_t sent;
  };
  for (const Case& c : {Case{"00FF", true, "0000", 0x00}, Case{"0000", false, "00FF", 0xFF},
                        Case{"0123", true, "0000", 0x00}, Case{"0123", false, "0122", 0x22}}) {
    LensRig r;
    r.show("EEP");
    r.retype("dze", c.start);
    r.rig.settle();
    auto& spin = r.get<tk::SpinButton>("dzespn");
    auto sent = r.act([&] { c.up ? spin.userUp() : spin.userDown(); });
    EXPECT_EQ(r.get<tk::Edit>("dze").text(), c.shown) << c.start;
    ASSERT_FALSE(sent.empty()) << c.start;
    EXPECT_EQ(sent.front(), lensFrame(0xC0, 0, 0, c.sent)) << c.start;
  }
}

TEST(Dptz, RegisterEditWritesOnlyFourHexDigitsAndReadsNothingBack) {
  LensRig r;
  r.show("EEP");
  EXPECT_EQ(r.act([&] { r.retype("XH6C", "12G4"); }), std::vector<Frame>{});
  EXPECT_EQ(r.act([&] { r.retype("XH6C", "0FA0"); }), std::vector<Frame>{frame(0x96, 0x6C, 0x0F, 0xA0)});
  EXPECT_EQ(r.rig.cam.mem.dsp[0x6C], 0x0FA0);
  EXPECT_FALSE(r.busy());

  // "Read" while a command is outstanding changes neither the sub-mode nor the link.
  r.session().eepSubMode = 0;
  r.nextReplyLate(500);
  r.retype("DH70", "0001");
  r.session().eepSubMode = 0;
  r.rig.forget();
  r.get<tk::Button>("DZR").userClick();
  EXPECT_EQ(r.session().eepSubMode, 0);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{});
}
