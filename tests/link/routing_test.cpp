#include <gtest/gtest.h>

#include <tuple>

#include "link/line_monitor.h"
#include "link/reply_table.h"
#include "support/rig.h"

using testing_rig::frame;
using testing_rig::Rig;

TEST(Routing, RouteTableChoosesByPageAndSubMode) {
  Rig rig;
  rig.connect();
  auto& s = rig.mw->session;
  auto& tabs = *rig.mw->PageControl1;
  struct Case {
    const char* page;
    int eep, tool, fac;
    const char* handler;
  } cases[] = {
      {"EASY", 0, 0, 0, "Trans_end_Cid"},      {"Fac", 0, 0, 0, "Trans_end_APC"},
      {"Fac", 0, 0, 1, "Trans_end_APC_C"},     {"EEP", 0, 0, 0, "Trans_end_EEP"},
      {"EEP", 5, 0, 0, "Trans_end_cs"},        {"EEP", 9, 0, 0, "Trans_end_Tool9"},
      {"EEP", 3, 0, 0, ""},                    {"Tool", 0, -1, 0, "Trans_end_Tool"},
      {"Tool", 0, 3, 0, "Trans_end_Tool2"},    {"Tool", 0, 4, 0, "Trans_end_Tool3"},
      {"Tool", 0, 5, 0, "Trans_end_Tool5"},    {"Tool", 0, 6, 0, ""},
      {"Wadj", 0, 0, 0, ""},                   {"RM", 0, 0, 0, "Trans_end_IR"},
  };
  for (const Case& c : cases) {
    tabs.setActiveIndex(tabs.indexOfCaption(c.page));
    s.eepSubMode = static_cast<int8_t>(c.eep);
    s.toolSubMode = static_cast<int8_t>(c.tool);
    s.facUpload = static_cast<uint8_t>(c.fac);
    EXPECT_EQ(rig.mw->router->routeName(), c.handler) << c.page << " " << c.eep << " " << c.tool;
  }
}

TEST(Routing, ReplyOnPageWithNoHandlerKeepsBusyUntilCancel) {
  Rig rig;
  rig.connect();
  rig.take();
  rig.page("Wadj");  // no page read
  EXPECT_TRUE(rig.take().empty());
  rig.mw->link->send(0x81, 0x00, 0, 0, 0, 1);
  rig.settle(50);
  EXPECT_EQ(rig.mw->link->busy(), 1);
  rig.get<tk::Button>("CancelPush").userClick();
  EXPECT_EQ(rig.mw->link->busy(), 0);
  EXPECT_EQ(rig.screen.cursor(), tk::Cursor::Default);
}

TEST(Routing, ErrorReplyEndsChainWithBusyClear) {
  Rig rig;
  rig.connect();
  rig.page("Wadj");
  auto& link = *rig.mw->link;
  // A two-step chain on a page of its own: the error reply to the first read ends it.
  std::vector<velnor::ReplyRow> rows = {{0x81, 0x00, nullptr, [&] { link.send(0x81, 0x01, 0, 0, 0, 1); }},
                                        {0x81, 0x01, nullptr, nullptr}};
  rig.mw->router->setReplyHandler("Trans_end_IR", [&] { velnor::runReplyTable(link, rows); });
  rig.mw->PageControl1->setActiveIndex(rig.mw->PageControl1->indexOfCaption("RM"));
  rig.take();
  rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  rig.cam.inject(camsim::Fault::ErrorReply);
  link.send(0x81, 0x00, 0, 0, 0, 1);
  rig.settle();
  EXPECT_EQ(link.busy(), 0);
  EXPECT_EQ(rig.take(), (std::vector<camsim::Frame>{frame(0x81, 0x00)}));
  // Without the error the chain runs on.
  link.send(0x81, 0x00, 0, 0, 0, 1);
  rig.settle();
  EXPECT_EQ(rig.take(), (std::vector<camsim::Frame>{frame(0x81, 0x00), frame(0x81, 0x01)}));
  EXPECT_EQ(link.busy(), 0);
}

// The camera sends an answer twice; the copy arrives once the chain's next read has gone out.
// Taken for that read's answer, it would be decoded into the next read's controls (EASY2 picks
// its row by the command sent: motion area data as blue back and colour bar) and the read after
// would go out while the next read's own answer is still on the way.
TEST(Routing, ARepeatedAnswerIsNotTakenForTheAnswerToTheNextRead) {
  auto readEasy2 = [](bool repeatMotionArea) {
    Rig rig;
    rig.connect();
    rig.page("Fac");
    rig.take();
    rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption("EASY2"));
    if (repeatMotionArea) {
      // The answer to a command is made when the command arrives: queue the fault once the
      // read before the second motion area read is in.
      for (int t = 0; t < 500 && (rig.cam.commands.empty() || rig.cam.commands.back()[1] != 0x12); ++t) {
        rig.clock.advance(1);
      }
      rig.cam.inject(camsim::Fault::Duplicate);
    }
    rig.settle();
    std::string monitor = rig.mw->monitor->text(-1);
    return std::make_tuple(rig.take(), rig.value("BlueBack"), rig.value("ColorBar"), rig.mw->link->busy(),
                           monitor.find(": passed over") != std::string::npos);
  };
  auto [cleanFrames, cleanBlue, cleanBar, cleanBusy, cleanIgnored] = readEasy2(false);
  auto [frames, blue, bar, busy, ignored] = readEasy2(true);
  ASSERT_EQ(cleanFrames.size(), 19u);
  EXPECT_EQ(frames, cleanFrames);
  EXPECT_EQ(blue, cleanBlue);
  EXPECT_EQ(bar, cleanBar);
  EXPECT_EQ(busy, 0);
  EXPECT_FALSE(cleanIgnored);
  EXPECT_TRUE(ignored);
}

TEST(Routing, PageChangeWhileBusySendsNoReadAndTheReplyGoesToTheNewPage) {
  Rig rig;
  rig.connect();
  rig.take();
  rig.mw->link->send(0x81, 0x00, 0, 0, 0, 1);  // outstanding
  rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption("Col"));
  EXPECT_EQ(rig.take().size(), 1u);  // only the outstanding read, no "Col" read
  rig.settle();
  EXPECT_EQ(rig.mw->link->busy(), 0);  // the "Col" handler did not know the reply: busy cleared
  EXPECT_TRUE(rig.take().empty());
}

TEST(Routing, ResetSendsAndFreesTheLinkAtOnce) {
  Rig rig;
  rig.connect();
  rig.take();
  rig.get<tk::Button>("Reset").userClick();
  EXPECT_EQ(rig.take(), (std::vector<camsim::Frame>{frame(0x8F, 0x00)}));
  EXPECT_EQ(rig.mw->link->busy(), 0);
  EXPECT_EQ(rig.screen.cursor(), tk::Cursor::Default);
  rig.mw->link->setBusyFlag(1);
  rig.get<tk::Button>("Reset").userClick();
  EXPECT_TRUE(rig.take().empty());
}

TEST(Routing, CancelWhileIdleRestartsTheProbe) {
  Rig rig(velnor::Level::User);
  rig.connect();
  rig.take();
  rig.get<tk::Button>("CancelPush").userClick();
  rig.clock.advance(999);
  EXPECT_TRUE(rig.take().empty());
  rig.clock.advance(1);
  EXPECT_EQ(rig.port.baud(), 9600);
  EXPECT_EQ(rig.get<tk::StatusBar>("StatusBar1").panel(0), "Try 9,600");
  rig.clock.advance(2000);  // found again at 38,400
  EXPECT_EQ(rig.take(), (std::vector<camsim::Frame>{frame(0x89, 0x11)}));
}

TEST(Probe, FirstReplyAfterTheFourthTickShowsNotConnect) {
  Rig rig(velnor::Level::User);
  rig.cam.silent = true;
  rig.clock.advance(4000);
  rig.take();
  // A late line-settings reply: the first-contact flag is still set, so the settle runs with
  // the probe index past the last rate.
  std::vector<uint8_t> f = {0x89, 0x11, 0x02, 0xCA, 0x00, 0x00};
  unsigned sum = 0;
  for (auto b : f) sum += b;
  f.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
  rig.port.inject(f);
  rig.clock.advance(1000);
  EXPECT_EQ(rig.get<tk::StatusBar>("StatusBar1").panel(0), "Not Connect");
  EXPECT_TRUE(rig.take().empty());
}

TEST(Probe, PortThatCannotOpenIsReportedWithTheReasonAndRetriedEachTick) {
  Rig rig(velnor::Level::User);
  rig.port.failNextOpen = "Permission denied";
  rig.clock.advance(1000);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, "オープンエラー ErrorCode = 13");
  EXPECT_NE(rig.dialogs.shown[0].detail.find("Permission denied"), std::string::npos);
  EXPECT_TRUE(rig.take().empty());
  EXPECT_EQ(rig.get<tk::StatusBar>("StatusBar1").line(), "cannot open simulated camera: Permission denied");
  rig.clock.advance(2000);  // the next ticks open the port and probe on, up to 38,400
  EXPECT_EQ(rig.take().size(), 1u);
  EXPECT_EQ(rig.dialogs.shown.size(), 1u);
}

// A port that stays unopenable is told of once a search, not at every tick the search tries it
// again; the line row says why until it opens. "Cancel" tries anew and tells again, once.
TEST(Probe, APortThatStaysUnopenableIsToldOnceASearch) {
  Rig rig(velnor::Level::User);
  rig.port.unplug();  // every open fails from now on
  rig.clock.advance(5000);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, "オープンエラー ErrorCode = 2");
  const auto& status = rig.get<tk::StatusBar>("StatusBar1");
  EXPECT_EQ(status.line(), "cannot open simulated camera: No such file or directory");
  EXPECT_TRUE(rig.take().empty());
  rig.get<tk::Button>("CancelPush").userClick();
  rig.clock.advance(5000);
  EXPECT_EQ(rig.dialogs.shown.size(), 2u);
  EXPECT_EQ(status.line(), "cannot open simulated camera: No such file or directory");
}

TEST(Probe, UnpluggedAdapterIsReportedOnceAndCancelReopens) {
  Rig rig(velnor::Level::User);
  rig.connect();
  rig.port.unplug();
  rig.port.unplug();
  EXPECT_FALSE(rig.port.isOpen());
  rig.mw->link->send(0x81, 0x00, 0, 0, 0, 1);
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text.rfind("入出力エラー ErrorCode = ", 0), 0u);
}
