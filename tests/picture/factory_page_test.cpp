// The factory panel "Fac": its read chain as frames, the answers of its writes (AES fix, phase,
// "CLEAR"), the upload mode that every panel control leaves, and the hidden controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "picture/factory_page.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;
using Frames = std::vector<Frame>;

namespace {

const Frames kChain = {frame(0x86, 0x00), frame(0x86, 0x02), frame(0x86, 0x07), frame(0x86, 0x10), frame(0x81, 0x00),
                       frame(0x81, 0x20), frame(0x88, 0x00), frame(0x85, 0x10), frame(0x83, 0x05)};

struct FacRig {
  testing_rig::Rig rig;
  FacRig() {
    rig.connect();
    rig.page("Fac");
    rig.forget();
  }
  velnor::Link& link() { return *rig.mw->link; }
  velnor::Session& session() { return rig.mw->session; }
  Frames act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
  // Hands a reply to the page's handler as if it had just come in.
  Frames reply(std::initializer_list<uint8_t> r) {
    rig.forget();
    size_t i = 0;
    for (uint8_t b : r) link().buf[7 + i++] = b;
    link().setBusyFlag(1);
    rig.mw->router->Trans_end();
    return rig.take();
  }
};

}  // namespace

TEST(FactoryPage, EntryReadsThePanelInOrder) {
  testing_rig::Rig rig;
  rig.connect();
  rig.forget();
  rig.page("Fac");
  EXPECT_EQ(rig.take(), kChain);
  EXPECT_EQ(rig.mw->link->busy(), 0);
  EXPECT_EQ(rig.value("Label255"), "NTSC");
  EXPECT_EQ(rig.value("Label256"), "HIGH");
  EXPECT_EQ(rig.value("FPhase"), "1");
  EXPECT_EQ(rig.value("FAES"), "1");
  // The sub-mode the status read sets on the way does not keep the next EEP entry from its own.
  rig.forget();
  rig.page("EEP");
  ASSERT_FALSE(rig.take().empty());
  EXPECT_EQ(rig.mw->session.statusReadPending, 0);
}

TEST(FactoryPage, AnErrorReplyEndsTheChain) {
  testing_rig::Rig rig;
  rig.connect();
  rig.forget();
  rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  rig.cam.inject(camsim::Fault::ErrorReply);
  rig.page("Fac");
  EXPECT_EQ(rig.take(), Frames{frame(0x86, 0x00)});
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

TEST(FactoryPage, WriteAnswers) {
  struct Case {
    const char* what;
    const char* control;
    int item;
    Frames sent;
  };
  const Case cases[] = {
      {"AES fix turns the iris automatic", "FAES", 0, {frame(0x81, 0xA0, 0x01), frame(0x81, 0x90, 0x00)}},
      {"AES auto", "FAES", 1, {frame(0x81, 0xA0, 0x00)}},
      {"external day/night", "FDayNight", 1, {frame(0x86, 0xA0, 0x03)}},
      {"phase off", "FPhase", 0, {frame(0x86, 0x85, 0x00)}},
  };
  for (const Case& c : cases) {
    FacRig r;
    auto& g = r.rig.get<tk::RadioGroup>(c.control);
    if (g.itemIndex() == c.item) {  // as a decoder would: nothing is sent
      r.link().setBusyFlag(1);
      g.setItemIndex(1 - c.item);
      r.link().setBusyFlag(0);
    }
    EXPECT_EQ(r.act([&] { g.userSelect(c.item); }), c.sent) << c.what;
    EXPECT_EQ(r.link().busy(), 0) << c.what;
  }
  // The day/night answer is not shown: the panel keeps the choice until the next read.
  FacRig r;
  r.act([&] { r.rig.get<tk::RadioGroup>("FDayNight").userSelect(1); });
  EXPECT_EQ(r.rig.value("FDayNight"), "1");
}

// "CLEAR" writes EEPROM 1 word 0x3FF; its answer resets the camera at once and frees the link
// without waiting for the reset's answer.
TEST(FactoryPage, ClearAnswerResetsTheCamera) {
  FacRig r;
  int finished = 0;
  r.rig.mw->modules.find<velnor::FactoryPage>()->finishUpload = [&] { ++finished; };
  EXPECT_EQ(r.reply({0x92, 0x03, 0xFF, 0x00, 0x00}), Frames{frame(0x8F, 0x00)});
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_EQ(finished, 1);
  r.rig.settle();  // the reset's answer only frees the link
  EXPECT_EQ(r.rig.take(), Frames{});
  EXPECT_EQ(r.link().busy(), 0);

  // The same class for another word, or an error answer: no reset.
  for (auto rep : {std::array<uint8_t, 5>{0x92, 0x03, 0xFE, 0, 0}, std::array<uint8_t, 5>{0xB2, 0x03, 0xFF, 0, 0}}) {
    EXPECT_EQ(r.reply({rep[0], rep[1], rep[2], rep[3], rep[4]}), Frames{});
    EXPECT_EQ(r.link().busy(), 0);
  }
  EXPECT_EQ(finished, 1);
}

// Every panel control leaves the upload mode before sending, so its answer reaches the panel's
// own handler; refused while a command is outstanding, it changes nothing.
TEST(FactoryPage, PanelControlsLeaveUploadMode) {
  using G = std::function<void(testing_rig::Rig&)>;
  auto pick = [](const char* name) -> G {
    return [=](testing_rig::Rig& rig) {
      auto& g = rig.get<tk::RadioGroup>(name);
      g.userSelect(g.itemIndex() == 1 ? 0 : 1);
    };
  };
  const std::pair<const char*, G> cases[] = {
      {"FDayNight", pick("FDayNight")}, {"FPreset", pick("FPreset")}, {"Default", pick("Default")},
      {"FMotion", pick("FMotion")},     {"FMASK", pick("FMASK")},     {"FSENS", pick("FSENS")},
      {"FAES", pick("FAES")},           {"FPhase", pick("FPhase")},
      {"FPreEnter", [](testing_rig::Rig& rig) { rig.get<tk::Button>("FPreEnter").userClick(); }},
      {"FZoomBar",
       [](testing_rig::Rig& rig) {
         auto& b = rig.get<tk::TrackBar>("FZoomBar");
         b.userSlide(b.position() == 5 ? 6 : 5);
       }},
  };
  for (auto& [what, gesture] : cases) {
    FacRig r;
    r.session().facUpload = 1;
    r.link().setBusyFlag(1);
    gesture(r.rig);
    EXPECT_EQ(r.session().facUpload, 1) << what;
    r.link().setBusyFlag(0);
    gesture(r.rig);
    EXPECT_EQ(r.session().facUpload, 0) << what;
    r.rig.settle();
    EXPECT_EQ(r.link().busy(), 0) << what;
  }
}

TEST(FactoryPage, HiddenControls) {
  testing_rig::Rig rig{velnor::Level::All};
  for (const char* name : {"FColorBar", "HGain", "VGain"}) {
    EXPECT_EQ(rig.value(std::string(name) + ".visible"), "0") << name;
    EXPECT_EQ(rig.value(std::string(name) + ".enabled"), "0") << name;
  }
  EXPECT_EQ(rig.get<tk::RadioGroup>("FColorBar").items(), (std::vector<std::string>{"OFF", "ON"}));
}

// The file panel of "EEPROM Copy" carries its label just before it.
TEST(FactoryPage, FileNamePanelIsLabelled) {
  testing_rig::Rig rig{velnor::Level::All};
  const auto& group = rig.get<tk::GroupBox>("GroupBox50").children();
  auto panel = std::find_if(group.begin(), group.end(), [](tk::Control* c) { return c->name() == "FFileName"; });
  ASSERT_NE(panel, group.end());
  ASSERT_NE(panel, group.begin());
  tk::Control* label = *(panel - 1);
  EXPECT_EQ(label->kind(), tk::Kind::Label);
  EXPECT_EQ(label->caption(), "File Name");
}
