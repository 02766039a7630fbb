// Work that a stop would leave half done asks first: "Cancel" (and Esc, its key) and "Exit" (and
// the window's close) during a dump or upload. "No" leaves the work running; "Yes" on "Exit" ends
// it quietly and nothing of the window goes on the line or into a box afterwards. An upload that
// stopped says what the camera holds and can be finished later from the next line.
#include <gtest/gtest.h>

#include <filesystem>

#include "files_support.h"
#include "shell/no_reply_hint.h"

using files_rig::FilesRig;
using files_rig::Frame;
using files_rig::frame;
using files_rig::line;

namespace {

constexpr const char* kDumpRuns = "VELNOR|EEPROM 1 dump is still running. Stop it?";
constexpr const char* kDumpRunsClosing = "VELNOR|EEPROM 1 dump is still running. Stop it and close the window?";

std::string fourWords() {
  return line(0x92, 0x10, 0x1111) + line(0x92, 0x11, 0x2222) + line(0x92, 0x12, 0x3333) + line(0x92, 0x13, 0x4444) +
         "8F00000000\r\n";
}

// An EEPROM 1 dump that has sent ten words, and then a camera that answers no more.
void dumpUntilTheCameraFallsSilent(FilesRig& r) {
  r.rig.dialogs.files.push_back(r.path("e1.dat"));
  r.click("CtoP", 0);
  r.runUntilSent(10);
  r.rig.cam.silent = true;
}

}  // namespace

TEST(StopWork, CancelAndExitDuringADumpAskFirst) {
  struct Case {
    const char* button;
    tk::Answer answer;
    const char* question;
  };
  const Case cases[] = {{"CancelPush", tk::Answer::No, kDumpRuns},
                        {"CancelPush", tk::Answer::Yes, kDumpRuns},
                        {"Exit", tk::Answer::No, kDumpRunsClosing},
                        {"Exit", tk::Answer::Yes, kDumpRunsClosing}};
  for (const Case& c : cases) {
    const bool stop = c.answer == tk::Answer::Yes;
    SCOPED_TRACE(std::string(c.button) + (stop ? " Yes" : " No"));
    FilesRig r;
    const std::string path = r.path("e1.dat");
    r.rig.dialogs.files.push_back(path);
    r.click("CtoP", 0);
    r.runUntilSent(40);
    r.rig.dialogs.answers.push_back(c.answer);
    r.click(c.button, 0);
    const size_t sentAtStop = r.rig.cam.commands.size();
    r.rig.settle(30000);
    r.rig.clock.advance(20000);
    r.rig.settle(30000);
    ASSERT_FALSE(r.messages().empty());
    EXPECT_EQ(r.messages()[0], c.question);
    // The user's own stop says nothing more, and after "Exit" nothing reaches a closed port.
    EXPECT_EQ(r.messages().size(), 1u) << r.messages().back();
    EXPECT_EQ(std::filesystem::exists(path), !stop);
    EXPECT_EQ(r.rig.mw->form.shown(), !(stop && std::string(c.button) == "Exit"));
    if (stop && std::string(c.button) == "Exit") {
      EXPECT_EQ(r.rig.cam.commands.size(), sentAtStop);
    }
    // A dump that wrote no file leaves neither its bar part way nor the file's name.
    if (stop) {
      EXPECT_EQ(r.value("CtoPBar"), "0");
      EXPECT_EQ(r.value("Copyfname2"), "");
    }
  }
}

// "Exit" while a word waits for a slow answer: its next try would have gone into the closed port
// and the dump then told of a line failure that never was.
TEST(StopWork, ExitWhileAWordWaitsEndsTheDumpQuietly) {
  FilesRig r;
  dumpUntilTheCameraFallsSilent(r);
  r.rig.clock.advance(300);
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);
  r.click("Exit", 0);
  r.rig.clock.advance(30000);
  EXPECT_EQ(r.messages(), std::vector<std::string>{kDumpRunsClosing});
  EXPECT_FALSE(r.rig.mw->link->port().isOpen());
}

TEST(StopWork, NothingRunningExitsWithoutAQuestion) {
  FilesRig r;
  r.click("Exit", 0);
  EXPECT_FALSE(r.rig.mw->form.shown());
  EXPECT_TRUE(r.messages().empty());
}

// An upload stopped at its third line: the box says what the camera holds, and choosing the
// same file again offers to go on from there. No sends it whole; a file changed since is not
// offered.
TEST(StopWork, AStoppedUploadSaysWhatTheCameraHoldsAndCanBeFinished) {
  enum How { Finish, Whole, Changed };
  for (How how : {Finish, Whole, Changed}) {
    SCOPED_TRACE(how);
    FilesRig r;
    const std::string path = r.path("four.dat");
    testfs::writeAll(path, fourWords());
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC0", 0);
    r.runUntilSent(4);  // lines 1 and 2 and their read-backs
    r.rig.cam.silent = true;  // line 3 gets no answer
    r.runUntilSent(1);
    r.rig.dialogs.answers.push_back(tk::Answer::Yes);
    r.click("CancelPush", 0);
    r.rig.cam.silent = false;
    ASSERT_EQ(r.messages().size(), 2u);
    EXPECT_EQ(r.messages()[0],
              "VELNOR|The upload is still running. Stop it? The camera keeps the lines sent so far and is not "
              "restarted; the upload can be finished later.");
    EXPECT_EQ(r.messages()[1],
              "VELNOR|\"Cancel\" stopped the upload at line 3. The camera holds lines 1 to 2 of the file, written and "
              "confirmed; line 3 went out but was not confirmed, and the lines after it were not sent. It was not "
              "restarted. To finish the upload, press \"PC-->Camera\" again and choose the same file: it goes on "
              "from line 3. \"Reset\" restarts the camera as it now is.");
    r.rig.connect();
    r.rig.forget();
    r.rig.dialogs.shown.clear();
    if (how == Changed) testfs::writeAll(path, fourWords() + "\r\n");
    r.rig.dialogs.files.push_back(path);
    r.rig.dialogs.answers.push_back(how == Finish ? tk::Answer::Yes : tk::Answer::No);
    r.click("PtoC0", 0);
    r.rig.settle(5000);
    const auto sent = r.rig.take();
    std::vector<std::string> asked;
    for (const auto& m : r.messages()) {
      if (m.find("Finish the upload") != std::string::npos) asked.push_back(m);
    }
    EXPECT_EQ(asked.size(), how == Changed ? 0u : 1u);
    if (how != Changed) {
      EXPECT_EQ(asked[0], "VELNOR|The camera holds lines 1 to 2 of " + path +
                              " from the upload that stopped. Finish the upload from line 3? (No sends the whole "
                              "file again from line 1.)");
    }
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), how == Finish ? frame(0x92, 0x00, 0x12, 0x33, 0x33) : frame(0x92, 0x00, 0x10, 0x11, 0x11));
    EXPECT_EQ(sent.back(), frame(0x8F, 0x00));
    EXPECT_EQ(r.rig.cam.mem.eeprom1[0x13], 0x4444);
    EXPECT_EQ(r.rig.mw->StatusBar1->note(), "EEPROM 1: 4 words sent from " + path);
  }
}

// The adapter pulled out while a word waits for its last try. While the line failure's box is up
// the tool's timers run (a modal box runs the event loop): no try may run out then and blame the
// camera, no frame may go into the closed port, and the hint says the port is closed. The dump's
// own message comes after the box that tells the cause.
TEST(StopWork, AnUnplugWhileAWordWaitsIsToldAsTheCauseBeforeItsConsequence) {
  FilesRig r;
  dumpUntilTheCameraFallsSilent(r);
  auto& link = *r.rig.mw->link;
  for (int t = 0; t < 30000 && link.machine().tries() < velnor::Resender::kMaxTries; t += 10) r.rig.clock.advance(10);
  ASSERT_EQ(link.machine().tries(), velnor::Resender::kMaxTries);
  r.rig.clock.advance(2500);  // the hint says a slow answer is awaited
  std::vector<std::string> events;
  link.observers.push_back([&](const velnor::LineEvent& e) {
    if (e.kind == velnor::LineKind::Sent) events.push_back("TX");
  });
  link.portObservers.push_back([&](const velnor::PortEvent& e) {
    if (e.what == velnor::PortEvent::LineFailed) events.push_back("line failed");
  });
  std::string hintDuringBox;
  bool inBox = false;
  r.rig.dialogs.whileMessage = [&] {
    if (inBox) return;
    inBox = true;
    r.rig.clock.advance(10000);
    if (hintDuringBox.empty()) hintDuringBox = r.rig.mw->StatusBar1->note();
    inBox = false;
  };
  r.rig.port.unplug();
  r.rig.dialogs.whileMessage = nullptr;
  r.rig.clock.advance(10000);
  ASSERT_EQ(r.messages().size(), 2u);
  EXPECT_EQ(r.messages()[0], "VELNOR|入出力エラー ErrorCode = 5");
  EXPECT_NE(r.messages()[1].find("EEPROM 1 dump stopped at word "), std::string::npos) << r.messages()[1];
  EXPECT_NE(r.messages()[1].find(": the line failed. No file was written."), std::string::npos) << r.messages()[1];
  EXPECT_EQ(hintDuringBox, velnor::kPortClosedHint);
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), velnor::kPortClosedHint);
  EXPECT_EQ(events, std::vector<std::string>{"line failed"});
}
