// Every write of the exposure, backlight and ALC page controls: one gesture, the frame it puts
// on the line. Rows run in order against one camera, each choosing a value the control does
// not hold yet (so the gesture really changes it).
#include <gtest/gtest.h>

#include "exposure_support.h"

using picture_rig::ExposureRig;
using picture_rig::Frame;
using testing_rig::frame;

namespace {

enum class G { Select, Slide, Click, Type };

struct WriteCase {
  const char* control;
  G gesture;
  int value;         // item or position
  const char* text;  // typed text
  Frame sent;        // the first frame the gesture sends
};

void perform(ExposureRig& r, const WriteCase& w) {
  tk::Form& f = r.rig.mw->form;
  switch (w.gesture) {
    case G::Select:
      if (auto* g = f.findAs<tk::RadioGroup>(w.control)) g->userSelect(w.value);
      if (auto* b = f.findAs<tk::ComboBox>(w.control)) b->userSelect(w.value);
      break;
    case G::Slide:
      f.get<tk::TrackBar>(w.control).userSlide(w.value);
      break;
    case G::Click:
      if (auto* c = f.findAs<tk::CheckBox>(w.control)) c->userClick();
      if (auto* b = f.findAs<tk::Button>(w.control)) b->userClick();
      break;
    case G::Type:
      for (const char* p = w.text; *p; ++p) f.get<tk::Edit>(w.control).userType(*p);
      break;
  }
}

const WriteCase kWrites[] = {
    {"AGCLv", G::Select, 3, "", frame(0x81, 0x80, 0x03)},
    {"AGCBar", G::Slide, 5, "", frame(0x81, 0x80, 0x05)},
    {"SENSLv", G::Select, 2, "", frame(0x81, 0x81, 0x02)},
    {"SENSBar", G::Slide, 6, "", frame(0x81, 0x81, 0x06)},
    {"FSENS", G::Select, 1, "", frame(0x81, 0x81, 0x04)},  // "ON" stands for x8
    {"FSENS", G::Select, 0, "", frame(0x81, 0x81, 0x00)},
    {"ASPriority", G::Select, 1, "", frame(0x81, 0x82, 0x01)},
    {"ALC", G::Select, 1, "", frame(0x81, 0x90, 0x01)},
    {"ALCE", G::Select, 0, "", frame(0x81, 0x90, 0x00)},
    {"ALCAutoLv", G::Select, 2, "", frame(0x81, 0x91, 0x02)},
    {"ALCAutoBar", G::Slide, 7, "", frame(0x81, 0x91, 0x07)},
    {"ALCFixLv", G::Select, 6, "", frame(0x81, 0x92, 0x06)},
    {"ALCFixBar", G::Slide, 3, "", frame(0x81, 0x92, 0x03)},
    {"AES", G::Select, 1, "", frame(0x81, 0xA0, 0x01)},
    {"AESE", G::Select, 0, "", frame(0x81, 0xA0, 0x00)},
    {"FAES", G::Select, 0, "", frame(0x81, 0xA0, 0x01)},  // "FIX" is listed first
    {"FAES", G::Select, 1, "", frame(0x81, 0xA0, 0x00)},
    {"AESAutoLv", G::Select, 6, "", frame(0x81, 0xA1, 0x06)},
    {"AESAutoBar", G::Slide, 2, "", frame(0x81, 0xA1, 0x02)},
    {"AESFixLv", G::Select, 8, "", frame(0x81, 0xA2, 0x08)},
    {"AESFixBox", G::Select, 5, "", frame(0x81, 0xA2, 0x05)},
    {"PEAK", G::Select, 1, "", frame(0x81, 0xD0, 0x01)},
    {"PeakOnBar", G::Slide, 8, "", frame(0x81, 0xD1, 0x08)},
    {"BLC", G::Select, 1, "", frame(0x81, 0xB0, 0x01)},
    {"BLCE", G::Select, 0, "", frame(0x81, 0xB0, 0x00)},
    {"BLCLv", G::Select, 7, "", frame(0x81, 0xB1, 0x07)},
    {"BLCSensBar", G::Slide, 2, "", frame(0x81, 0xB1, 0x02)},
    {"BLCCheck08", G::Click, 0, "", frame(0x81, 0xB2, 0x80, 0x00, 0x00)},
    {"BLCCheck48", G::Click, 0, "", frame(0x81, 0xB3, 0x00, 0x00, 0x80)},
    {"BLCCheck01", G::Click, 0, "", frame(0x81, 0xB2, 0x81, 0x00, 0x00)},  // the whole half, cell 8 kept
    {"BLCCheck10E", G::Click, 0, "", frame(0x81, 0xB2, 0x00, 0x02, 0x00)},  // the home grid, on its own
    {"BLCCheck25E", G::Click, 0, "", frame(0x81, 0xB3, 0x01, 0x00, 0x00)},
    {"Icpcstop", G::Click, 0, "", frame(0x81, 0xF0, 0x01)},
    {"Icpcstop", G::Click, 0, "", frame(0x81, 0xF0, 0x00)},
    {"IGET", G::Click, 0, "", frame(0x81, 0x70)},
    {"IF5", G::Type, 0, "1234", frame(0x96, 0xF5, 0x12, 0x34)},
    {"I03", G::Type, 0, "aB0f", frame(0x96, 0x03, 0xAB, 0x0F)},
};

}  // namespace

TEST(ExposureWrites, EachGestureSendsItsFrame) {
  ExposureRig r;
  r.rig.connect();
  for (const WriteCase& w : kWrites) {
    auto sent = r.act([&] { perform(r, w); });
    ASSERT_FALSE(sent.empty()) << w.control << " " << w.value;
    EXPECT_EQ(sent.front(), w.sent) << w.control << " " << w.value;
  }
  // Called by the factory panel's handler after the shutter was fixed there; on the home page
  // its answer re-reads the shutter.
  EXPECT_EQ(r.act([&] { r.exposure().ALCAutoWrite(); }), (std::vector<Frame>{frame(0x81, 0x90, 0x00), frame(0x81, 0x20)}));
}

TEST(ExposureWrites, NothingIsSentWhileACommandIsOutstanding) {
  ExposureRig r;
  r.rig.connect();
  r.rig.forget();
  r.link().setBusyFlag(1);
  for (const WriteCase& w : kWrites) perform(r, w);
  r.exposure().ALCAutoWrite();
  r.link().setBusyFlag(0);
  EXPECT_TRUE(r.rig.take().empty());
}

TEST(ExposureWrites, FactorySwitchesLeaveUploadModeOnlyWhenTheySend) {
  ExposureRig r;
  r.rig.connect();
  auto& session = r.rig.mw->session;
  session.facUpload = 1;
  r.link().setBusyFlag(1);
  r.rig.get<tk::RadioGroup>("FAES").userSelect(0);
  EXPECT_EQ(session.facUpload, 1);  // refused: nothing changed
  r.link().setBusyFlag(0);

  EXPECT_EQ(r.act([&] { r.rig.get<tk::RadioGroup>("FAES").userSelect(1); }).front(), frame(0x81, 0xA0, 0x00));
  EXPECT_EQ(session.facUpload, 0);
  session.facUpload = 1;
  EXPECT_EQ(r.act([&] { r.rig.get<tk::RadioGroup>("FSENS").userSelect(1); }).front(), frame(0x81, 0x81, 0x04));
  EXPECT_EQ(session.facUpload, 0);
}
