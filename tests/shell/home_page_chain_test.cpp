// The home page's read chain against the simulated camera, from the probe on, and the answers
// to the writes made from the page.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "camsim/sim_lens.h"
#include "camsim/sim_options.h"
#include "shell/home_page_support.h"

using home_rig::Frame;
using home_rig::HomeRig;
using home_rig::titleReads;
using testing_rig::frame;

namespace {

// Everything after the title, in the order the page reads it.
const std::vector<std::pair<uint8_t, uint8_t>> kReadsAfterTitle = {
    {0x80, 0x01}, {0x81, 0x00}, {0x81, 0x10}, {0x81, 0x20}, {0x81, 0x30}, {0x81, 0x31}, {0x81, 0x32},
    {0x81, 0x40}, {0x82, 0x00}, {0x82, 0x01}, {0x82, 0x02}, {0x82, 0x03}, {0x8A, 0x00}, {0x84, 0x00},
    {0x84, 0x01}, {0x84, 0x02}, {0x89, 0x11}, {0x89, 0x10}, {0x86, 0x00}, {0x86, 0x01}, {0x86, 0x02},
    {0x86, 0x03}, {0x86, 0x04}, {0x86, 0x08}, {0x86, 0x09}, {0x86, 0x10}, {0x86, 0x11}, {0x86, 0x0A},
    {0x86, 0x12}, {0x83, 0x00}, {0x83, 0x01}, {0x83, 0x02}, {0x83, 0x03}, {0x83, 0x04}, {0x83, 0x09},
    {0x83, 0x0A}, {0x83, 0x05},
};

std::vector<Frame> pageRead() {
  std::vector<Frame> f = titleReads();
  for (auto [c0, c1] : kReadsAfterTitle) f.push_back(frame(c0, c1));
  return f;
}

std::vector<Frame> reads(std::initializer_list<std::pair<uint8_t, uint8_t>> list) {
  std::vector<Frame> f;
  for (auto [c0, c1] : list) f.push_back(frame(c0, c1));
  return f;
}

TEST(HomeChain, ConnectingSendsTheProbeThenReadsTheWholePageWithoutEcho) {
  HomeRig r;
  r.title->setText("GATE 7");
  r.title->position = 1;
  auto options = camsim::installOptionsSim(r.rig.cam);
  options->mark = 1;
  options->s.gamma = 1;
  auto lens = camsim::installLensSim(r.rig.cam);
  lens->zoom = 500;
  r.rig.cam.commId = 7;
  r.rig.connect();

  std::vector<Frame> expected = {frame(0x89, 0x11)};
  for (const Frame& f : pageRead()) expected.push_back(f);
  ASSERT_EQ(expected.size(), 58u);
  // Exactly these: none of the control events the decoders raised sent anything back.
  EXPECT_EQ(r.rig.take(), expected);
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_EQ(r.rig.mw->session.easyReread, 0);

  const std::vector<std::pair<std::string, std::string>> shown = {
      {"CName", "GATE 7              "}, {"SetTitle.enabled", "1"}, {"TitlePos", "1"}, {"TitleDisp", "1"},
      {"Mark", "1"},                     {"GammaE", "1"},           {"CommID", "7"},   {"CurrentZoom", "0500"},
      {"FocusStepMax", "1400"},
  };
  for (const auto& [control, value] : shown) EXPECT_EQ(r.value(control), value) << control;
}

TEST(HomeChain, WritesOnThePageAreAnsweredAsTheirRowsSay) {
  struct Case {
    const char* what;
    std::function<void(HomeRig&)> gesture;
    std::vector<Frame> frames;
  };
  const std::vector<Case> cases = {
      // An exposure write re-reads the light control and the shutter, then ends.
      {"AES write", [](HomeRig& r) { r.get<tk::RadioGroup>("AESE").userSelect(1); },
       {frame(0x81, 0xA0, 1), frame(0x81, 0x10), frame(0x81, 0x20)}},
      {"ALC write", [](HomeRig& r) { r.get<tk::RadioGroup>("ALCE").userSelect(1); },
       {frame(0x81, 0x90, 1), frame(0x81, 0x20)}},
      // A zoom stop re-reads the lens block from the focus on; a move the lens ratio.
      {"zoom stop", [](HomeRig& r) { r.get<tk::Button>("StopZoom").userClick(); },
       [] {
         auto f = reads({{0x83, 0x01}, {0x83, 0x02}, {0x83, 0x03}, {0x83, 0x04}, {0x83, 0x09}, {0x83, 0x0A}, {0x83, 0x05}});
         f.insert(f.begin(), frame(0x83, 0x82));
         return f;
       }()},
      {"focus stop", [](HomeRig& r) { r.get<tk::Button>("StopFocus").userClick(); },
       [] {
         auto f = reads({{0x83, 0x01}, {0x83, 0x02}, {0x83, 0x03}, {0x83, 0x04}, {0x83, 0x09}, {0x83, 0x0A}, {0x83, 0x05}});
         f.insert(f.begin(), frame(0x83, 0x85));
         return f;
       }()},
      {"zoom tele", [](HomeRig& r) { r.get<tk::Button>("TeleZoom").userClick(); },
       {frame(0x83, 0x81), frame(0x83, 0x05)}},
      {"focus near", [](HomeRig& r) { r.get<tk::Button>("NearFocus").userClick(); },
       {frame(0x83, 0x83), frame(0x83, 0x05)}},
      // Writes that end with their answer.
      {"BLC", [](HomeRig& r) { r.get<tk::RadioGroup>("BLCE").userSelect(1); }, {frame(0x81, 0xB0, 1)}},
      {"title position", [](HomeRig& r) { r.get<tk::RadioGroup>("TitlePos").userSelect(1); }, {frame(0x80, 0x82, 1)}},
      {"push-switch key", [](HomeRig& r) { r.rig.mw->SW_Push(0x01); }, {frame(0x89, 0x80, 1)}},
      {"COMM ID", [](HomeRig& r) { r.get<tk::Button>("IDset").userClick(); }, {frame(0x89, 0x90, 1)}},
  };
  HomeRig r;
  r.connected();
  for (const Case& c : cases) {
    EXPECT_EQ(r.act([&] { c.gesture(r); }), c.frames) << c.what;
    EXPECT_EQ(r.link().busy(), 0) << c.what;
    EXPECT_EQ(r.rig.mw->session.easyReread, 0) << c.what;
  }
  // The answers were decoded on the way.
  EXPECT_EQ(r.value("BLCE"), "1");
  EXPECT_EQ(r.value("C_Menu"), "ON");
  EXPECT_EQ(r.rig.cam.commands.back(), frame(0x89, 0x90, 1));
}

// A write's short re-read cut off by an error reply must not shorten the next page read.
TEST(HomeChain, ACutOffReReadLeavesTheNextPageReadWhole) {
  HomeRig r;
  r.connected();
  r.rig.mw->setResends(false);  // with resends on the re-read goes out again (AnswerForms)
  r.get<tk::RadioGroup>("AESE").userSelect(1);
  r.rig.cam.inject(camsim::Fault::ErrorReply);  // the answer to the light-control re-read
  r.rig.settle();
  EXPECT_EQ(r.rig.take(), (std::vector<Frame>{frame(0x81, 0xA0, 1), frame(0x81, 0x10)}));
  EXPECT_EQ(r.link().busy(), 0);

  r.rig.page("Col");
  r.rig.forget();
  r.rig.page("EASY");
  EXPECT_EQ(r.rig.take(), pageRead());
  EXPECT_EQ(r.rig.mw->session.easyReread, 0);
}

TEST(HomeChain, AnErrorReplyEndsTheChainAndThePageKeepsItsValues) {
  HomeRig r;
  r.connected();
  r.title->setText("NEW");
  r.rig.page("Col");
  r.rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  r.rig.cam.inject(camsim::Fault::ErrorReply);  // position 1 of the title
  r.rig.forget();
  r.rig.page("EASY");
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x80, 0x00, 1)});
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_EQ(r.value("CName"), "FRONT GATE          ");
}

}  // namespace
