// What a transfer tells while it runs and when it ends: the note's time left on a long one, the
// note saying what was done and where, bars that end full, and resends told plainly unless a word
// was given up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "files_support.h"

using files_rig::FilesRig;
using files_rig::line;
using Tone = tk::StatusBar::Tone;

namespace {

// Every note the status bar shows (none shown is no note), in order, with its tone.
struct NoteLog {
  std::vector<std::pair<std::string, Tone>> notes;
  explicit NoteLog(tk::StatusBar& bar) {
    bar.onViewChange = [this, &bar] {
      if (bar.note().empty()) return;
      if (notes.empty() || notes.back() != std::make_pair(bar.note(), bar.noteTone())) {
        notes.emplace_back(bar.note(), bar.noteTone());
      }
    };
  }
};

// The seconds of "... about N s left", or -1 when the note says no time left.
int secondsLeft(const std::string& note, const std::string& label) {
  const std::string head = label + ": about ";
  if (note.rfind(head, 0) != 0 || note.find(" s left") == std::string::npos) return -1;
  return std::atoi(note.c_str() + head.size());
}

}  // namespace

TEST(TransferFeedback, TimeLeftTexts) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  const Case cases[] = {{300, "about 1 s left"},       {12000, "about 12 s left"},  {12001, "about 13 s left"},
                        {89999, "about 90 s left"},    {90000, "about 2 min left"}, {209999, "about 3 min left"},
                        {210000, "about 4 min left"}};
  for (const Case& c : cases) EXPECT_EQ(velnor::Resender::timeLeftText(c.ms), c.text) << c.ms;
}

// A long dump (EEPROM 1 at 9,600 baud, some 16 s) says about how long is left once it has run a
// moment, the figure shrinks as it goes and is near the truth; a short one (the DSP EEPROM at
// 38,400 baud) says none. Either ends with the note of what was saved where, its bar full.
TEST(TransferFeedback, ALongDumpSaysTheTimeLeftAndItShrinks) {
  struct Case {
    const char* button;
    const char* bar;
    int baud;
    const char* done;
    bool long_;
  };
  const Case cases[] = {{"CtoP", "CtoPBar", 9600, "EEPROM 1: 1,023 words saved to ", true},
                        {"CDSPtoP", "CDSPtoBar", 38400, "DSP EEPROM: 256 words saved to ", false}};
  for (const Case& c : cases) {
    FilesRig r;
    r.rig.port.setBaudRate(c.baud);
    r.rig.cam.setLine(c.baud, 1);
    const std::string path = r.path("dump.dat");
    r.rig.dialogs.files.push_back(path);
    NoteLog log(*r.rig.mw->StatusBar1);
    std::vector<std::pair<int64_t, int>> estimates;  // (time, seconds said)
    const int64_t start = r.rig.clock.nowMs();
    r.rig.get<tk::Button>(c.button).userClick();
    while (r.rig.clock.nowMs() - start < 60000 && !std::filesystem::exists(path)) {
      r.rig.clock.advance(50);
      const int s = secondsLeft(r.rig.mw->StatusBar1->note(), "EEPROM 1 dump");
      if (s >= 0 && (estimates.empty() || estimates.back().second != s)) estimates.emplace_back(r.rig.clock.nowMs(), s);
    }
    const int64_t end = r.rig.clock.nowMs();
    ASSERT_TRUE(std::filesystem::exists(path)) << c.button;
    EXPECT_EQ(r.rig.mw->StatusBar1->note(), c.done + path) << c.button;
    EXPECT_EQ(r.value(c.bar), std::to_string(r.rig.get<tk::ProgressBar>(c.bar).max())) << c.button;
    for (const auto& [text, tone] : log.notes) EXPECT_EQ(tone, Tone::Plain) << text;
    if (!c.long_) {
      EXPECT_EQ(log.notes.size(), 1u) << "only the note of the end: " << log.notes.front().first;
      continue;
    }
    ASSERT_GE(estimates.size(), 5u);
    EXPECT_GE(estimates.front().first - start, velnor::Resender::kTimeLeftAfterMs);
    for (size_t i = 1; i < estimates.size(); ++i) EXPECT_LT(estimates[i].second, estimates[i - 1].second) << i;
    EXPECT_LE(estimates.back().second, 1);
    // The first figure, from the rate of the first seconds, is within a second of the truth.
    const double truth = static_cast<double>(end - estimates.front().first) / 1000.0;
    EXPECT_NEAR(estimates.front().second, truth, 1.0 + 0.05 * truth);
  }
}

// An upload's note names the memory its words went to, or counts the lines of a file of other
// commands, and says from which file; its bar ends full however the file ends.
TEST(TransferFeedback, AnUploadSaysWhatItSentFromWhere) {
  struct Case {
    std::string content;
    const char* done;
  };
  const Case cases[] = {
      {line(0x92, 1, 0xAA) + line(0x93, 2, 0xBB) + "8F00000000\r\n", "EEPROM 1: 2 words sent from "},
      {line(0x9C, 0x10, 1) + "8F00000000\r\n", "EEPROM 2: 1 word sent from "},
      {line(0x9E, 0x10, 0x55) + "\r\n\r\n", "DSP EEPROM: 1 word sent from "},  // ends at an empty line
      {line(0x92, 1, 0xAA) + line(0x9C, 1, 0xAA) + "8F00000000\r\n", "Upload: 3 lines sent from "},
      {"8701020304\r\n8F00000000\r\n", "Upload: 2 lines sent from "},
      {"8701020304", "Upload: 1 line sent from "},
  };
  for (const Case& c : cases) {
    FilesRig r("Tool");
    const std::string path = r.path("up.dat");
    testfs::writeAll(path, c.content);
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC1");
    EXPECT_EQ(r.rig.mw->StatusBar1->note(), c.done + path);
    EXPECT_EQ(r.rig.mw->StatusBar1->noteTone(), Tone::Plain) << c.done;
    EXPECT_EQ(r.value("Ptoc1Bar"), std::to_string(r.rig.get<tk::ProgressBar>("Ptoc1Bar").max())) << c.done;
    EXPECT_NE(r.value("Ptoc1Bar"), "0") << c.done;
    EXPECT_TRUE(r.rig.dialogs.shown.empty()) << c.done;
  }
}

// After a good upload of a dump file and the verify that follows it, the upload's bar stays full
// (the verify has a bar of its own), and the notes say what was sent, then what was compared.
TEST(TransferFeedback, TheUploadBarStaysFullThroughTheVerify) {
  FilesRig r;
  std::string file;
  for (uint16_t a = 0; a < 0x3FF; ++a) file += line(0x92, a, static_cast<uint16_t>(0x4000 + a));
  file += "8F00000000\r\n";
  const std::string path = r.path("e1.dat");
  testfs::writeAll(path, file);
  r.rig.dialogs.files.push_back(path);
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // verify
  NoteLog log(*r.rig.mw->StatusBar1);
  auto& bar = r.rig.get<tk::ProgressBar>("CtoPBar");
  std::vector<int> positions;
  bar.onViewChange = [&] { positions.push_back(bar.position()); };
  r.click("PtoC0", 60000);
  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 12288);
  EXPECT_EQ(std::count(positions.begin(), positions.end(), 12288), 1) << "the bar never left full";
  EXPECT_EQ(r.value("CompareBar"), "1023");
  std::vector<std::string> notes;
  for (const auto& n : log.notes) notes.push_back(n.first);
  EXPECT_NE(std::find(notes.begin(), notes.end(), "EEPROM 1: 1,023 words sent from " + path), notes.end());
  EXPECT_EQ(notes.back(), "Compared with " + path + ": 1,023 words, 0 differ");
}

// Answers lost now and then (the PC busy for a moment) are resent and told plainly, at the end
// too; a word given up turns the note into an alert that says where the transfer stopped.
TEST(TransferFeedback, ResendsAreToldPlainlyUnlessAWordIsGivenUp) {
  struct Case {
    int drops;  // answers to word 0x12 lost in a row
    std::string note;
    Tone tone;
  };
  const int tries = velnor::Resender::kMaxTries;
  const Case cases[] = {
      {1, "EEPROM 1: 1,023 words saved to PATH (Resent: 1 word)", Tone::Plain},
      {tries - 1, "EEPROM 1: 1,023 words saved to PATH (Resent: 1 word)", Tone::Plain},
      {tries, "Resent: 1 word. EEPROM 1 dump stopped at word 0012: no answer after 5 tries.", Tone::Alert},
  };
  for (const Case& c : cases) {
    FilesRig r;
    const std::string path = r.path("d.dat");
    r.rig.dialogs.files.push_back(path);
    NoteLog log(*r.rig.mw->StatusBar1);
    r.rig.get<tk::Button>("CtoP").userClick();
    r.runUntilSent(0x11);
    for (int i = 0; i < c.drops; ++i) r.rig.cam.inject(camsim::Fault::DropReply);
    r.rig.settle(60000);
    std::string expected = c.note;
    if (auto at = expected.find("PATH"); at != std::string::npos) expected.replace(at, 4, path);
    EXPECT_EQ(r.rig.mw->StatusBar1->note(), expected) << c.drops;
    EXPECT_EQ(r.rig.mw->StatusBar1->noteTone(), c.tone) << c.drops;
    // On the way, every resend note was plain.
    for (size_t i = 0; i + 1 < log.notes.size(); ++i) {
      if (log.notes[i].first.rfind("Resent", 0) == 0) {
        EXPECT_EQ(log.notes[i].second, Tone::Plain) << log.notes[i].first;
      }
    }
    EXPECT_EQ(std::filesystem::exists(path), c.tone == Tone::Plain) << c.drops;
  }
}
