// The page "EASY2": its nineteen-read chain at the user level against the simulated camera, the
// mask passes that stop at the last mask, and the answers to the writes made on the page.
#include <gtest/gtest.h>

#include "camsim/sim_masks.h"
#include "camsim/sim_motion.h"
#include "lens_motion/motion.h"
#include "picture/easy2_page.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using testing_rig::Rig;

namespace {

// Builds the expected read chain: eleven fixed reads, then one H read per mask and one V read per
// mask, each carrying the mask index as its third byte. With the defaults 4 and 4 that is 11 + 4 +
// 4 = 19 frames, and the early-ending test asks for 11 + 2 + 1 = 14.
std::vector<Frame> easy2Chain(int hMasks = 4, int vMasks = 4) {
  std::vector<Frame> f = {frame(0x81, 0x00), frame(0x81, 0x01), frame(0x83, 0x10), frame(0x85, 0x10),
                          frame(0x85, 0x11), frame(0x85, 0x12), frame(0x85, 0x13), frame(0x86, 0x10),
                          frame(0x86, 0x13), frame(0x84, 0x10), frame(0x88, 0x00)};
  for (uint8_t m = 0; m < hMasks; ++m) f.push_back(frame(0x88, 0x01, m));
  for (uint8_t m = 0; m < vMasks; ++m) f.push_back(frame(0x88, 0x02, m));
  return f;
}

// The sims are installed on rig.cam in their member initializers, so rig must stay declared first.
// The shared pointers let each test set camera state before it connects.
struct Easy2Rig {
  Rig rig{velnor::Level::User};
  std::shared_ptr<camsim::MotionSim> motion = camsim::installMotionSim(rig.cam);
  std::shared_ptr<camsim::MaskSim> masks = camsim::installMaskSim(rig.cam);

  std::string value(const std::string& name) { return rig.mw->form.find(name)->valueText(); }
  bool enabled(const std::string& name) { return rig.mw->form.find(name)->enabled(); }
  velnor::Link& link() { return *rig.mw->link; }
  // Dropping the connection's own frames leaves take() holding only what the page sends later.
  void connect() {
    rig.connect();
    rig.forget();
  }
};

}  // namespace

TEST(Easy2Page, ChainReadsNineteenValuesInOrderAndSendsNothingElse) {
  Easy2Rig r;
  r.motion->detect = 1;
  r.motion->level = 9;
  r.motion->alarmTime = 1;
  r.motion->osd = 1;
  r.motion->area = {0x81, 0, 0, 0, 0, 0x01};
  // live[3] is the fourth mask, so its V start 0x21 and V end 0x42 show in decimal as 33 and 66 on
  // MASK4_VSUD and MASK4_VEUD.
  r.masks->live[3].vStart = 0x21;
  r.masks->live[3].vEnd = 0x42;
  r.connect();
  r.rig.page("EASY2");
  EXPECT_EQ(r.rig.take(), easy2Chain());
  // A busy count of zero means the last reply of the chain freed the link.
  EXPECT_EQ(r.link().busy(), 0);
  const std::pair<const char*, const char*> expected[] = {
      {"MoDetectE", "1"},  {"MoLvE", "7"},       {"MoTimeE", "1"},     {"MoOSDE", "1"},
      {"MoCheck01E", "1"}, {"MoCheck08E", "1"},  {"MoCheck02E", "0"},  {"MoCheck41E", "1"},
      {"MoCheck48E", "0"}, {"MASK4_VSUD", "33"}, {"MASK4_VEUD", "66"},
  };
  for (auto [name, value] : expected) EXPECT_EQ(r.value(name), value) << name;
}

TEST(Easy2Page, MaskPassesEndAtTheLastMaskWhateverTheCameraCounts) {
  Easy2Rig r;
  // A camera that answers the H read of mask 1 as mask 5 and the V read of mask 0 as mask 3.
  auto masks = r.masks;
  // Lets the mask sim answer first, then overwrites the reply's mask index byte. The sim's result
  // still tells whether the command was known.
  r.rig.cam.setClassHandler(0x88, [masks](const Frame& c, Frame& reply) {
    bool known = masks->answer(c, reply);
    if (c[1] == 0x01 && c[2] == 1) reply[2] = 5;
    if (c[1] == 0x02 && c[2] == 0) reply[2] = 3;
    return known;
  });
  r.connect();
  r.rig.page("EASY2");
  // Mask 5 lies past the last of four masks and mask 3 is the last, so the H pass stops after
  // masks 0 and 1 and the V pass after mask 0, giving 11 + 2 + 1 frames.
  EXPECT_EQ(r.rig.take(), easy2Chain(2, 1));
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(Easy2Page, OnlyTheDetectionSwitchAnswerIsDecodedOtherWritesOnlyFreeTheLink) {
  Easy2Rig r;
  r.motion->detect = 0;
  r.motion->level = 2;
  r.connect();
  r.rig.page("EASY2");
  r.rig.forget();
  auto act = [&](const std::function<void()>& gesture) {
    r.rig.forget();
    gesture();
    r.rig.settle();
    return r.rig.take();
  };
  // The camera reports detection off, so the level control starts disabled.
  EXPECT_FALSE(r.enabled("MoLvE"));
  EXPECT_EQ(act([&] { r.rig.get<tk::RadioGroup>("MoDetectE").userSelect(1); }), std::vector<Frame>{frame(0x85, 0x90, 1)});
  EXPECT_EQ(r.value("MoDetect"), "1");  // the camera's answer shown on "Mot" too
  EXPECT_TRUE(r.enabled("MoLvE"));
  EXPECT_TRUE(r.enabled("MoArea2"));

  EXPECT_EQ(act([&] { r.rig.get<tk::RadioGroup>("MoLvE").userSelect(5); }), std::vector<Frame>{frame(0x85, 0x91, 5)});
  // The level answer is not decoded, so the home copy keeps the camera's 2 although 5 was sent.
  EXPECT_EQ(r.value("MoLv"), "2");
  EXPECT_EQ(act([&] { r.rig.get<tk::CheckBox>("MoCheck09E").userClick(); }),
            std::vector<Frame>{frame(0x85, 0x84, 0xFF, 0xFE, 0xFF)});
  EXPECT_EQ(r.value("MoCheck09"), "1");
  EXPECT_EQ(r.link().busy(), 0);

  // A mask position answer changes no control and reads nothing further.
  r.rig.cam.silent = true;
  auto& l = r.link();
  const std::string hs = r.value("MASK1_HSUD");
  // The command goes at buf[0] and the reply at buf[7]. The busy flag then marks the reply as just
  // arrived before the handler is called directly.
  const uint8_t command[3] = {0x88, 0x84, 0x00}, reply[5] = {0x88, 0x84, 0x00, 0x55, 0x66};
  for (int i = 0; i < 3; ++i) l.buf[i] = command[i];
  for (int i = 0; i < 5; ++i) l.buf[7 + i] = reply[i];
  l.setBusyFlag(1);
  r.rig.mw->modules.find<velnor::Easy2Page>()->Trans_end_AGC();
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.value("MASK1_HSUD"), hs);
  EXPECT_EQ(l.busy(), 0);
}

// The power-on position row knows its class from the reply, every other row from the command.
TEST(Easy2Page, PowerOnPositionRowGoesByTheRepliesClass) {
  Easy2Rig r;
  r.connect();
  r.rig.page("EASY2");
  r.rig.cam.silent = true;
  // c0 and c1 are the command's first bytes, r0 and r1 the reply's, and next holds the frames the
  // handler should send in answer.
  struct Case {
    uint8_t c0, c1, r0, r1;
    std::vector<Frame> next;
  };
  // In row one, a reply of class 0x84 0x10 leads on to 0x88 0x00 even though the command was
  // another class. In row two, a 0x84 0x10 command with another class's reply sends nothing. In
  // row three, a matching command and reply lead to 0x84 0x10, as in the chain.
  const Case cases[] = {
      {0x81, 0x01, 0x84, 0x10, {frame(0x88, 0x00)}},
      {0x84, 0x10, 0x86, 0x10, {}},
      {0x86, 0x13, 0x86, 0x13, {frame(0x84, 0x10)}},
  };
  auto& l = r.link();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.c0) << " " << int(c.r0));
    r.rig.forget();
    // Clearing first lets each row's setBusyFlag stand for a fresh reply.
    l.clearBusy();
    l.buf[0] = c.c0;
    l.buf[1] = c.c1;
    const uint8_t reply[5] = {c.r0, c.r1, 0, 9, 0};
    for (int i = 0; i < 5; ++i) l.buf[7 + i] = reply[i];
    l.setBusyFlag(1);
    r.rig.mw->modules.find<velnor::Easy2Page>()->Trans_end_AGC();
    EXPECT_EQ(r.rig.take(), c.next);
  }
}
