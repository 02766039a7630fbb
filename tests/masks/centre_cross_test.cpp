/*
 * Drives the RM page's centre cross against a simulated mask camera and checks the frames each
 * button sends. RmRig seeds the simulator's centre and offsets before connecting and opening the
 * page, and press records only what one click sends. The cases cover the page's reads, drawing and
 * clearing the two bars, an error reply part way through, clipping at the picture edge, and moving
 * and storing the offsets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camsim/sim_masks.h"
#include "masks/centre_cross.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using testing_rig::Rig;

namespace {

struct RmRig : Rig {
  std::shared_ptr<camsim::MaskSim> sim;
  velnor::CentreCross* cross;
  RmRig(uint8_t centreH, uint8_t centreV, int16_t h, int16_t v) {
    // The simulator is installed and set before connect() and page("RM"), so the page's first
    // reads already see these values.
    sim = camsim::installMaskSim(cam);
    sim->centreH = centreH;
    sim->centreV = centreV;
    sim->hOffset = h;
    sim->vOffset = v;
    cross = mw->modules.find<velnor::CentreCross>();
    connect();
    page("RM");
  }
  std::vector<Frame> press(const std::string& button) {
    // forget() drops the frames sent while connecting and by earlier presses, so the list returned
    // holds only this click's frames.
    forget();
    get<tk::Button>(button).userClick();
    settle();
    return take();
  }
};

}  // namespace

TEST(CentreCross, PageReadsCentreAndBothOffsets) {
  Rig rig;
  auto sim = camsim::installMaskSim(rig.cam);
  sim->hOffset = 2;
  sim->vOffset = -3;
  rig.connect();
  rig.forget();
  rig.page("RM");
  EXPECT_EQ(rig.take(), (std::vector<Frame>{frame(0x88, 0x03), frame(0x88, 0x20), frame(0x88, 0x21)}));
  // An offset shows as four characters with its sign: 2 becomes 0002 and -3 becomes -003.
  EXPECT_EQ(rig.get<tk::Edit>("opt_h").text(), "0002");
  EXPECT_EQ(rig.get<tk::Edit>("opt_v").text(), "-003");
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

TEST(CentreCross, OnDrawsBothBarsInEightCommandsAndOffSwitchesThem) {
  RmRig rig(0x50, 0x3C, 0, 0);
  // Bar 0 runs H from 0 to twice the centre (2 * 0x50 = 0xA0) and V one step either side of it
  // (0x3C gives 3B..3D); bar 1 is the same turned, with H 4F..51 and V 0..0x78.
  EXPECT_EQ(rig.press("opt_on"), (std::vector<Frame>{
                                     frame(0x88, 0x81, 0x00, 0x01, 0x00),
                                     frame(0x88, 0x83, 0x00, 0x01, 0x00),
                                     frame(0x88, 0x85, 0x00, 0x00, 0xA0),
                                     frame(0x88, 0x87, 0x00, 0x3B, 0x3D),
                                     frame(0x88, 0x81, 0x01, 0x01, 0x00),
                                     frame(0x88, 0x83, 0x01, 0x01, 0x00),
                                     frame(0x88, 0x85, 0x01, 0x4F, 0x51),
                                     frame(0x88, 0x87, 0x01, 0x00, 0x78),
                                 }));
  EXPECT_EQ(rig.cross->crossStep(), 0);
  EXPECT_EQ(rig.mw->link->busy(), 0);
  const auto& a = rig.sim->live[0];
  const auto& b = rig.sim->live[1];
  EXPECT_TRUE(a.on && a.connect && b.on && b.connect);
  EXPECT_EQ(rig.sim->stored[0].on, 0);  // the cross is never stored

  EXPECT_EQ(rig.press("opt_off"), (std::vector<Frame>{frame(0x88, 0x81, 0x00, 0x00, 0x00)}));
  EXPECT_EQ(rig.press("opt_off2"), (std::vector<Frame>{frame(0x88, 0x81, 0x01, 0x00, 0x00)}));
  EXPECT_FALSE(rig.sim->live[0].on || rig.sim->live[1].on);
}

TEST(CentreCross, AnErrorReplyStopsTheCrossAndTheNextOnStartsAfresh) {
  RmRig rig(0x50, 0x3C, 0, 0);
  rig.cam.inject(camsim::Fault::ErrorReply);
  // The error reply ends the sequence after its first frame and frees the link; the next press
  // sends all eight, so no step carries over.
  EXPECT_EQ(rig.press("opt_on").size(), 1u);
  EXPECT_EQ(rig.mw->link->busy(), 0);
  EXPECT_EQ(rig.press("opt_on").size(), 8u);
  EXPECT_EQ(rig.cross->crossStep(), 0);
}

TEST(CentreCross, BarsEndAtThePictureEdgeForACentreNearIt) {
  RmRig rig(0x90, 0x00, 0, 0);
  // With centre H 0x90, twice it is 0x120, which as a byte would be 0x20, so the end is held at
  // 0xFF; centre V 0 minus one would be 0xFF, so the start stays at 00.
  auto sent = rig.press("opt_on");
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[2], frame(0x88, 0x85, 0x00, 0x00, 0xFF));  // not 0x20
  EXPECT_EQ(sent[3], frame(0x88, 0x87, 0x00, 0x00, 0x01));  // not 0xFF..0x01
  EXPECT_EQ(sent[6], frame(0x88, 0x85, 0x01, 0x8F, 0x91));
  EXPECT_EQ(sent[7], frame(0x88, 0x87, 0x01, 0x00, 0x00));
}

TEST(CentreCross, OffsetKeysAndWrite) {
  RmRig rig(0x50, 0x3C, 0, 0);
  // Each move sends the new offset as a signed 16-bit word (-1 is FF FF) with a last byte of 00;
  // opt_write sends the same words ending in 01, and only those change the simulator's stored
  // offsets.
  EXPECT_EQ(rig.press("opt_up"), (std::vector<Frame>{frame(0x88, 0xA1, 0xFF, 0xFF, 0x00)}));
  EXPECT_EQ(rig.get<tk::Edit>("opt_v").text(), "-001");
  EXPECT_EQ(rig.press("opt_right"), (std::vector<Frame>{frame(0x88, 0xA0, 0x00, 0x01, 0x00)}));
  EXPECT_EQ(rig.get<tk::Edit>("opt_h").text(), "0001");

  RmRig w(0x50, 0x3C, 2, -3);
  EXPECT_EQ(w.press("opt_write"),
            (std::vector<Frame>{frame(0x88, 0xA0, 0x00, 0x02, 0x01), frame(0x88, 0xA1, 0xFF, 0xFD, 0x01)}));
  EXPECT_EQ(w.sim->storedHOffset, 2);
  EXPECT_EQ(w.sim->storedVOffset, -3);
  // Moving the H offset after a "WRITE" stores nothing, neither H nor V.
  EXPECT_EQ(w.press("opt_down"), (std::vector<Frame>{frame(0x88, 0xA1, 0xFF, 0xFE, 0x00)}));
  EXPECT_EQ(w.press("opt_left"), (std::vector<Frame>{frame(0x88, 0xA0, 0x00, 0x01, 0x00)}));
  EXPECT_EQ(w.sim->storedVOffset, -3);
  EXPECT_EQ(w.sim->storedHOffset, 2);
  // Nor after a "WRITE" the camera refused.
  w.cam.inject(camsim::Fault::ErrorReply);
  EXPECT_EQ(w.press("opt_write").size(), 1u);
  EXPECT_EQ(w.press("opt_right"), (std::vector<Frame>{frame(0x88, 0xA0, 0x00, 0x02, 0x00)}));
}
