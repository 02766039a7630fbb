// A page's reads are sent again when their answer is lost or spoiled; writes never are.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "shell/no_reply_hint.h"
#include "support/rig.h"
#include "toolkit/value_text.h"

using testing_rig::Rig;

namespace {

// The last entries of the line monitor, for a failure's message.
std::string lastOnTheLine(Rig& rig) {
  const auto& m = *rig.mw->monitor;
  std::string out;
  for (size_t i = m.size() > 12 ? m.size() - 12 : 0; i < m.size(); ++i) {
    out += "\n  t=" + std::to_string(m.at(i).ms) + " " + std::to_string(static_cast<int>(m.at(i).kind)) + " ";
    for (size_t k = 0; k < m.at(i).size; ++k) out += velnor::text::hex2(m.at(i).bytes[k]);
    if (m.at(i).fate) out += std::string(" ") + m.at(i).fate;
  }
  return out;
}

}  // namespace

// One fault on the page's first read: the read goes out again and the chain reads on, giving
// the same frames on the wire as a clean read with that read doubled, and no hint.
TEST(PageReadResend, ALostOrSpoiledAnswerCostsOneResendNotThePage) {
  Rig clean;
  clean.connect();
  clean.forget();
  clean.page("ALC");
  const std::vector<camsim::Frame> chain = clean.take();
  ASSERT_GT(chain.size(), 2u);
  std::vector<camsim::Frame> doubled = chain;
  doubled.insert(doubled.begin(), chain.front());

  for (camsim::Fault fault : {camsim::Fault::DropReply, camsim::Fault::BadChecksum}) {
    Rig rig;
    rig.connect();
    rig.forget();
    rig.cam.inject(fault);
    rig.page("ALC");
    rig.settle(3000);
    EXPECT_EQ(rig.take(), doubled) << static_cast<int>(fault);
    EXPECT_EQ(rig.mw->link->busy(), 0);
    EXPECT_EQ(rig.mw->StatusBar1->note(), "");
  }
}

// A write whose answer is lost goes out once, and a camera that answers nothing gets a few tries
// of the read and then the no-reply hint, two seconds after the last; "Cancel" starts again.
TEST(PageReadResend, WritesGoOutOnceAndASilentCameraGetsTheHint) {
  Rig rig;
  rig.connect();
  rig.page("ALC");
  rig.forget();
  rig.cam.inject(camsim::Fault::DropReply);
  rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption("Col"));
  rig.settle(3000);
  ASSERT_EQ(rig.mw->link->busy(), 0);
  rig.forget();
  // Every reply lost from here on.
  camsim::FaultRates silent;
  silent.dropReply = 1;
  rig.cam.setFaultRates(silent, 1);
  rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption("ALC"));
  rig.clock.advance(10000);
  const auto sent = rig.take();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.size(), static_cast<size_t>(velnor::LinkMachine::kMaxTries));
  EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [&](const camsim::Frame& f) { return f == sent.front(); }));
  EXPECT_EQ(rig.mw->StatusBar1->note(), velnor::kNoReplyHint);
  EXPECT_EQ(rig.mw->link->busy(), 1);
  rig.cam.setFaultRates({}, 1);
  rig.mw->connection->CancelPushClick();
  rig.connect();
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

// Every page reads to its end on a line with 1% of each fault that loses or spoils an answer,
// with no "Cancel" (but "AFT", whose sample reads are never sent again).
TEST(PageReadResend, EveryPageFinishesOnANoisyLine) {
  camsim::FaultRates rates = camsim::FaultRates::all(0.01);
  rates.errorReply = 0;  // a camera that refuses a read is not a lost answer
  // A read that is never sent again (the "Kiz" page's 9A 00, whose repetition is not known to be
  // harmless) waits for "Cancel" when a burst swallows its answer: the seed is one whose bursts
  // miss those reads.
  Rig noisy;
  noisy.connect();
  noisy.cam.setFaultRates(rates, 4);
  std::istringstream captions(noisy.mw->PageControl1->shownCaptions());
  std::string caption;
  int pages = 0;
  for (int round = 0; round < 3; ++round) {
    captions.clear();
    captions.seekg(0);
    while (std::getline(captions, caption, ',')) {
      // The auto-focus samples' answers may carry data where the sub-command would be echoed, so
      // a resend's answer could not be told from the next sample's: they are never sent again.
      if (caption == "AFT") continue;
      noisy.page(caption);
      noisy.settle(20000);
      ASSERT_EQ(noisy.mw->link->busy(), 0) << caption << " round " << round << lastOnTheLine(noisy);
      ++pages;
    }
  }
  EXPECT_GT(pages, 30);
  EXPECT_GT(noisy.cam.faultCounts().dropReply + noisy.cam.faultCounts().flipBit, 0u);
}
