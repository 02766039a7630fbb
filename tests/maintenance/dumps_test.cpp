// Dumps of the page "EEP": the reads on the wire and the file bytes of each memory, the save
// dialog and the overwrite question, the stand on a reply of another class, and files that
// cannot be written (a full disk, a read-only folder, a folder that went away).
#include <gtest/gtest.h>

#include "files_support.h"

using files_rig::FilesRig;
using files_rig::Frame;
using files_rig::frame;
using files_rig::line;

namespace {

struct Memory {
  const char* caption;
  const char* button;
  const char* bar;
  const char* panel;
  int8_t subMode;
  uint8_t readClass;
  bool registerRead;
  int words;
  int lines;
  uint8_t lineClass;
};

const Memory kEeprom1{"EEPROM 1", "CtoP", "CtoPBar", "Copyfname2", 1, 0x90, false, 1024, 1023, 0x92};
const Memory kMemories[] = {
    kEeprom1,
    {"DSP EEPROM", "CDSPtoP", "CDSPtoBar", "CopyfnameDSP", 6, 0x9D, false, 256, 256, 0x9E},
    {"EEPROM 2", "Button8", "CEEP2toPBar", "CopyfnameEEP2", 7, 0x9B, false, 1024, 1023, 0x9C},
    {"DSP (send)", "CDSPSendR", "CDSPSendBar", "CopyfnameSend", 8, 0x9F, true, 256, 256, 0x9E},
};

Frame readOf(const Memory& m, int address, uint8_t sendDef = 0) {
  if (m.registerRead) return frame(m.readClass, static_cast<uint8_t>(address), sendDef);
  return frame(m.readClass, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF));
}

void fillCamera(camsim::Camera& cam) {
  for (size_t a = 0; a < 1024; ++a) {
    cam.mem.eeprom1[a] = static_cast<uint16_t>(0x1000 + a * 7);
    cam.mem.eeprom2[a] = static_cast<uint16_t>(0xF000 - a * 5);
  }
  for (size_t a = 0; a < 256; ++a) {
    cam.mem.dspEeprom[a] = static_cast<uint16_t>(0xA000 + a * 3);
    cam.mem.dsp[a] = static_cast<uint16_t>(0x0500 + a * 11);
  }
}

uint16_t wordOf(const camsim::Camera& cam, const Memory& m, int a) {
  switch (m.readClass) {
    case 0x90: return cam.mem.eeprom1[static_cast<size_t>(a)];
    case 0x9B: return cam.mem.eeprom2[static_cast<size_t>(a)];
    case 0x9D: return cam.mem.dspEeprom[static_cast<size_t>(a)];
    default: return cam.mem.dsp[static_cast<size_t>(a)];  // the current "send" set
  }
}

}  // namespace

TEST(Dumps, EachMemoryIsReadWordByWordAndWrittenAsACommandFile) {
  for (const Memory& m : kMemories) {
    FilesRig r;
    fillCamera(r.rig.cam);
    std::string path = r.path(std::string(m.button) + ".dat");
    r.rig.dialogs.files.push_back(path);
    r.click(m.button);

    // Two passes over the memory, each word by word: a word is kept when its two reads agree.
    auto sent = r.rig.take();
    std::vector<Frame> expectedSent;
    for (int pass = 0; pass < 2; ++pass) {
      for (int a = 0; a < m.words; ++a) expectedSent.push_back(readOf(m, a));
    }
    EXPECT_EQ(sent, expectedSent) << m.button;

    std::string expected;
    for (int a = 0; a < m.lines; ++a) expected += line(m.lineClass, static_cast<uint16_t>(a), wordOf(r.rig.cam, m, a));
    expected += "8F00000000\r\n";
    std::string written = testfs::readAll(path);
    EXPECT_EQ(written.size(), static_cast<size_t>(m.lines + 1) * 12) << m.button;
    EXPECT_EQ(written, expected) << m.button;

    EXPECT_EQ(r.value(m.panel), path);
    // Done: the bar stands full and the note says how many words went where, plainly.
    EXPECT_EQ(r.value(m.bar), std::to_string(m.words));
    EXPECT_EQ(r.rig.get<tk::ProgressBar>(m.bar).max(), m.words);
    const std::string count = m.lines == 1023 ? "1,023" : "256";
    EXPECT_EQ(r.rig.mw->StatusBar1->note(), std::string(m.caption) + ": " + count + " words saved to " + path);
    EXPECT_EQ(r.rig.mw->StatusBar1->noteTone(), tk::StatusBar::Tone::Plain);
    EXPECT_EQ(r.session().eepSubMode, m.subMode);
    EXPECT_EQ(r.link().busy(), 0);
    EXPECT_TRUE(r.rig.dialogs.shown.empty());
    EXPECT_EQ(testfs::countEntries(r.dir), 1) << "no temporary file stays behind";
  }
}

TEST(Dumps, TheSendSetAsksForTheDefaultsWhileSendDefIsTicked) {
  FilesRig r;
  const Memory& send = kMemories[3];
  // One pass: the set each read asks for is the point here (verifying would read both sets twice).
  r.rig.mw->setVerify(false);
  r.rig.get<tk::CheckBox>("SendDef").userClick();
  r.rig.dialogs.files.push_back(r.path("send.dat"));
  r.rig.get<tk::Button>("CDSPSendR").userClick();
  r.runUntilSent(10);
  r.rig.get<tk::CheckBox>("SendDef").userClick();  // cleared halfway: the next reads ask for the current set
  r.rig.settle(30000);
  auto sent = r.rig.take();
  ASSERT_EQ(sent.size(), 256u);
  EXPECT_EQ(sent[0], readOf(send, 0, 0x01));
  EXPECT_EQ(sent[9], readOf(send, 9, 0x01));
  EXPECT_EQ(sent[11], readOf(send, 11, 0x00));
  EXPECT_EQ(sent[255], readOf(send, 255, 0x00));
  // The words are those the camera answered: its defaults first, then its current set.
  std::string file = testfs::readAll(r.path("send.dat"));
  EXPECT_EQ(file.substr(0, 12), line(0x9E, 0, 0x4000));
  EXPECT_EQ(file.substr(255 * 12, 12), line(0x9E, 0xFF, r.rig.cam.mem.dsp[0xFF]));
}

TEST(Dumps, CancelledDialogOrNoToTheOverwriteQuestionSendsNothing) {
  FilesRig r;
  r.click("CtoP");  // the dialog is cancelled
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.session().eepSubMode, 1);
  EXPECT_EQ(r.value("Copyfname2"), "");
  EXPECT_EQ(r.value("CtoPBar"), "0");

  std::string path = r.path("old.dat");
  testfs::writeAll(path, "keep me");
  r.rig.dialogs.files.push_back(path);
  r.rig.dialogs.answers.push_back(tk::Answer::No);
  r.click("CtoP");
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(testfs::readAll(path), "keep me");
  EXPECT_EQ(r.messages(), std::vector<std::string>{"Confirm|Do you really want to over write old.dat?"});
  EXPECT_EQ(r.value("Copyfname2"), "");

  r.rig.dialogs.files.push_back(path);
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);
  r.click("CDSPtoP");
  EXPECT_EQ(r.rig.take().size(), 2u * 256u);
  EXPECT_EQ(testfs::readAll(path).size(), 3084u);
}

TEST(Dumps, WithResendsOffAReplyOfAnotherClassHoldsTheDumpUntilCancel) {
  FilesRig r;
  r.rig.mw->form.get<tk::MenuItem>("ResendLostWords").userClick();  // menu "Option": off
  ASSERT_EQ(r.value("ResendLostWords"), "0");
  std::string path = r.path("stall.dat");
  r.rig.dialogs.files.push_back(path);
  r.rig.get<tk::Button>("CtoP").userClick();
  r.runUntilSent(5);
  size_t failing = r.rig.take().size();  // the next read received gets an error reply
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  r.rig.settle(30000);
  EXPECT_EQ(r.rig.take().size(), 1u);
  EXPECT_EQ(r.link().busy(), 1);
  // The bar runs once over the memory for both passes: five reads answered of 2,048.
  EXPECT_EQ(r.value("CtoPBar"), std::to_string(failing * 1024 / 2048));
  EXPECT_FALSE(std::filesystem::exists(path));

  r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // "Stop it?"
  r.rig.get<tk::Button>("CancelPush").userClick();
  EXPECT_EQ(r.link().busy(), 0);
  r.rig.settle(5000);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// "Cancel" starts the search for the camera's line again; a dump the person starts right after
// it owns the link through the start-up: the answer to its first read, the search's first sign
// of the camera, carries the dump on, and the start-up's settle a second later neither frees the
// link under a dump that stands (without resends, after an error answer, until "Cancel") nor
// sends the page's read in its place.
TEST(Dumps, ADumpStartedAsTheSearchBeginsOwnsTheLinkThroughTheStartUp) {
  for (bool standing : {false, true}) {
    SCOPED_TRACE(standing ? "standing on an error answer" : "running");
    FilesRig r("EEP", 9600);  // the search's first tick is at the camera's rate
    r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
    if (standing) r.rig.mw->form.get<tk::MenuItem>("ResendLostWords").userClick();
    std::string path = r.path("startup.dat");
    r.rig.dialogs.files.push_back(path);
    // The search's read goes unanswered; "Cancel" then starts the search anew.
    r.rig.cam.silent = true;
    r.rig.get<tk::Button>("CancelPush").userClick();
    r.rig.clock.advance(1000);
    r.rig.cam.silent = false;
    r.rig.get<tk::Button>("CancelPush").userClick();
    r.rig.forget();
    if (standing) r.rig.cam.inject(camsim::Fault::ErrorReply);
    r.rig.get<tk::Button>("CtoP").userClick();
    r.rig.clock.advance(20);
    ASSERT_TRUE(r.rig.get<tk::Timer>("PONTimer2").running());
    r.rig.settle(30000);
    if (standing) {
      EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x90, 0x00, 0x00)});
      EXPECT_EQ(r.link().busy(), 1);
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      auto t = r.rig.take();
      EXPECT_EQ(t.size(), 1024u);
      EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(r.rig.dialogs.shown.empty());
  }
}

namespace {

// Dumps EEPROM 1 into `path`; returns the message boxes shown.
std::vector<testing_rig::RecordingDialogs::Shown> dumpInto(FilesRig& r, const std::string& path) {
  r.rig.dialogs.files.push_back(path);
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // if it asks about replacing
  r.click("CtoP");
  std::vector<testing_rig::RecordingDialogs::Shown> out;
  for (auto& m : r.rig.dialogs.shown) {
    if (m.caption != "Confirm") out.push_back(m);
  }
  return out;
}

void expectWriteError(const std::vector<testing_rig::RecordingDialogs::Shown>& shown, const std::string& reason) {
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "File.ERR");
  EXPECT_EQ(shown[0].text, "File write Error occured");
  EXPECT_EQ(shown[0].detail, reason);
}

}  // namespace

TEST(Dumps, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  testfs::SmallDisk disk(64 * 1024);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  FilesRig r;
  std::string path = disk.dir() + "/eeprom1.dat";
  testfs::writeAll(path, "the previous backup");
  disk.fill();
  int entries = testfs::countEntries(disk.dir());
  expectWriteError(dumpInto(r, path), "No space left on device");
  EXPECT_EQ(testfs::readAll(path), "the previous backup");
  EXPECT_EQ(testfs::countEntries(disk.dir()), entries);
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(Dumps, AReadOnlyOrVanishedFolderShowsTheWriteError) {
  testfs::ReadOnlyDir ro;
  if (!ro.ok()) GTEST_SKIP() << ro.why();
  FilesRig r;
  auto shown = dumpInto(r, ro.dir() + "/eeprom1.dat");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "File.ERR");
  EXPECT_EQ(shown[0].text, "File write Error occured");
  EXPECT_TRUE(shown[0].detail == "Read-only file system" || shown[0].detail == "Permission denied") << shown[0].detail;
  EXPECT_EQ(testfs::countEntries(ro.dir()), 0);

  // The folder is removed while the camera is being read.
  FilesRig v;
  std::string folder = v.path("gone");
  std::filesystem::create_directory(folder);
  v.rig.dialogs.files.push_back(folder + "/eeprom1.dat");
  v.rig.get<tk::Button>("CtoP").userClick();
  v.runUntilSent(3);
  std::filesystem::remove(folder);
  v.rig.settle(30000);
  ASSERT_EQ(v.rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(v.rig.dialogs.shown[0].text, "File write Error occured");
  EXPECT_EQ(v.rig.dialogs.shown[0].detail, "No such file or directory");
  EXPECT_EQ(testfs::countEntries(v.dir), 0);
}
