// "Compare..." on the page "EEP": the reads on the wire for a command file, the list of
// differences and saving it, files that are refused, replies that fail, and the verify offered
// after an upload.
#include <gtest/gtest.h>

#include "files_support.h"
#include "maintenance/compare.h"

using files_rig::FilesRig;
using files_rig::Frame;
using files_rig::frame;
using files_rig::line;

namespace {

const std::string kTitles = "Memory      Address  File  Camera";

// Runs "Compare..." on `file` (written to the scratch folder as NAME).
void compareFile(FilesRig& r, const std::string& name, const std::string& bytes) {
  testfs::writeAll(r.path(name), bytes);
  r.rig.dialogs.files.push_back(r.path(name));
  r.click("CompareButton");
}

// A whole EEPROM 1 image as a dump writes it: word a holds 0x1000 + a.
std::string eeprom1Image() {
  std::string out;
  for (int a = 0; a < 0x3FF; ++a) out += line(0x92, static_cast<uint16_t>(a), static_cast<uint16_t>(0x1000 + a));
  return out + "8F00000000\r\n";
}

}  // namespace

TEST(Compare, ReadsTheWordsTheFileWritesAndListsWhereTheCameraDiffers) {
  FilesRig r;
  auto& mem = r.rig.cam.mem;
  mem.eeprom1[0x010] = 0x1111;
  mem.eeprom1[0x011] = 0x0000;
  mem.eeprom2[0x020] = 0x2223;
  mem.dspEeprom[0xFF] = 0x3333;
  compareFile(r, "mixed.dat",
              line(0x92, 0x010, 0x1111) + line(0x9C, 0x020, 0x2222) + "9e00ff3333\n" +  // lower case, LF only
                  "8120000000\r\n" +                                                   // no word write
                  line(0x93, 0x011, 0x4444) +
                  line(0x92, 0x010, 0x5555) +  // written again: the later value is what counts
                  "8F00000000\r\n");

  // Two passes of one read per word, in the order the file first writes them; nothing is written.
  const std::vector<Frame> pass{frame(0x90, 0x00, 0x10), frame(0x9B, 0x00, 0x20), frame(0x9D, 0x00, 0xFF),
                                frame(0x90, 0x00, 0x11)};
  std::vector<Frame> both = pass;
  both.insert(both.end(), pass.begin(), pass.end());
  EXPECT_EQ(r.rig.take(), both);
  EXPECT_EQ(mem.eeprom1[0x010], 0x1111);
  EXPECT_EQ(mem.eeprom1[0x011], 0x0000);
  EXPECT_EQ(mem.eeprom2[0x020], 0x2223);

  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  const auto& list = r.rig.dialogs.lists[0];
  EXPECT_EQ(list.caption, "Compare");
  EXPECT_EQ(list.header, "mixed.dat: 4 words compared, 3 differ; lines skipped (no word write): 2");
  EXPECT_EQ(list.rows, (std::vector<std::string>{kTitles, "EEPROM 1    0010     5555  1111",
                                                 "EEPROM 2    0020     2222  2223",
                                                 "EEPROM 1    0011     4444  0000"}));
  EXPECT_EQ(r.value("Comparefname"), r.path("mixed.dat"));
  EXPECT_EQ(r.value("CompareBar"), "4");
  EXPECT_EQ(r.rig.get<tk::ProgressBar>("CompareBar").max(), 4);
  EXPECT_EQ(r.session().eepSubMode, velnor::Compare::kSubMode);
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
}

// A camera that holds the file's words gets a list that says so, not an empty one.
TEST(Compare, AListWithoutDifferencesSaysThereAreNone) {
  FilesRig r;
  r.rig.cam.mem.eeprom1[0x010] = 0x1111;
  compareFile(r, "same.dat", line(0x92, 0x010, 0x1111) + "8F00000000\r\n");
  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.lists[0].header, "same.dat: 1 word compared, 0 differ; lines skipped (no word write): 1");
  EXPECT_EQ(r.rig.dialogs.lists[0].rows,
            std::vector<std::string>{"No differences: the camera holds every word as the file writes it."});
}

TEST(Compare, TheListIsSavedAsTextAndAFailedSaveIsReported) {
  FilesRig r;
  r.rig.cam.mem.eeprom2[0x3FE] = 0xBEEF;
  std::string listPath = r.path("list.txt");
  testfs::writeAll(r.path("e2.dat"), line(0x9C, 0x3FE, 0x0001) + "8F00000000\r\n");
  r.rig.dialogs.saveLists = {true};
  r.rig.dialogs.files = {r.path("e2.dat"), listPath};  // the file to compare, then where to save
  r.click("CompareButton");
  EXPECT_EQ(testfs::readAll(listPath),
            "e2.dat: 1 word compared, 1 differ; lines skipped (no word write): 1\n" + kTitles +
                "\nEEPROM 2    03FE     0001  BEEF\n");

  testfs::ReadOnlyDir ro;
  if (!ro.ok()) GTEST_SKIP() << ro.why();
  r.rig.dialogs.saveLists = {true};
  r.rig.dialogs.files.push_back(r.path("e2.dat"));
  r.rig.dialogs.files.push_back(ro.dir() + "/list.txt");
  r.click("CompareButton");
  ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.shown[0].text, "File write Error occured");
  EXPECT_EQ(testfs::countEntries(ro.dir()), 0);
}

TEST(Compare, AFileThatCannotBeReadOrHoldsABadLineIsRefusedBeforeAnyRead) {
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: no such file; "/": a folder
    std::string text, detail;
  };
  const Case cases[] = {
      {"bad.dat", "9200101111\r\n92 0011 2222\r\n8F00000000\r\n",
       "Line 2 does not start with ten hexadecimal digits; the file was not compared.\n92 0011 2222", ""},
      {"missing.dat", nullptr, "File read Error occured", "No such file or directory"},
      {"folder.dat", "/", "File read Error occured", "Is a directory"},
  };
  for (const Case& c : cases) {
    FilesRig r;
    std::string path = r.path(c.name);
    if (c.bytes && std::string(c.bytes) == "/") {
      std::filesystem::create_directory(path);
    } else if (c.bytes) {
      testfs::writeAll(path, c.bytes);
    }
    r.rig.dialogs.files.push_back(path);
    r.click("CompareButton");
    EXPECT_TRUE(r.rig.take().empty()) << c.name;
    ASSERT_EQ(r.rig.dialogs.shown.size(), 1u) << c.name;
    EXPECT_EQ(r.rig.dialogs.shown[0].caption, "File.ERR") << c.name;
    EXPECT_EQ(r.rig.dialogs.shown[0].text, c.text) << c.name;
    EXPECT_EQ(r.rig.dialogs.shown[0].detail, c.detail) << c.name;
    EXPECT_TRUE(r.rig.dialogs.lists.empty()) << c.name;
  }
}

TEST(Compare, WithResendsOffAnErrorReplyIsListedAndALostReplyWaitsForCancel) {
  FilesRig r;
  r.rig.mw->setResends(false);
  r.rig.mw->setVerify(false);  // one read a word: the refused one is what the list shows
  r.rig.cam.inject(camsim::Fault::ErrorReply);  // the first read is refused
  compareFile(r, "two.dat", line(0x92, 0x000, 0x1000) + line(0x92, 0x001, r.rig.cam.mem.eeprom1[1]));
  EXPECT_EQ(r.rig.take().size(), 2u);
  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.lists[0].rows, (std::vector<std::string>{kTitles, "EEPROM 1    0000     1000  error"}));

  r.rig.cam.inject(camsim::Fault::DropReply);
  r.rig.dialogs.files.push_back(r.path("two.dat"));
  r.click("CompareButton", 5000);
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x90, 0x00, 0x00)});
  EXPECT_EQ(r.link().busy(), 1);
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // "Stop it?"
  r.rig.get<tk::Button>("CancelPush").userClick();
  r.rig.settle(5000);
  EXPECT_EQ(r.rig.dialogs.lists.size(), 1u);  // no list for a compare that was cancelled
}

TEST(Compare, AfterUploadingAMemoryImageTheToolOffersToVerify) {
  struct Case {
    const char* what;
    std::string extra;  // a line before the image
    tk::Answer answer;
    bool asked, verified;
  };
  const Case cases[] = {
      {"image, Yes", "", tk::Answer::Yes, true, true},
      {"image, No", "", tk::Answer::No, true, false},
      {"not only word writes", "8120000000\r\n", tk::Answer::Yes, false, false},
  };
  for (const Case& c : cases) {
    FilesRig r;
    r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
    // The camera keeps one word whatever is written there, though its answer says it took it.
    r.rig.cam.setClassHandler(0x92, [](const Frame& cmd, Frame& reply) {
      if (cmd[1] != 0x01 || cmd[2] != 0x23) return false;
      reply[2] = cmd[2];
      reply[3] = cmd[3];
      reply[4] = cmd[4];
      return true;
    });
    r.rig.cam.mem.eeprom1[0x123] = 0x7777;
    std::string path = r.path("eeprom1.dat");
    testfs::writeAll(path, c.extra + eeprom1Image());
    r.rig.dialogs.files.push_back(path);
    r.rig.dialogs.answers.push_back(c.answer);
    r.click("PtoC0");

    auto sent = r.rig.take();
    size_t uploaded = 1023 + 1 + (c.extra.empty() ? 0 : 1);
    ASSERT_GE(sent.size(), uploaded) << c.what;
    EXPECT_EQ(sent[uploaded - 1], frame(0x8F, 0x00)) << c.what;
    std::vector<Frame> after(sent.begin() + static_cast<long>(uploaded), sent.end());
    EXPECT_EQ(r.rig.dialogs.shown.size(), c.asked ? 1u : 0u) << c.what;
    if (c.asked) {
      EXPECT_EQ(r.rig.dialogs.shown[0].text, "Compare the camera with eeprom1.dat now?") << c.what;
    }
    if (!c.verified) {
      EXPECT_TRUE(after.empty()) << c.what;
      EXPECT_TRUE(r.rig.dialogs.lists.empty()) << c.what;
      continue;
    }
    // The camera is asked whether it answers again (the late answer to the reset is passed
    // over); then every word is read once, in order.
    ASSERT_EQ(after.size(), 1 + 1023u);
    EXPECT_EQ(after[0], frame(0x89, 0x11));
    for (int a = 0; a < 1023; ++a) {
      ASSERT_EQ(after[static_cast<size_t>(a) + 1], frame(0x90, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a & 0xFF)));
    }
    ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
    EXPECT_EQ(r.rig.dialogs.lists[0].header, "eeprom1.dat: 1023 words compared, 1 differ; lines skipped (no word write): 1");
    EXPECT_EQ(r.rig.dialogs.lists[0].rows, (std::vector<std::string>{kTitles, "EEPROM 1    0123     1123  7777"}));
    EXPECT_EQ(r.value("CompareBar"), "1023");
    EXPECT_EQ(r.link().busy(), 0);
  }
}

// The camera restarts after the reset line and hears nothing for a while: the verify reads no
// word before the camera answers the line-settings read again, and gives up with a message when
// it never does.
TEST(Compare, TheVerifyWaitsUntilTheRestartedCameraAnswers) {
  struct Case {
    const char* what;
    int deafMs;  // how long the camera hears nothing after the reset; -1: for good
  };
  for (const Case& c : {Case{"back after 1.2 s", 1200}, Case{"never back", -1}}) {
    FilesRig r;
    r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
    r.rig.cam.setClassHandler(0x8F, [&r, &c](const Frame&, Frame&) {
      r.rig.cam.silent = true;
      if (c.deafMs >= 0) r.rig.clock.post(c.deafMs, [&r] { r.rig.cam.silent = false; });
      return true;
    });
    testfs::writeAll(r.path("eeprom1.dat"), eeprom1Image());
    r.rig.dialogs.files.push_back(r.path("eeprom1.dat"));
    r.rig.dialogs.answers.push_back(tk::Answer::Yes);
    r.click("PtoC0");

    auto sent = r.rig.take();
    ASSERT_GE(sent.size(), 1024u) << c.what;
    std::vector<Frame> after(sent.begin() + 1024, sent.end());
    size_t asked = 0;
    while (asked < after.size() && after[asked] == frame(0x89, 0x11)) ++asked;
    EXPECT_EQ(r.link().busy(), 0) << c.what;
    if (c.deafMs < 0) {
      EXPECT_EQ(asked, static_cast<size_t>(velnor::Compare::kWaitReads)) << c.what;
      EXPECT_EQ(after.size(), asked) << c.what << ": no word is read";
      EXPECT_EQ(r.messages().back(),
                "Compare|The camera did not answer after its restart; it was not compared. Use \"Compare...\" with "
                "the same file once it answers again.");
      EXPECT_TRUE(r.rig.dialogs.lists.empty()) << c.what;
      continue;
    }
    EXPECT_GE(asked, 3u) << c.what;  // two reads went unheard
    ASSERT_EQ(after.size(), asked + 1023) << c.what;
    EXPECT_EQ(after[asked], frame(0x90, 0x00, 0x00)) << c.what;
    ASSERT_EQ(r.rig.dialogs.lists.size(), 1u) << c.what;
    EXPECT_EQ(r.rig.dialogs.lists[0].header, "eeprom1.dat: 1023 words compared, 0 differ; lines skipped (no word write): 1");
    EXPECT_EQ(r.messages().size(), 1u) << c.what;  // the question only
  }
}

// A command sent by a timer while the file dialog was open holds the link: the compare does not
// start, says so, and the other command's answer releases the link.
TEST(Compare, ABusyLinkAfterTheFileDialogEndsTheCompareWithAMessage) {
  FilesRig r;
  testfs::writeAll(r.path("one.dat"), line(0x92, 0x010, 0x1111));
  r.rig.dialogs.files.push_back(r.path("one.dat"));
  r.rig.dialogs.whileFileDialog = [&r] { r.link().send(0x83, 0x81, 0, 0, 0, 1); };  // a lens test step
  r.click("CompareButton");
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x83, 0x81)});
  EXPECT_EQ(r.messages(),
            std::vector<std::string>{"Compare|Another command is waiting for the camera's answer; the compare did not start."});
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_TRUE(r.rig.dialogs.lists.empty());
}

// Replies follow the page, so a compare cannot go on once "EEP" is left: it ends and says how far
// it got, whether it was reading words or still waiting for the restarted camera.
TEST(Compare, LeavingThePageEndsTheCompareWithAMessage) {
  FilesRig r;
  testfs::writeAll(r.path("eeprom1.dat"), eeprom1Image());
  r.rig.dialogs.files.push_back(r.path("eeprom1.dat"));
  r.rig.get<tk::Button>("CompareButton").userClick();
  r.runUntilSent(10);
  r.rig.page("EASY");
  r.rig.settle();
  ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
  const std::string text = r.rig.dialogs.shown[0].text;
  EXPECT_EQ(r.rig.dialogs.shown[0].caption, "Compare");
  EXPECT_EQ(text.rfind("The page was changed: the compare stopped after ", 0), 0u) << text;
  EXPECT_NE(text.find(" of 1023 words, and no list is shown."), std::string::npos) << text;
  EXPECT_EQ(r.link().busy(), 0);
  auto sent = r.rig.take();
  EXPECT_LE(std::count(sent.begin(), sent.end(), frame(0x90, 0x00, 0x0A)), 1);  // no read goes on
  r.rig.clock.advance(5000);
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_TRUE(r.rig.dialogs.lists.empty());

  // Waiting for the camera after an upload's reset.
  FilesRig w;
  w.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
  w.rig.cam.setClassHandler(0x8F, [&w](const Frame&, Frame&) {
    w.rig.cam.silent = true;
    return true;
  });
  testfs::writeAll(w.path("eeprom1.dat"), eeprom1Image());
  w.rig.dialogs.files.push_back(w.path("eeprom1.dat"));
  w.rig.dialogs.answers.push_back(tk::Answer::Yes);
  w.rig.get<tk::Button>("PtoC0").userClick();
  w.runUntilSent(1024 + 1);
  w.rig.cam.silent = false;
  w.rig.page("EASY");
  w.rig.settle(3000);
  EXPECT_EQ(w.messages().back(),
            "Compare|The page was changed before the camera answered after its restart; it was not compared.");
  EXPECT_EQ(w.link().busy(), 0);
  w.rig.take();
  w.rig.clock.advance(15000);
  EXPECT_TRUE(w.rig.take().empty());  // no more asking, no word read
}
