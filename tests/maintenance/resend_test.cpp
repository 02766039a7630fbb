// Transfers on a noisy line: a dump, an upload and a compare resend a word whose answer was
// lost, spoiled, late or an error, complete byte-exact, and never send a frame while another is
// outstanding; a word that never gets an answer ends the transfer with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "files_support.h"
#include "link/line_monitor.h"
#include "shell/no_reply_hint.h"

using files_rig::FilesRig;
using files_rig::Frame;
using files_rig::frame;
using files_rig::line;

namespace {

struct Strike {
  size_t word;  // the transfer's command (0 = the first) whose reply the fault strikes
  camsim::Fault fault;
  camsim::ErrorForm form = camsim::ErrorForm::ClassKept;
  int sends = 2;  // how often the word goes out
};

// Lost, spoiled, late, repeated and refused answers at chosen words. A late answer holds the
// camera's line, so every try of its word goes out before it comes, and it is taken for them all.
const Strike kStrikes[] = {
    {3, camsim::Fault::DropReply},
    {9, camsim::Fault::BadChecksum},
    {15, camsim::Fault::LateReply, camsim::ErrorForm::ClassKept, velnor::Resender::kMaxTries},
    {21, camsim::Fault::Duplicate, camsim::ErrorForm::ClassKept, 1},
    {27, camsim::Fault::ErrorReply, camsim::ErrorForm::BareE0},
    {33, camsim::Fault::ErrorReply, camsim::ErrorForm::ClassKept},
    {34, camsim::Fault::DropReply},
    // The next try's answer must not complete the six bytes left: the word goes out once more.
    {40, camsim::Fault::DropByte},
};

// Clicks `button` and lets the transfer run, striking the replies of kStrikes; fails the test
// if a frame goes out while another is outstanding.
void runStruck(FilesRig& r, const char* button) {
  auto& link = r.link();
  int overlaps = 0;
  link.observers.push_back([&](const velnor::LineEvent& e) {
    if (e.kind == velnor::LineKind::Sent && link.answerDue()) ++overlaps;
  });
  r.rig.cam.lateMs = 3000;
  const size_t start = r.rig.cam.commands.size();
  r.rig.get<tk::Button>(button).userClick();
  size_t resent = 0;  // each word sent again before adds its commands
  for (const Strike& s : kStrikes) {
    // The answer is made when the command arrives: queue the fault once the one before is in.
    const size_t before = start + s.word + resent;
    for (int t = 0; t < 60000 && r.rig.cam.commands.size() < before; ++t) r.rig.clock.advance(1);
    resent += static_cast<size_t>(s.sends - 1);
    r.rig.cam.setForms(camsim::AnswerForms{s.form});
    r.rig.cam.inject(s.fault);
  }
  r.rig.settle(60000);
  r.rig.clock.advance(5000);  // the late answer comes in and is passed over
  r.rig.settle(5000);
  EXPECT_EQ(overlaps, 0);
  link.observers.pop_back();
}

// How many times each of the transfer's frames went out, in the order first sent.
std::vector<std::pair<Frame, int>> sendCounts(const std::vector<Frame>& sent) {
  std::vector<std::pair<Frame, int>> out;
  for (const Frame& f : sent) {
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == f; });
    if (it == out.end()) {
      out.push_back({f, 1});
    } else {
      ++it->second;
    }
  }
  return out;
}

void expectEachStruckWordSentAgain(const std::vector<Frame>& sent) {
  const auto counts = sendCounts(sent);
  for (size_t i = 0; i < counts.size(); ++i) {
    int sends = 1;
    for (const Strike& s : kStrikes) {
      if (s.word == i) sends = s.sends;
    }
    EXPECT_EQ(counts[i].second, sends) << "word " << i;
  }
}

std::string eeprom1Dump(const camsim::Memories& m) {
  std::string out;
  for (uint16_t a = 0; a < 0x3FF; ++a) out += line(0x92, a, m.eeprom1[a]);
  return out + "8F00000000\r\n";
}

}  // namespace

TEST(Resend, ADumpOnANoisyLineCompletesByteExact) {
  FilesRig r;
  // One read a word: how often each is sent again is the point here.
  r.rig.mw->setVerify(false);
  for (size_t a = 0; a < 1024; ++a) r.rig.cam.mem.eeprom1[a] = static_cast<uint16_t>(0x3000 + a * 7);
  const std::string path = r.path("noisy.dat");
  r.rig.dialogs.files.push_back(path);
  runStruck(r, "CtoP");
  const auto sent = r.rig.take();
  EXPECT_EQ(sendCounts(sent).size(), 1024u);
  expectEachStruckWordSentAgain(sent);
  EXPECT_EQ(testfs::readAll(path), eeprom1Dump(r.rig.cam.mem));
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), "EEPROM 1: 1,023 words saved to " + path + " (Resent: 7 words)");
  // The line monitor marks each resend; the late answer is passed over.
  const std::string monitor = r.rig.mw->monitor->text(-1);
  EXPECT_NE(monitor.find("(resent, try 2)"), std::string::npos);
  EXPECT_NE(monitor.find(velnor::verdictText(velnor::Verdict::NoLongerAwaited)), std::string::npos);
}

TEST(Resend, AnUploadOnANoisyLineWritesEveryWord) {
  FilesRig r;
  // One read a word: how often each is sent again is the point here.
  r.rig.mw->setVerify(false);
  std::string file;
  for (uint16_t a = 0; a < 0x3FF; ++a) file += line(0x92, a, static_cast<uint16_t>(0x5000 + a));
  file += "8F00000000\r\n";
  const std::string path = r.path("up.dat");
  testfs::writeAll(path, file);
  r.rig.dialogs.files.push_back(path);
  runStruck(r, "PtoC0");
  const auto sent = r.rig.take();
  expectEachStruckWordSentAgain(sent);
  for (uint16_t a = 0; a < 0x3FF; ++a) ASSERT_EQ(r.rig.cam.mem.eeprom1[a], 0x5000 + a) << a;
  EXPECT_EQ(sent.back(), frame(0x8F, 0x00));
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_FALSE(r.uploads().fileOpen());
  EXPECT_EQ(r.messages(), std::vector<std::string>{"Verify|Compare the camera with up.dat now?"});
}

TEST(Resend, ACompareOnANoisyLineFindsNoDifference) {
  FilesRig r;
  // One read a word: how often each is sent again is the point here.
  r.rig.mw->setVerify(false);
  std::string file;
  for (uint16_t a = 0; a < 64; ++a) file += line(0x92, a, r.rig.cam.mem.eeprom1[a]);
  testfs::writeAll(r.path("same.dat"), file);
  r.rig.dialogs.files.push_back(r.path("same.dat"));
  runStruck(r, "CompareButton");
  expectEachStruckWordSentAgain(r.rig.take());
  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.lists[0].header.find(": 64 words compared, 0 differ"), std::string("same.dat").size());
  EXPECT_EQ(r.link().busy(), 0);
}

// A word that never gets an answer: after the last try the transfer ends with a message that
// names the memory, the word and the reason; the link is idle and no file is written.
TEST(Resend, AWordThatIsNeverAnsweredEndsTheTransferWithAMessage) {
  {
    FilesRig r;
    // One read a word: how often each is sent again is the point here.
    r.rig.mw->setVerify(false);
    const std::string path = r.path("never.dat");
    r.rig.dialogs.files.push_back(path);
    r.rig.get<tk::Button>("CtoP").userClick();  // word 0 goes out
    r.runUntilSent(0x11);
    r.rig.cam.silent = true;
    r.rig.settle(30000);
    const auto sent = r.rig.take();
    ASSERT_EQ(sent.size(), 0x12u + velnor::Resender::kMaxTries);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x90, 0x00, 0x12)), velnor::Resender::kMaxTries);
    EXPECT_EQ(r.messages(), (std::vector<std::string>{
                                "VELNOR|EEPROM 1 dump stopped at word 0012: no answer after 5 tries. No file was written."}));
    EXPECT_EQ(r.link().busy(), 0);
    EXPECT_EQ(r.rig.screen.cursor(), tk::Cursor::Default);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(r.rig.mw->monitor->text(-1).find("(resent, try 5)"), std::string::npos);
  }
  {
    FilesRig r;
    const std::string path = r.path("refused.dat");
    testfs::writeAll(path, line(0x92, 0, 1) + line(0x92, 1, 2) + line(0x92, 2, 3) + "8F00000000\r\n");
    r.rig.dialogs.files.push_back(path);
    r.rig.get<tk::Button>("PtoC0").userClick();  // line 1 goes out
    r.runUntilSent(3);  // its read-back, line 2 and its read-back: line 3 is refused
    for (int i = 0; i < velnor::Resender::kMaxTries; ++i) r.rig.cam.inject(camsim::Fault::ErrorReply);
    r.rig.settle(30000);
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{"VELNOR|The upload stopped at line 3: an error answer after 5 tries. The camera "
                                        "holds lines 1 to 2 of the file, written and confirmed; line 3 went out but "
                                        "was not confirmed, and the lines after it were not sent. It was not "
                                        "restarted. To finish the upload, press \"PC-->Camera\" again and choose "
                                        "the same file: it goes on from line 3. \"Reset\" restarts the camera as "
                                        "it now is."}));
    EXPECT_EQ(r.link().busy(), 0);
    EXPECT_FALSE(r.uploads().fileOpen());
    EXPECT_EQ(std::count(r.rig.cam.commands.begin(), r.rig.cam.commands.end(), frame(0x8F, 0x00)), 0);
  }
}

// A camera busy for a while answers the first try long after every try has gone out and the
// others are lost: the last try waits for it, and the dump completes.
TEST(Resend, AnAnswerSlowerThanAllTheTriesStillCompletesTheDump) {
  FilesRig r;
  // One read a word: how often each is sent again is the point here.
  r.rig.mw->setVerify(false);
  const std::string path = r.path("slow.dat");
  r.rig.dialogs.files.push_back(path);
  r.rig.cam.lateMs = velnor::Resender::kLastTryMs - 1000;
  r.rig.get<tk::Button>("CtoP").userClick();
  r.runUntilSent(0x11);
  r.rig.cam.inject(camsim::Fault::LateReply);
  for (int i = 1; i < velnor::Resender::kMaxTries; ++i) r.rig.cam.inject(camsim::Fault::DropReply);
  r.rig.settle(60000);
  const auto sent = r.rig.take();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x90, 0x00, 0x12)), velnor::Resender::kMaxTries);
  EXPECT_EQ(sendCounts(sent).size(), 1024u);
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(r.link().busy(), 0);
}

// The resend time follows the answer times measured: never below the floor, and a slow line
// gets a longer one.
TEST(Resend, TheResendTimeFollowsTheMeasuredAnswerTimes) {
  auto timeAfterDump = [](int baud) {
    FilesRig r;
    r.rig.port.setBaudRate(baud);
    r.rig.cam.setLine(baud, 1);
    const std::string path = r.path("t.dat");
    r.rig.dialogs.files.push_back(path);
    r.click("CDSPtoP");
    return r.rig.mw->resender->resendTimeMs();
  };
  const int fast = timeAfterDump(38400), slow = timeAfterDump(9600);
  EXPECT_GE(fast, velnor::Resender::kFloorMs);
  EXPECT_LT(fast, velnor::Resender::kFirstMs);
  EXPECT_LE(slow, velnor::Resender::kCeilingMs);
  EXPECT_GE(slow, fast);
}

// An upload line whose well-formed error answer holds the line's own bytes in its data: the
// error answer is taken as such at every try (no frame is looked for inside it), and the
// message says so.
TEST(Resend, AnErrorAnswerHoldingTheLinesBytesIsTakenAsAnErrorAnswer) {
  FilesRig r;
  const std::string path = r.path("dsp.dat");
  testfs::writeAll(path, "9634963400\r\n8F00000000\r\n");
  r.rig.dialogs.files.push_back(path);
  r.rig.cam.silent = true;
  const size_t before = r.rig.cam.commands.size();
  r.rig.get<tk::Button>("PtoC0").userClick();
  const std::vector<uint8_t> refusal = {0xE0, 0x34, 0x96, 0x34, 0x00, 0x00, 0x22};
  for (int i = 0; i < velnor::Resender::kMaxTries; ++i) {
    // Each try is refused as soon as it is out: no try times out.
    r.runUntilSent(before + static_cast<size_t>(i) + 1 - r.rig.cam.commands.size());
    r.rig.clock.advance(12);  // the time the line takes to answer
    r.rig.port.inject(refusal);
  }
  r.rig.settle(10000);
  EXPECT_EQ(std::count(r.rig.cam.commands.begin(), r.rig.cam.commands.end(), frame(0x96, 0x34, 0x96, 0x34, 0x00)),
            velnor::Resender::kMaxTries);
  ASSERT_EQ(r.messages().size(), 1u);
  EXPECT_EQ(r.messages()[0].rfind("VELNOR|The upload stopped at line 1: an error answer after 5 tries.", 0), 0u)
      << r.messages()[0];
}

// A line that is not a word read or a one-word write (a focus step) goes out once, whatever
// happens while it waits: noise on the line spoils a frame before its slow answer comes.
TEST(Resend, ALineThatIsNoWordGoesOutOnceThroughNoiseAndASlowAnswer) {
  FilesRig r;
  const std::string path = r.path("focus.dat");
  testfs::writeAll(path, "8392000100\r\n9200100055\r\n8F00000000\r\n");
  r.rig.dialogs.files.push_back(path);
  r.rig.cam.lateMs = 1500;
  r.rig.cam.inject(camsim::Fault::LateReply);
  r.rig.get<tk::Button>("PtoC0").userClick();
  r.rig.clock.advance(50);
  r.rig.port.inject({0x85, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});  // a frame with a bad checksum
  r.rig.settle(10000);
  const auto sent = r.rig.take();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x83, 0x92, 0x00, 0x01, 0x00)), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x8F, 0x00)), 1);
  EXPECT_EQ(r.rig.cam.mem.eeprom1[0x10], 0x0055);
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
}

// While the last try waits for a slow camera, the hint says the tool is waiting for a slow answer
// and which try it is, not that the user should press "Cancel"; the dump then completes.
TEST(Resend, TheHintDuringTheLastTrySaysTheToolWaitsForASlowAnswer) {
  FilesRig r;
  const std::string path = r.path("slow.dat");
  r.rig.dialogs.files.push_back(path);
  r.rig.cam.lateMs = velnor::Resender::kLastTryMs - 500;
  r.rig.get<tk::Button>("CtoP").userClick();
  r.runUntilSent(0x11);
  r.rig.cam.inject(camsim::Fault::LateReply);
  for (int i = 1; i < velnor::Resender::kMaxTries; ++i) r.rig.cam.inject(camsim::Fault::DropReply);
  r.runUntilSent(velnor::Resender::kMaxTries);
  r.rig.clock.advance(velnor::kNoReplyMs + 100);
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), velnor::slowAnswerHint(velnor::Resender::kMaxTries));
  r.rig.settle(60000);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), "EEPROM 1: 1,023 words saved to " + path + " (Resent: 1 word)");
}

// Noise that never lets the line fall quiet is no slow answer: the hint asks to check the line.
TEST(Resend, ContinuousNoiseDuringATransferAsksToCheckTheLine) {
  FilesRig r;
  r.rig.dialogs.files.push_back(r.path("noisy.dat"));
  r.rig.get<tk::Button>("CtoP").userClick();
  r.runUntilSent(0x11);
  for (int t = 0; t < velnor::kNoReplyMs + 3000; t += 10) {
    r.rig.port.inject({0x85, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});  // a frame with a bad checksum
    r.rig.clock.advance(10);
  }
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), velnor::kDamagedRepliesHint);
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // "Stop it?"
  r.rig.get<tk::Button>("CancelPush").userClick();
  r.rig.settle(5000);
}

// A compare given up names the memory and word; a compare stopped by "Cancel" is gone for good:
// a later page change says nothing of it.
TEST(Resend, ACompareGivenUpNamesItsMemoryAndOneCancelledLeavesNothingBehind) {
  {
    FilesRig r;
    const std::string path = r.path("c.dat");
    testfs::writeAll(path, line(0x9C, 0x12, 1) + line(0x9C, 0x13, 2) + "8F00000000\r\n");
    r.rig.dialogs.files.push_back(path);
    r.rig.cam.silent = true;
    r.rig.get<tk::Button>("CompareButton").userClick();
    r.rig.settle(30000);
    EXPECT_EQ(r.messages(), (std::vector<std::string>{"Compare|The compare stopped at EEPROM 2 word 0012: no answer "
                                                      "after 5 tries. No list is shown."}));
  }
  {
    FilesRig r;
    const std::string path = r.path("c.dat");
    testfs::writeAll(path, line(0x92, 0x12, 1) + line(0x92, 0x13, 2) + line(0x92, 0x14, 3) + "8F00000000\r\n");
    r.rig.dialogs.files.push_back(path);
    r.rig.get<tk::Button>("CompareButton").userClick();
    r.runUntilSent(1);
    r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // "Stop it?"
    r.rig.get<tk::Button>("CancelPush").userClick();
    r.rig.connect();
    r.rig.page("Col");
    r.rig.settle(3000);
    // Only the question "Cancel" asks first: a compare stopped by the person says nothing more.
    EXPECT_EQ(r.messages(), std::vector<std::string>{"VELNOR|The compare is still running. Stop it?"});
    EXPECT_TRUE(r.rig.dialogs.lists.empty());
  }
}

// A word whose answer lost a byte that the next byte on the line repeats (its copy right behind
// it) reads as a frame with a good checksum and the right echo but shifted data; it repeats its
// first byte, so it is held, the bytes left over spoil it, and the word goes out again.
TEST(Resend, AWordReadOutOfStepIsReadAgainBeforeTheFileIsWritten) {
  FilesRig r;
  // One read a word: how often each is sent again is the point here.
  r.rig.mw->setVerify(false);
  camsim::fillColliding(r.rig.cam.mem);
  const std::string path = r.path("dsp.dat");
  r.rig.dialogs.files.push_back(path);
  r.rig.get<tk::Button>("CDSPtoP").userClick();  // word 0 goes out
  r.runUntilSent(1);
  r.rig.cam.silent = true;
  r.runUntilSent(1);  // word 2 goes out and gets no answer of its own
  r.rig.cam.silent = false;
  const std::vector<uint8_t> answer = {0x9D, 0x00, 0x02, 0x9D, 0x9D, 0x00, 0x27};  // 9D9D at word 0002
  std::vector<uint8_t> line(answer.begin(), answer.end());
  line.erase(line.begin() + 3);                             // a copy that lost a byte,
  line.insert(line.end(), answer.begin(), answer.end());    // then the whole answer
  r.rig.port.inject(line, 1, 5);  // after the line's time for a command and its answer
  r.rig.settle(10000);
  std::string expected;
  for (uint16_t a = 0; a < 256; ++a) expected += files_rig::line(0x9E, a, camsim::collidingWord(0x9D, a));
  EXPECT_EQ(testfs::readAll(path), expected + "8F00000000\r\n");
  const auto sent = r.rig.take();
  // In turn (read out of step, held and spoiled), and again.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x9D, 0x00, 0x02)), 2);
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
}
