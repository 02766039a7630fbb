/*
 * Exercises the privacy mask group of the masks module. Each on/off, connect and position control
 * sends one 0x88 write carrying the mask number, with the sub-command's low bit cleared when
 * pm_saveE is ticked. The WriteCase table runs each gesture on a freshly connected rig after
 * forget and expects exactly its frames and an idle link. A read test installs the mask simulator
 * and a ReplyRow chain that walks the summary, then H and V of masks 0..3; it checks the controls
 * are filled without any write going back, and that a mask number past 3 changes nothing. A last
 * test restarts the simulator to show which writes survive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camsim/sim_masks.h"
#include "link/reply_table.h"
#include "masks/masks.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using testing_rig::Rig;

namespace {

velnor::Masks& masksOf(Rig& rig) { return *rig.mw->modules.find<velnor::Masks>(); }

// A gesture run on a connected rig and the exact frames it must send; what names the case in the
// trace.
struct WriteCase {
  const char* what;
  std::function<void(Rig&)> gesture;
  std::vector<Frame> sent;
};

}  // namespace

TEST(PrivacyMasks, EachControlSendsItsWrite) {
  // Captured by reference in the gestures below so their lookups stay short.
  auto ud = [](Rig& rig, const std::string& n) -> tk::UpDown& { return rig.get<tk::UpDown>(n); };
  // Sub-commands in the table: 0x81/0x80 for on-off not stored/stored, 0x83 for connect, 0x85/0x84
  // for the horizontal pair and 0x87 for the vertical pair; pair frames carry start then end. For
  // example, MASK2 with H start 5 and end 10, arrow up: the end becomes 11 and the frame is 0x01
  // 0x05 0x0B, mask index 1.
  const WriteCase cases[] = {
      {"A on, not stored", [](Rig& r) { r.get<tk::RadioGroup>("MASK1OnOffE").userSelect(1); },
       {frame(0x88, 0x81, 0x00, 0x01)}},
      {"D on, stored",
       [](Rig& r) {
         // Ticking pm_saveE sends nothing itself, since only the on-off frame is expected.
         r.get<tk::CheckBox>("pm_saveE").userClick();
         r.get<tk::RadioGroup>("MASK4OnOffE").userSelect(1);
       },
       {frame(0x88, 0x80, 0x03, 0x01)}},
      {"C connected", [](Rig& r) { r.get<tk::CheckBox>("MASK3Conn").userClick(); }, {frame(0x88, 0x83, 0x02, 0x01)}},
      {"B H end up from 10 sends the pair",
       [&](Rig& r) {
         ud(r, "MASK2_HSUD").setPosition(5);
         ud(r, "MASK2_HEUD").setPosition(10);
         // setPosition sends nothing; only the arrow press sends, and it sends the start together
         // with the end.
         ud(r, "MASK2_HEUD").userUp();
       },
       {frame(0x88, 0x85, 0x01, 0x05, 0x0B)}},
      {"the same, stored",
       [&](Rig& r) {
         r.get<tk::CheckBox>("pm_saveE").userClick();
         ud(r, "MASK2_HSUD").setPosition(5);
         ud(r, "MASK2_HEUD").setPosition(10);
         ud(r, "MASK2_HEUD").userUp();
       },
       {frame(0x88, 0x84, 0x01, 0x05, 0x0B)}},
      {"C V end down sends V start with it",
       [&](Rig& r) {
         ud(r, "MASK3_VSUD").setPosition(0x20);
         ud(r, "MASK3_VEUD").setPosition(0x40);
         ud(r, "MASK3_VEUD").userDown();
       },
       {frame(0x88, 0x87, 0x02, 0x20, 0x3F)}},
      {"A V start stays at 0",
       [&](Rig& r) {
         ud(r, "MASK1_VEUD").setPosition(9);
         // The start is already 0 and cannot go lower, yet the arrow still sends the pair with end
         // 9.
         ud(r, "MASK1_VSUD").userDown();
       },
       {frame(0x88, 0x87, 0x00, 0x00, 0x09)}},
      {"D H start stays at 255 and still sends",
       [&](Rig& r) {
         ud(r, "MASK4_HEUD").setPosition(255);
         ud(r, "MASK4_HSUD").setPosition(255);
         ud(r, "MASK4_HSUD").userUp();
       },
       {frame(0x88, 0x85, 0x03, 0xFF, 0xFF)}},
      {"typing sends nothing; the next arrow starts from the typed value",
       [&](Rig& r) {
         auto& hs = r.get<tk::Edit>("MASK1_HS");
         hs.userClear();
         hs.userType('4');
         hs.userType('0');
         // Settles before checking, so a write triggered by the typing would show up here.
         r.settle();
         EXPECT_TRUE(r.take().empty());
         ud(r, "MASK1_HEUD").setPosition(0x50);
         // Starts from the typed 40, so the frame carries 41 with the end 0x50.
         ud(r, "MASK1_HSUD").userUp();
       },
       {frame(0x88, 0x85, 0x00, 41, 0x50)}},
      {"FMASK is always stored and ends an upload's routing",
       [](Rig& r) {
         // Set beforehand so the test can see the FMASK write return it to 0.
         r.mw->session.facUpload = 1;
         r.get<tk::RadioGroup>("FMASK").userSelect(1);
         EXPECT_EQ(r.mw->session.facUpload, 0);
       },
       {frame(0x88, 0x80, 0x00, 0x01)}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.connect();
    // Drops the connect traffic so take() holds only the gesture's frames.
    rig.forget();
    c.gesture(rig);
    rig.settle();
    EXPECT_EQ(rig.take(), c.sent);
    // Each write's reply must leave the link idle.
    EXPECT_EQ(rig.mw->link->busy(), 0);
  }
}

TEST(PrivacyMasks, ReadsFillTheGroupWithoutSendingAnythingBack) {
  Rig rig;
  auto sim = camsim::installMaskSim(rig.cam);
  const uint8_t on[4] = {1, 0, 1, 0}, conn[4] = {0, 1, 0, 0};
  for (uint8_t m = 0; m < 4; ++m) {
    // Per mask: on, connect, then four position bytes, which the checks below read back as hs, he,
    // vs and ve.
    sim->live[m] = {on[m], conn[m], static_cast<uint8_t>(0x10 + m), static_cast<uint8_t>(0x20 + m),
                    static_cast<uint8_t>(0x30 + m), static_cast<uint8_t>(0xF0 + m)};
  }
  rig.connect();
  velnor::Masks& masks = masksOf(rig);
  auto& link = *rig.mw->link;
  // The mask passes of a page chain: summary, then H and V of masks 0..3, each mask number
  // taken from the reply.
  const std::vector<velnor::ReplyRow> chain = {
      {0x88, 0x00, [&] { masks.MASKESet(); }, [&] { masks.MASKE_HRead(0); }},
      {0x88, 0x01, [&] { masks.MASKE_HSet(); },
       [&] { link.R(2) < 3 ? masks.MASKE_HRead(link.R(2) + 1) : masks.MASKE_VRead(0); }},
      {0x88, 0x02, [&] { masks.MASKE_VSet(); },
       [&] {
         if (link.R(2) < 3) masks.MASKE_VRead(link.R(2) + 1);
       }},
  };
  // The chain runs from the router's "Trans_end_AGC" reply handler.
  rig.mw->router->setReplyHandler("Trans_end_AGC", [&] { velnor::runReplyTable(link, chain); });
  rig.page("EASY2");
  // Opening EASY2 sends reads of its own; they are discarded so only MASKERead's chain is
  // compared.
  rig.forget();
  masks.MASKERead();
  rig.settle();

  std::vector<Frame> expected = {frame(0x88, 0x00)};
  for (uint8_t m = 0; m < 4; ++m) expected.push_back(frame(0x88, 0x01, m));
  for (uint8_t m = 0; m < 4; ++m) expected.push_back(frame(0x88, 0x02, m));
  EXPECT_EQ(rig.take(), expected);  // decoding raised the controls' events, which sent nothing
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const auto& r = masks.mask[static_cast<size_t>(m)];
    EXPECT_EQ(r.onOff->itemIndex(), on[m]);
    EXPECT_EQ(r.conn->checked(), conn[m] == 1);
    EXPECT_EQ(r.hs->position(), 0x10 + m);
    EXPECT_EQ(r.he->position(), 0x20 + m);
    EXPECT_EQ(r.vs->position(), 0x30 + m);
    // ve is checked through its edit, whose text is the decimal value, e.g. "240" for mask 0.
    EXPECT_EQ(r.veEdit->text(), std::to_string(0xF0 + m));
  }
  EXPECT_EQ(rig.get<tk::RadioGroup>("FMASK").itemIndex(), 1);

  // A position reply for a mask the group does not have changes nothing.
  link.setBusyFlag(1);
  // The mask number byte is set to 4, one past the last index 3, and the position bytes to 0x77, a
  // value no mask was given above.
  link.buf[7 + 2] = 4;
  link.buf[7 + 3] = 0x77;
  link.buf[7 + 4] = 0x77;
  // The decoders are called directly on that buffer, with the link marked busy first.
  masks.MASKE_HSet();
  masks.MASKE_VSet();
  for (const auto& r : masks.mask) EXPECT_NE(r.hs->position(), 0x77);
  for (const auto& r : masks.mask) EXPECT_NE(r.vs->position(), 0x77);
}

TEST(PrivacyMasks, SimulatedCameraKeepsOnlyEvenWritesAcrossARestart) {
  Rig rig;
  auto sim = camsim::installMaskSim(rig.cam);
  rig.connect();
  // MASK2 is mask index 1; with pm_saveE unticked this write goes out with the odd sub-command
  // 0x81.
  rig.get<tk::RadioGroup>("MASK2OnOffE").userSelect(1);  // not stored
  rig.settle();
  rig.get<tk::CheckBox>("pm_saveE").userClick();
  // With pm_saveE now ticked, MASK3's connect write (mask index 2) goes out stored.
  rig.get<tk::CheckBox>("MASK3Conn").userClick();  // stored
  rig.settle();
  // After the restart only the stored write remains: mask 1 is off again while mask 2 keeps its
  // connect.
  sim->restart();
  EXPECT_EQ(sim->live[1].on, 0);
  EXPECT_EQ(sim->live[2].connect, 1);
}
