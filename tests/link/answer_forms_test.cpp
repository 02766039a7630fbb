// The answer forms a camera may use, each through the page or transfer that meets it: error
// replies that keep no class, an EEPROM address the camera wrapped, data in R1, a reset answered
// after the next command went out, replies during the connection start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/answer.h"
#include "link/line_monitor.h"
#include "maintenance/uploads.h"
#include "support/rig.h"
#include "support/small_disk.h"

using testing_rig::frame;
using testing_rig::Rig;

namespace {

const char* const kChainPages[] = {"EASY", "EASY2", "ALC", "BLC", "Col", "Fac", "Len", "Mot", "Pos",
                                   "Oth",  "DSP",   "EEP", "Kiz", "Tool", "RM", "MDP", "AFT"};

// Selects a page with the camera's answer to the chain's n-th read (from 1) turned into an
// error reply of that form; returns the frames sent.
std::vector<camsim::Frame> readPageWithErrorAt(Rig& rig, const char* page, size_t n, camsim::ErrorForm form) {
  rig.page(std::string(page) == "Wadj" ? "EASY" : "Wadj");
  rig.get<tk::Button>("CancelPush").userClick();
  rig.connect();
  // The start-up's settle over: the page's reads go out as the page asks them.
  for (int t = 0; t < 3000 && rig.get<tk::Timer>("PONTimer2").running(); ++t) rig.clock.advance(1);
  rig.settle();
  rig.take();
  rig.cam.setForms(camsim::AnswerForms{form});
  const size_t start = rig.cam.commands.size();
  // The answer is made when the command arrives, and the page's first read is written at once.
  if (n == 1) rig.cam.inject(camsim::Fault::ErrorReply);
  rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption(page));
  if (n > 1) {
    // Queued once the read before is in.
    for (int t = 0; t < 5000 && rig.cam.commands.size() < start + n - 1; ++t) rig.clock.advance(1);
    rig.cam.inject(camsim::Fault::ErrorReply);
  }
  rig.settle(5000);
  return rig.take();
}

}  // namespace

// An error answer in any form to a page's read: the camera got the read damaged, so with resends
// on the read goes out again and the page is read whole; a command that is not sent again (a
// write, a step) and any command with resends off end the chain where it stands, with the link
// free: no stall waiting for "Cancel", no read after it.
TEST(AnswerForms, AnErrorReplyOfAnyFormSendsAPageReadAgainOrEndsTheChainWithTheLinkFree) {
  Rig rig;
  rig.connect();
  for (const bool resends : {true, false}) {
    rig.mw->setResends(resends);
    for (const char* page : kChainPages) {
      const auto clean = readPageWithErrorAt(rig, page, 0, camsim::ErrorForm::ClassKept);
      ASSERT_FALSE(clean.empty()) << page;
      const size_t middle = (clean.size() + 1) / 2;
      const camsim::Frame& refused = clean[middle - 1];
      std::vector<camsim::Frame> expected(clean.begin(), clean.begin() + static_cast<long>(middle));
      if (resends && rig.mw->link->resendKind(refused.data()) == velnor::LinkMachine::Resend::Read) {
        expected.push_back(refused);
        expected.insert(expected.end(), clean.begin() + static_cast<long>(middle), clean.end());
      }
      for (camsim::ErrorForm form : camsim::kErrorForms) {
        const std::string what = std::string(page) + ", error form " + std::to_string(static_cast<int>(form)) +
                                 " at read " + std::to_string(middle) + (resends ? "" : ", resends off");
        const auto sent = readPageWithErrorAt(rig, page, middle, form);
        EXPECT_EQ(sent, expected) << what;
        EXPECT_EQ(rig.mw->link->busy(), 0) << what;
        EXPECT_EQ(rig.screen.cursor(), tk::Cursor::Default) << what;
      }
    }
  }
}

// A camera that refuses one read every time: after its last try the error answer ends the chain
// as with resends off, and the line monitor says each refused try went out again.
TEST(AnswerForms, APageReadRefusedAtEveryTryEndsTheChainAfterItsLastTry) {
  Rig rig;
  rig.connect();
  const auto clean = readPageWithErrorAt(rig, "ALC", 0, camsim::ErrorForm::ClassKept);
  ASSERT_GE(clean.size(), 3u);
  rig.cam.setForms(camsim::AnswerForms{camsim::ErrorForm::ClassKept});
  rig.page("EASY");
  rig.get<tk::Button>("CancelPush").userClick();
  rig.connect();
  rig.take();
  const size_t start = rig.cam.commands.size();
  rig.mw->PageControl1->userSelect(rig.mw->PageControl1->indexOfCaption("ALC"));
  for (int t = 0; t < 5000 && rig.cam.commands.size() < start + 1; ++t) rig.clock.advance(1);
  // Every answer from the second read on is an error answer.
  for (int i = 0; i < 20; ++i) rig.cam.inject(camsim::Fault::ErrorReply);
  rig.settle(10000);
  const auto sent = rig.take();
  const std::vector<camsim::Frame> expected = {clean[0], clean[1], clean[1], clean[1], clean[1], clean[1]};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

// The camera answers a read past the top of EEPROM 1 for the address it wrapped to: the page
// shows the camera's address and the camera status chain runs after it.
TEST(AnswerForms, AnEepromAddressTheCameraWrappedIsShownAndTheStatusChainRuns) {
  Rig rig;
  rig.cam.setForms(camsim::AnswerForms{.wrapAddresses = true});
  rig.cam.mem.eeprom1[0x0000] = 0x4321;
  rig.connect();
  rig.mw->link->setBusyFlag(1);
  rig.get<tk::Edit>("EEPAdr").setText("0400");
  rig.mw->link->setBusyFlag(0);
  rig.forget();
  rig.page("EEP");
  const auto sent = rig.take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], frame(0x90, 0x04, 0x00));
  EXPECT_EQ(sent[1], frame(0x86, 0x05));  // the camera status chain
  EXPECT_EQ(rig.value("EEPAdr"), "0000");
  EXPECT_EQ(rig.value("EEPData"), "4321");
  EXPECT_EQ(rig.mw->link->busy(), 0);
}

// The auto-focus page tells its reads apart by the command sent; R1 of the answers is data.
TEST(AnswerForms, DataInR1OfTheAutoFocusReadsIsTaken) {
  auto readAft = [](bool dataInR1) {
    Rig rig;
    rig.cam.setForms(camsim::AnswerForms{.dataInR1 = dataInR1});
    rig.connect();
    rig.forget();
    rig.page("AFT");
    return std::make_tuple(rig.take(), rig.value("AFT_Focus"), rig.mw->link->busy());
  };
  const auto [cleanFrames, cleanFocus, cleanBusy] = readAft(false);
  const auto [frames, focus, busy] = readAft(true);
  EXPECT_EQ(frames, cleanFrames);
  EXPECT_EQ(focus, cleanFocus);
  EXPECT_EQ(busy, 0);
}

// "Reset" does not wait for its answer; one that comes after the next command went out is not
// taken for that command's answer.
TEST(AnswerForms, AResetAnsweredLateIsPassedOver) {
  Rig rig;
  rig.cam.setForms(camsim::AnswerForms{.lateReset = true});
  rig.cam.lateMs = 20;
  rig.connect();
  rig.page("Col");
  const std::string red = rig.value("RGainBar");
  rig.forget();
  rig.get<tk::Button>("Reset").userClick();
  rig.page("Oth");
  rig.page("Col");
  EXPECT_EQ(rig.value("RGainBar"), red);
  EXPECT_EQ(rig.mw->link->busy(), 0);
  EXPECT_NE(rig.mw->monitor->text(-1).find(velnor::verdictText(velnor::Verdict::NoLongerAwaited)), std::string::npos);
}

// The probe's identity read answered with an error reply that keeps no class still finds the
// camera; a command the user sends during the settle gets its answer decoded.
TEST(AnswerForms, TheConnectionStartUpTakesEveryAnswerItWaitsFor) {
  {
    Rig rig;
    rig.cam.setForms(camsim::AnswerForms{camsim::ErrorForm::BareE0});
    rig.cam.inject(camsim::Fault::ErrorReply);
    rig.connect();
    EXPECT_NE(rig.mw->form.get<tk::StatusBar>("StatusBar1").panel(0), "Not Connect");
    EXPECT_FALSE(rig.take().empty());
  }
  {
    Rig rig;
    auto running = [&] { return rig.get<tk::Timer>("PONTimer2").running(); };
    for (int t = 0; t < 5000 && !running(); ++t) rig.clock.advance(1);
    ASSERT_TRUE(running());
    rig.cam.commId = 0x22;
    rig.mw->connection->CommIDRead();  // the user's read, answered during the settle
    rig.clock.advance(100);
    EXPECT_EQ(rig.value("CommID"), "34");
    rig.connect();
    EXPECT_EQ(rig.mw->link->busy(), 0);
  }
}

// A hand-made file may hold frames of any class; each is answered and the upload goes on.
TEST(AnswerForms, AnUploadOfFramesTheToolDoesNotKnowRunsToItsEnd) {
  Rig rig;
  rig.connect();
  rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
  rig.page("EEP");
  const std::string dir = testfs::makeTempDir("forms");
  const std::string path = dir + "/odd.dat";
  testfs::writeAll(path, "8701020304\r\n9200100055\r\n8F00000000\r\n");
  rig.dialogs.files.push_back(path);
  rig.forget();
  rig.get<tk::Button>("PtoC0").userClick();
  rig.settle(3000);
  EXPECT_EQ(rig.take(), (std::vector<camsim::Frame>{frame(0x87, 0x01, 0x02, 0x03, 0x04),
                                                    frame(0x92, 0x00, 0x10, 0x00, 0x55), frame(0x8F, 0x00)}));
  EXPECT_EQ(rig.cam.mem.eeprom1[0x10], 0x0055);
  EXPECT_EQ(rig.mw->link->busy(), 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// "Reset" then "Wide" on "Len": the camera answers the reset late with an error reply that keeps
// no class, then the lens command. The error reply is the reset's (the camera answers in order):
// passed over, and the lens answer carries the chain on to its re-read.
TEST(AnswerForms, ALateBareErrorAnswerToTheResetIsNotTakenForTheNextCommands) {
  Rig rig;
  rig.connect();
  rig.page("Len");
  rig.cam.setForms(camsim::AnswerForms{.errorForm = camsim::ErrorForm::BareE0, .lateReset = true});
  rig.cam.lateMs = 500;
  rig.cam.inject(camsim::Fault::ErrorReply);  // the reset's answer
  rig.forget();
  rig.get<tk::Button>("Reset").userClick();
  rig.clock.advance(100);
  rig.get<tk::Button>("WideSW").userClick();
  rig.settle(3000);
  const auto sent = rig.take();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[1], frame(0x83, 0x80));
  EXPECT_EQ(sent[2], frame(0x83, 0x01));  // the re-read after the lens answer
  EXPECT_EQ(rig.mw->link->busy(), 0);
  EXPECT_NE(rig.mw->monitor->text(-1).find(velnor::verdictText(velnor::Verdict::NoLongerAwaited)), std::string::npos);
}
