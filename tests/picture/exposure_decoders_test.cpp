// The exposure and backlight decoders: conversions, clamping into the controls' ranges, the
// enabling rules, and the copies they keep equal on every page. Each runs as a reply handler
// runs it, with the link busy, so none of the control events it raises may send anything.
#include <gtest/gtest.h>

#include <utility>

#include "exposure_support.h"

using picture_rig::ExposureRig;

namespace {

using Expect = std::vector<std::pair<const char*, const char*>>;

// One decoder run: r1 to r4 follow a leading 0x81 in the reply. Each expected pair names a
// control, or NAME.enabled for its enabling, with the text it should read.
struct DecodeCase {
  const char* what;
  void (*decoder)(ExposureRig&);
  uint8_t r1, r2, r3, r4;
  Expect expect;
};

// Plain functions, so each decoder fits the function pointer in DecodeCase.
void agcSet(ExposureRig& r) { r.exposure().AGCSet(); }
void agcSet2(ExposureRig& r) { r.exposure().AGCSet2(); }
void alcSet(ExposureRig& r) { r.exposure().ALCSet(); }
void aesSet(ExposureRig& r) { r.exposure().AESSet(); }
void peakSet(ExposureRig& r) { r.exposure().PeakSet(); }
void blcSet(ExposureRig& r) { r.backlight().BLCSet(); }

// Worked numbers: AGC level 9 and SENS 12 both clamp to item 8, and BLC level 8 clamps to 7. AES
// shutter 9 clamps the level to 8, while the box shows -1, no item selected. ALC mode 2 is not
// auto, so it selects FIX. AES mode 2 sets AES to FIX yet leaves FAES on 1, because only mode 1
// moves the factory switch to 0.
const DecodeCase kCases[] = {
    {"levels beyond the last item select it", agcSet, 0x00, 0x01, 0x09, 0x0C,
     {{"ASPriority", "1"}, {"AGCLv", "8"}, {"AGCBar", "8"}, {"SENSLv", "8"}, {"SENSBar", "8"}, {"FSENS", "1"}}},
    {"SENS off shows factory OFF", agcSet, 0x00, 0x00, 0x02, 0x00,
     {{"ASPriority", "0"}, {"AGCLv", "2"}, {"AGCBar", "2"}, {"SENSLv", "0"}, {"FSENS", "0"}}},
    {"current state as hex", agcSet2, 0x01, 0x0A, 0xFF, 0x00, {{"ALCNow", "0A"}, {"AGCNow", "FF"}, {"AESNow", "00"}}},
    {"ALC auto", alcSet, 0x10, 0x00, 0x03, 0x05,
     {{"ALC", "0"}, {"ALCE", "0"}, {"ALCAutoLv", "3"}, {"ALCAutoBar", "3"}, {"ALCFixLv", "5"}, {"ALCFixBar", "5"},
      {"ALCAutoLv.enabled", "1"}, {"ALCAutoBar.enabled", "1"}, {"ALCFixLv.enabled", "0"}, {"ALCFixBar.enabled", "0"}}},
    {"an unknown ALC mode counts as FIX", alcSet, 0x92, 0x02, 0x0B, 0x08,
     {{"ALC", "1"}, {"ALCE", "1"}, {"ALCAutoLv", "8"}, {"ALCAutoBar", "8"}, {"ALCAutoLv.enabled", "0"},
      {"ALCAutoBar.enabled", "0"}, {"ALCFixLv.enabled", "1"}, {"ALCFixBar.enabled", "1"}}},
    {"AES FIX, shutter beyond the list", aesSet, 0x20, 0x01, 0x02, 0x09,
     {{"AES", "1"}, {"AESE", "1"}, {"FAES", "0"}, {"AESAutoLv", "2"}, {"AESAutoBar", "2"}, {"AESFixLv", "8"},
      {"AESFixBox", "-1"}, {"AESAutoLv.enabled", "0"}, {"AESAutoBar.enabled", "0"}, {"AESFixLv.enabled", "1"},
      {"AESFixBox.enabled", "1"}}},
    {"AES auto", aesSet, 0xA0, 0x00, 0x04, 0x03,
     {{"AES", "0"}, {"AESE", "0"}, {"FAES", "1"}, {"AESFixLv", "3"}, {"AESFixBox", "3"}, {"AESAutoLv.enabled", "1"},
      {"AESAutoBar.enabled", "1"}, {"AESFixLv.enabled", "0"}, {"AESFixBox.enabled", "0"}}},
    {"only mode 1 is the factory FIX", aesSet, 0x20, 0x02, 0x00, 0x00, {{"AES", "1"}, {"FAES", "1"}}},
    {"PEAK carries BLC on/off", peakSet, 0x40, 0x01, 0x0C, 0x01,
     {{"PEAK", "1"}, {"PeakOnBar", "8"}, {"BLC", "1"}, {"BLCE", "1"}}},
    {"BLC on carries PEAK, level clamps to MAX", blcSet, 0x30, 0x01, 0x08, 0x01,
     {{"BLC", "1"}, {"BLCE", "1"}, {"BLCLv", "7"}, {"BLCSensBar", "7"}, {"PEAK", "1"}, {"BLCLv.enabled", "1"},
      {"BLCArea.enabled", "1"}, {"BLCSensBar.enabled", "1"}, {"BLCPanel.enabled", "1"}}},
    {"BLC off disables level and both grids", blcSet, 0xB0, 0x00, 0x02, 0x00,
     {{"BLC", "0"}, {"BLCE", "0"}, {"BLCLv", "2"}, {"BLCSensBar", "2"}, {"PEAK", "0"}, {"BLCLv.enabled", "0"},
      {"BLCArea.enabled", "0"}, {"BLCSensBar.enabled", "0"}, {"BLCPanel.enabled", "0"}}},
};

}  // namespace

// The cases run in order on one rig, so each sees the controls the previous cases left behind.
TEST(ExposureDecoders, WriteEveryCopyClampedWithTheirEnablingAndSendNothing) {
  ExposureRig r;
  r.rig.connect();
  for (const DecodeCase& c : kCases) {
    auto sent = r.decode([&] { c.decoder(r); }, 0x81, c.r1, c.r2, c.r3, c.r4);
    // decode keeps the link busy, so any send a raised control event attempts is refused, and sent
    // must be empty.
    EXPECT_TRUE(sent.empty()) << c.what;
    for (auto& [name, value] : c.expect) EXPECT_EQ(r.value(name), value) << c.what << ": " << name;
  }
}

TEST(ExposureDecoders, BacklightOffKeepsTheTicksOfTheDisabledGrids) {
  ExposureRig r;
  r.rig.connect();
  // The area reply ticks BLCCheck01 and BLCCheck24 on both grids. The BLC off reply that follows
  // disables the area, but it must leave those ticks in place.
  r.decode([&] { r.backlight().BLCAreaSet1(); }, 0x81, 0x31, 0x01, 0x00, 0x80);
  r.decode([&] { r.backlight().BLCSet(); }, 0x81, 0x30, 0x00, 0x00, 0x00);
  for (const char* box : {"BLCCheck01", "BLCCheck24", "BLCCheck01E", "BLCCheck24E"}) EXPECT_EQ(r.value(box), "1") << box;
  EXPECT_EQ(r.value("BLCArea.enabled"), "0");
}
