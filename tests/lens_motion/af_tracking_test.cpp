// The "AFT" page against a camera whose evaluation values the test chooses: the four-read
// sample chain and "Repeat", the focus nudges, the sample table and the sample file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "camsim/sim_aft.h"
#include "camsim/sim_lens.h"
#include "lens_motion/af_tracking.h"
#include "support/rig.h"
#include "support/small_disk.h"

using camsim::Frame;
using testing_rig::frame;

namespace {

// A camera answering the sample reads from fields the test sets.
struct AftCamera {
  int focus = 0x0123;
  uint32_t bpf1 = 1000, bpf2 = 2000, vbpf = 3000;
  int failOn = -1;        // this sub-command gets an error reply
  bool focusCounts = false;  // each sample reports the focus one higher: sample k reads k
};

struct AftRig {
  testing_rig::Rig rig;
  AftCamera cam;

  AftRig() {
    rig.cam.setClassHandler(0x83, [this](const Frame& cmd, Frame& reply) {
      if (cmd[1] == cam.failOn) reply[0] |= 0x60;
      uint32_t v = 0;
      switch (cmd[1]) {
        case 0x30:
          reply[2] = static_cast<uint8_t>(cam.focus >> 8);
          reply[3] = static_cast<uint8_t>(cam.focus);
          return true;
        case 0x31: v = cam.bpf1; break;
        case 0x32: v = cam.bpf2; break;
        case 0x33:
          v = cam.vbpf;
          if (cam.focusCounts) ++cam.focus;
          break;
        default: return true;  // the focus nudges: answered, nothing read
      }
      reply[2] = static_cast<uint8_t>(v >> 16);
      reply[3] = static_cast<uint8_t>(v >> 8);
      reply[4] = static_cast<uint8_t>(v);
      return true;
    });
    rig.connect();
  }
  velnor::AfTracking& aft() { return *rig.mw->modules.find<velnor::AfTracking>(); }
  std::string value(const std::string& name) { return rig.value(name); }
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
  void click(const std::string& button) { rig.get<tk::Button>(button).userClick(); }
  // Takes samples with "Repeat" until `n` have been counted, then lets the last one finish.
  void sampleUntil(int n) {
    rig.get<tk::CheckBox>("AFT_Rep").userClick();
    click("AFT_Get");
    while (aft().table().count() < n) rig.clock.advance(50);
    rig.get<tk::CheckBox>("AFT_Rep").userClick();
    rig.settle();
  }
};

const std::vector<Frame> kSample = {frame(0x83, 0x30), frame(0x83, 0x31), frame(0x83, 0x32), frame(0x83, 0x33)};

std::string fourDigits(int v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

struct TempDir {
  std::string dir = testfs::makeTempDir("aft");
  ~TempDir() { std::filesystem::remove_all(dir); }
  std::string file(const std::string& name) const { return dir + "/" + name; }
};

}  // namespace

TEST(AfTracking, EnteringThePageTakesOneSampleIntoTheEditsAndTheTable) {
  AftRig r;
  r.rig.forget();
  r.rig.page("AFT");
  EXPECT_EQ(r.rig.take(), kSample);
  EXPECT_EQ(r.rig.mw->link->busy(), 0);
  EXPECT_EQ(r.value("AFT_Focus"), "0291");
  EXPECT_EQ(r.value("AFT_BPF1"), "00001000");
  EXPECT_EQ(r.value("AFT_BPF2"), "00002000");
  EXPECT_EQ(r.value("AFT_VBPF"), "00003000");
  EXPECT_EQ(r.value("AFT_SUM"), "00006000");
  EXPECT_EQ(r.aft().table().row(0), "0291 00001000 00002000 00003000 00006000");
  EXPECT_EQ(r.aft().table().rowIndex(), 1);
  EXPECT_EQ(r.aft().table().count(), 1);
}

TEST(AfTracking, RowsHoldNegativeFocusAndTheWidestFilterValues) {
  AftRig r;
  r.cam.focus = 0xFFF6;
  r.cam.bpf1 = r.cam.bpf2 = r.cam.vbpf = 0xFFFFFF;  // the sum needs more than 24 bits
  r.rig.page("AFT");
  EXPECT_EQ(r.value("AFT_Focus"), "-010");
  EXPECT_EQ(r.value("AFT_SUM"), "50331645");
  EXPECT_EQ(r.aft().table().row(0), "-010 16777215 16777215 16777215 50331645");
}

// The page shows a focus too wide for the file's four columns in full; the file marks the field
// rather than keep its first four characters, which would be another number.
TEST(AfTracking, AFocusTooWideForItsColumnsIsMarkedInTheFileNeverCut) {
  struct Case {
    int focus;
    const char *shown, *field;
  };
  const Case cases[] = {
      {0xFC17, "-1001", "####"}, {0x3039, "12345", "####"}, {0x8000, "-32768", "####"},
      {0xFC19, "-999", "-999"},  {0x270F, "9999", "9999"},
  };
  AftRig r;
  r.rig.page("AFT");
  std::string want = r.aft().table().row(0) + "\r\n";
  for (const Case& c : cases) {
    r.cam.focus = c.focus;
    r.act([&] { r.click("AFT_Get"); });
    EXPECT_EQ(r.value("AFT_Focus"), c.shown) << c.shown;
    want += std::string(c.field) + " 00001000 00002000 00003000 00006000\r\n";
  }
  TempDir t;
  r.rig.dialogs.files = {t.file("wide.txt")};
  r.click("AFT_File");
  EXPECT_EQ(testfs::readAll(t.file("wide.txt")), want);
}

TEST(AfTracking, RepeatSamplesUntilClearedAndGetTakesOneSample) {
  AftRig r;
  r.rig.page("AFT");
  EXPECT_EQ(r.act([&] { r.click("AFT_Get"); }), kSample);
  EXPECT_EQ(r.aft().table().count(), 2);

  r.rig.forget();
  r.rig.get<tk::CheckBox>("AFT_Rep").userClick();  // ticking alone sends nothing
  EXPECT_TRUE(r.rig.take().empty());
  r.click("AFT_Get");
  r.rig.clock.advance(500);
  r.rig.get<tk::CheckBox>("AFT_Rep").userClick();
  r.rig.settle();
  auto sent = r.rig.take();
  ASSERT_GE(sent.size(), 12u);
  ASSERT_EQ(sent.size() % 4, 0u);  // the sample under way when cleared is finished, then it stops
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], kSample[i % 4]) << i;
  EXPECT_EQ(r.aft().table().count(), 2 + static_cast<int>(sent.size() / 4));
  EXPECT_EQ(r.rig.mw->link->busy(), 0);
}

TEST(AfTracking, FocusButtonsSendTheirCommandAndTheAnswerEndsThere) {
  AftRig r;
  r.rig.page("AFT");
  const std::pair<const char*, Frame> cases[] = {
      {"AFT_AF", frame(0x83, 0x89)},
      {"AFT_PF", frame(0x83, 0x92, 0x00, 0x01)},
      {"AFT_MF", frame(0x83, 0x93, 0x00, 0x01)},
  };
  for (auto& [button, f] : cases) {
    EXPECT_EQ(r.act([&] { r.click(button); }), std::vector<Frame>{f}) << button;
    EXPECT_EQ(r.rig.mw->link->busy(), 0) << button;
  }
  EXPECT_EQ(r.aft().table().count(), 1);
}

// An error reply ends the run: what was decoded stays in the current row, the row is not
// counted, and that half sample never reaches the file.
TEST(AfTracking, AnErrorReplyEndsTheSampleWithoutCountingIt) {
  AftRig r;
  r.rig.page("AFT");
  r.cam.failOn = 0x32;
  r.cam.focus = 7;
  r.cam.bpf1 = 4444;
  r.rig.get<tk::CheckBox>("AFT_Rep").userClick();
  EXPECT_EQ(r.act([&] { r.click("AFT_Get"); }), (std::vector<Frame>{frame(0x83, 0x30), frame(0x83, 0x31), frame(0x83, 0x32)}));
  EXPECT_EQ(r.rig.mw->link->busy(), 0);
  EXPECT_EQ(r.aft().table().count(), 1);
  EXPECT_EQ(r.aft().table().rowIndex(), 1);
  EXPECT_EQ(r.aft().table().row(1).substr(0, 13), "0007 00004444");
  EXPECT_EQ(r.value("AFT_BPF2"), "00002000");  // the last whole sample's

  TempDir t;
  r.rig.dialogs.files = {t.file("half.txt")};
  r.click("AFT_File");
  EXPECT_EQ(testfs::readAll(t.file("half.txt")), "0291 00001000 00002000 00003000 00006000\r\n");
}

TEST(AfTracking, FileWritesOneLinePerSampleAndShowsThePath) {
  AftRig r;
  r.rig.page("AFT");
  r.cam.focus = 0xFFF6;
  r.click("AFT_Get");
  r.rig.settle();
  TempDir t;
  r.rig.dialogs.files = {t.file("af.txt")};
  r.click("AFT_File");
  EXPECT_EQ(testfs::readAll(t.file("af.txt")),
            "0291 00001000 00002000 00003000 00006000\r\n"
            "-010 00001000 00002000 00003000 00006000\r\n");
  EXPECT_EQ(r.value("AFTFName.caption"), t.file("af.txt"));
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
  // The table and counters stay: a second file holds the same lines.
  r.rig.dialogs.files = {t.file("again.txt")};
  r.click("AFT_File");
  EXPECT_EQ(testfs::readAll(t.file("again.txt")), testfs::readAll(t.file("af.txt")));
}

TEST(AfTracking, FileAsksBeforeOverwritingAndKeepsTheFileUnlessYes) {
  AftRig r;
  r.rig.page("AFT");
  TempDir t;
  const std::string path = t.file("old.txt");
  for (tk::Answer answer : {tk::Answer::No, tk::Answer::Yes}) {
    testfs::writeAll(path, "old contents");
    r.rig.dialogs.shown.clear();
    r.rig.dialogs.files = {path};
    r.rig.dialogs.answers = {answer};
    r.click("AFT_File");
    ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(r.rig.dialogs.shown[0].text, "Do you really want to over write old.txt?");
    bool yes = answer == tk::Answer::Yes;
    EXPECT_EQ(testfs::readAll(path), yes ? "0291 00001000 00002000 00003000 00006000\r\n" : "old contents");
    EXPECT_EQ(r.value("AFTFName.caption"), yes ? path : "");
  }
  // A cancelled dialog writes nothing and asks nothing.
  r.rig.dialogs.shown.clear();
  r.click("AFT_File");
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
}

TEST(AfTracking, CountResetAndReconnectingStartANewSeriesFromRowZero) {
  AftRig r;
  r.rig.page("AFT");
  r.act([&] { r.click("AFT_Get"); });
  EXPECT_TRUE(r.act([&] { r.click("AFT_CRS"); }).empty());
  EXPECT_EQ(r.aft().table().count(), 0);
  EXPECT_EQ(r.aft().table().rowIndex(), 0);
  r.rig.dialogs.files = {"/nonexistent/never-asked.txt"};
  r.click("AFT_File");
  EXPECT_EQ(r.rig.dialogs.files.size(), 1u);  // nothing to write: no dialog
  r.rig.dialogs.files.clear();
  r.cam.focus = 0x0042;
  r.act([&] { r.click("AFT_Get"); });
  EXPECT_EQ(r.aft().table().row(0).substr(0, 4), "0066");

  // The connection start-up clears the counters; its page read then takes one sample.
  r.act([&] { r.click("AFT_Get"); });
  r.cam.focus = 0x0043;
  r.rig.mw->connection->Trans_Create(0);
  r.rig.connect();
  EXPECT_EQ(r.aft().table().count(), 1);
  TempDir t;
  r.rig.dialogs.files = {t.file("one.txt")};
  r.click("AFT_File");
  EXPECT_EQ(testfs::readAll(t.file("one.txt")), "0067 00001000 00002000 00003000 00006000\r\n");
}

// The ring keeps 1001 rows; a file takes the last 1000 samples in the order they were taken.
TEST(AfTracking, AfterTheRingWrapsTheFileHoldsTheLast1000SamplesOldestFirst) {
  AftRig r;
  r.cam.focus = 0;
  r.cam.focusCounts = true;
  r.rig.page("AFT");  // sample 0
  r.sampleUntil(1500);
  const int taken = r.aft().table().count();
  ASSERT_GE(taken, 1500);
  TempDir t;
  r.rig.dialogs.files = {t.file("ring.txt")};
  r.click("AFT_File");
  const std::string out = testfs::readAll(t.file("ring.txt"));
  ASSERT_EQ(out.size(), 1000u * 42);
  for (int line = 0; line < 1000; ++line) {
    int focus = taken - 1000 + line;
    ASSERT_EQ(out.substr(static_cast<size_t>(line) * 42, 4), fourDigits(focus)) << line;
    ASSERT_EQ(out.substr(static_cast<size_t>(line) * 42 + 40, 2), "\r\n") << line;
  }
  EXPECT_EQ(r.aft().table().count(), 1000);  // lowered by writing

  // Samples after the write follow on in order.
  r.click("AFT_Get");
  r.rig.settle();
  r.rig.dialogs.files = {t.file("ring2.txt")};
  r.click("AFT_File");
  const std::string again = testfs::readAll(t.file("ring2.txt"));
  ASSERT_EQ(again.size(), 1000u * 42);
  EXPECT_EQ(again.substr(0, 42 * 999), out.substr(42));
  EXPECT_EQ(again.substr(999 * 42, 4), fourDigits(taken));
}

TEST(AfTracking, AFailedWriteReportsTheReasonAndLeavesTheOldFileIntact) {
  AftRig r;
  r.rig.page("AFT");
  {
    // The folder chosen in the dialog is gone by the time the file is written.
    TempDir t;
    std::filesystem::remove_all(t.dir);
    r.rig.dialogs.files = {t.file("af.txt")};
    r.click("AFT_File");
    ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(r.rig.dialogs.shown[0].text, "File write Error occured");
    EXPECT_EQ(r.rig.dialogs.shown[0].detail, "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(t.dir));
    r.rig.dialogs.shown.clear();
  }
  testfs::ReadOnlyDir ro;
  if (!ro.ok()) GTEST_SKIP() << ro.why();
  r.rig.dialogs.files = {ro.dir() + "/af.txt"};
  r.click("AFT_File");
  ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.shown[0].caption, "File.ERR");
  EXPECT_EQ(r.rig.dialogs.shown[0].text, "File write Error occured");
  EXPECT_FALSE(r.rig.dialogs.shown[0].detail.empty());

  testfs::SmallDisk disk(16384);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  const std::string path = disk.dir() + "/af.txt";
  testfs::writeAll(path, "kept");
  r.sampleUntil(400);  // about 16 KB of lines: more than the disk has left
  disk.fill();
  r.rig.dialogs.shown.clear();
  r.rig.dialogs.files = {path};
  r.rig.dialogs.answers = {tk::Answer::Yes};
  r.click("AFT_File");
  ASSERT_EQ(r.rig.dialogs.shown.size(), 2u);
  EXPECT_EQ(r.rig.dialogs.shown[1].text, "File write Error occured");
  EXPECT_NE(r.rig.dialogs.shown[1].detail.find("space"), std::string::npos) << r.rig.dialogs.shown[1].detail;
  EXPECT_EQ(testfs::readAll(path), "kept");
}

// The simulated camera's filters peak at the sharp focus, so stepping through it shows a rise
// and a fall.
TEST(AfTracking, SimulatedFiltersPeakAtTheSharpFocus) {
  testing_rig::Rig rig;
  auto lens = camsim::installLensSim(rig.cam);
  camsim::installAftSim(rig.cam, lens);
  lens->focus = lens->bestFocus() - 3;
  rig.connect();
  rig.page("AFT");
  auto sum = [&] { return std::stoul(rig.value("AFT_SUM")); };
  std::vector<unsigned long> sums = {sum()};
  for (int i = 0; i < 6; ++i) {
    rig.get<tk::Button>("AFT_PF").userClick();
    rig.settle();
    rig.get<tk::Button>("AFT_Get").userClick();
    rig.settle();
    sums.push_back(sum());
  }
  EXPECT_EQ(std::max_element(sums.begin(), sums.end()) - sums.begin(), 3);
  EXPECT_EQ(std::stoi(rig.value("AFT_Focus")), lens->bestFocus() + 3);
}
