// Uploads from command files: the lines as frames on the wire, the reset line that is not
// waited for, files refused before anything is sent, read failures, an error reply halfway,
// "Same File Name", the factory panel's upload flag, and dump-then-upload into a second camera.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

#include "files_support.h"

using files_rig::FilesRig;
using files_rig::Frame;
using files_rig::frame;
using files_rig::line;
using files_rig::peakKiB;
using files_rig::restartPeak;

namespace {

std::string eeprom1File(uint16_t base) {
  std::string f;
  for (int a = 0; a < 1023; ++a) f += line(0x92, static_cast<uint16_t>(a), static_cast<uint16_t>(base + a));
  return f + "8F00000000\r\n";
}

}  // namespace

TEST(Uploads, AnEeprom1FileIsSentLineByLineAndTheResetIsNotAwaited) {
  FilesRig r;
  std::string path = r.path("e1.dat");
  testfs::writeAll(path, eeprom1File(0x2000));
  r.rig.dialogs.files.push_back(path);
  r.rig.get<tk::Button>("PtoC0").userClick();
  EXPECT_EQ(r.session().eepSubMode, 2);
  EXPECT_EQ(r.rig.get<tk::ProgressBar>("CtoPBar").max(), 12288);
  r.runUntilSent(2 * 1023 + 1);
  // Each word written is read back before the next line; the reset is on the line and the link
  // is free before any answer to it has come.
  auto sent = r.rig.take();
  std::vector<Frame> expected;
  for (uint16_t a = 0; a < 1023; ++a) {
    const auto hi = static_cast<uint8_t>(a >> 8), lo = static_cast<uint8_t>(a & 0xFF);
    const uint16_t w = static_cast<uint16_t>(0x2000 + a);
    expected.push_back(frame(0x92, hi, lo, static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w & 0xFF)));
    expected.push_back(frame(0x90, hi, lo));
  }
  expected.push_back(frame(0x8F, 0x00));
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_EQ(r.rig.screen.cursor(), tk::Cursor::Default);
  // The bar stands full rather than back at 0, and the note says what went out from where.
  EXPECT_EQ(r.value("CtoPBar"), "12288");
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), "EEPROM 1: 1,023 words sent from " + path);
  EXPECT_FALSE(r.uploads().fileOpen());
  r.rig.settle(5000);
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.rig.cam.mem.eeprom1[0x3FE], 0x23FE);
  EXPECT_EQ(r.value("Copyfname2"), path);
  EXPECT_EQ(r.session().eepSubMode, 2);
}

TEST(Uploads, LinesAreReadByTheDigitRuleWhateverTheirEnding) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Frame> frames;
  };
  const Case cases[] = {
      {"lower case", "92003f1a2b\r\n", {frame(0x92, 0x00, 0x3F, 0x1A, 0x2B)}},
      {"LF endings", "9200100055\n9200110066\n", {frame(0x92, 0x00, 0x10, 0x00, 0x55), frame(0x92, 0x00, 0x11, 0x00, 0x66)}},
      {"digits past the tenth", "920010005577\r\n", {frame(0x92, 0x00, 0x10, 0x00, 0x55)}},
      {"no final line feed keeps the last digit", "9200100055\r\n9203000011",
       {frame(0x92, 0x00, 0x10, 0x00, 0x55), frame(0x92, 0x03, 0x00, 0x00, 0x11)}},
      {"empty lines at the end", "9200100055\n\n\n", {frame(0x92, 0x00, 0x10, 0x00, 0x55)}},
      {"empty CR LF lines at the end", "9200100055\r\n9200110066\r\n\r\n\r\n",
       {frame(0x92, 0x00, 0x10, 0x00, 0x55), frame(0x92, 0x00, 0x11, 0x00, 0x66)}},
      // Not a dump (a setting, then the reset): after a dump the tool would offer to compare.
      {"the reset line is the last one sent", "8701020304\r\n8F00000000\r\n\r\n\r\n",
       {frame(0x87, 0x01, 0x02, 0x03, 0x04), frame(0x8F, 0x00)}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    FilesRig r;
    r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
    std::string path = r.path("f.dat");
    testfs::writeAll(path, c.content);
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC0");
    EXPECT_EQ(r.rig.take(), c.frames) << c.what;
    EXPECT_TRUE(r.rig.dialogs.shown.empty()) << c.what;
    EXPECT_EQ(r.link().busy(), 0) << c.what;
    EXPECT_FALSE(r.uploads().fileOpen()) << c.what;
  }
}

TEST(Uploads, AFileWithALineThatIsNoFrameIsRefusedWhole) {
  struct Case {
    std::string content;
    std::string message;
  };
  const std::string good = "9200100055\r\n";
  const Case cases[] = {
      {"92001000\r\n", "Line 1 does not start with ten hexadecimal digits; nothing of this file was sent.\n92001000"},
      {good + "9203\r\n", "Line 2 does not start with ten hexadecimal digits; nothing of this file was sent.\n9203"},
      {good + good + "X200100055\r\n" + good,
       "Line 3 does not start with ten hexadecimal digits; nothing of this file was sent.\nX200100055"},
      {"92 0012 5A0F\r\n", "Line 1 does not start with ten hexadecimal digits; nothing of this file was sent.\n92 0012 5A0F"},
      {good + "\t9200100055", "Line 2 does not start with ten hexadecimal digits; nothing of this file was sent.\n 9200100055"},
      {good + "9200" + std::string(100000, 'Z') + "\n",
       "Line 2 does not start with ten hexadecimal digits; nothing of this file was sent.\n9200" + std::string(60, 'Z') +
           "..."},
      // An upload stops at an empty line: lines after it would be left unsent, the reset among them.
      {good + "\r\n" + good + "8F00000000\r\n",
       "Line 3 comes after the empty line 2, where an upload stops; nothing of this file was sent.\n9200100055"},
      {good + "\n\r\n\n8F00000000",
       "Line 5 comes after the empty line 2, where an upload stops; nothing of this file was sent.\n8F00000000"},
      {good + "\n\nrubbish\n", "Line 4 comes after the empty line 2, where an upload stops; nothing of this file was sent.\nrubbish"},
  };
  for (const Case& c : cases) {
    FilesRig r("Tool");
    std::string path = r.path("bad.dat");
    testfs::writeAll(path, c.content);
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC1");
    EXPECT_TRUE(r.rig.take().empty()) << c.message;
    ASSERT_EQ(r.rig.dialogs.shown.size(), 1u) << c.message;
    EXPECT_EQ(r.rig.dialogs.shown[0].caption, "File.ERR");
    EXPECT_EQ(r.rig.dialogs.shown[0].text, c.message);
    EXPECT_FALSE(r.uploads().fileOpen());
    EXPECT_EQ(r.link().busy(), 0);
  }
}

// Two dumps joined into one file to restore both memories at once: the upload would end with the
// camera's restart after the first and never write the second, so the file is refused whole.
TEST(Uploads, AFileThatGoesOnAfterItsResetLineIsRefusedWhole) {
  FilesRig r("Tool");
  std::string second;
  for (int a = 0; a < 1023; ++a) second += line(0x9C, static_cast<uint16_t>(a), static_cast<uint16_t>(0x3000 + a));
  std::string path = r.path("both.dat");
  testfs::writeAll(path, eeprom1File(0x2000) + second + "8F00000000\r\n");
  r.rig.dialogs.files.push_back(path);
  r.click("PtoC1");
  EXPECT_TRUE(r.rig.take().empty());
  EXPECT_EQ(r.messages(), std::vector<std::string>{"File.ERR|Line 1025 comes after the reset line 1024, where an upload "
                                                   "ends; nothing of this file was sent.\n9C00003000"});
  EXPECT_FALSE(r.uploads().fileOpen());
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(Uploads, AFileThatCannotBeReadShowsTheReadErrorWithTheReason) {
  FilesRig r;
  std::string folder = r.path("folder.dat");
  std::filesystem::create_directory(folder);
  std::string pipe = r.path("pipe.dat");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);  // no program writes to it: opening must not wait
  const std::pair<std::string, std::string> cases[] = {
      {r.path("missing.dat"), "No such file or directory"},
      {folder, "Is a directory"},
      {"/dev/zero", "Not a regular file"},
      {pipe, "Not a regular file"},
  };
  for (auto& [path, reason] : cases) {
    r.rig.dialogs.shown.clear();
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC0");
    EXPECT_TRUE(r.rig.take().empty()) << path;
    ASSERT_EQ(r.rig.dialogs.shown.size(), 1u) << path;
    EXPECT_EQ(r.rig.dialogs.shown[0].caption, "File.ERR");
    EXPECT_EQ(r.rig.dialogs.shown[0].text, "File read Error occured");
    EXPECT_EQ(r.rig.dialogs.shown[0].detail, reason);
  }
}

TEST(Uploads, WithResendsOffAnErrorReplyEndsTheUploadWithTheLinkFree) {
  FilesRig r;
  r.rig.mw->setResends(false);
  std::string path = r.path("e1.dat");
  testfs::writeAll(path, eeprom1File(0));
  r.rig.dialogs.files.push_back(path);
  r.rig.get<tk::Button>("PtoC0").userClick();
  r.runUntilSent(3);
  r.rig.take();
  r.rig.cam.inject(camsim::Fault::ErrorReply);  // the next line received gets an error reply
  r.rig.settle(30000);
  EXPECT_EQ(r.rig.take().size(), 1u);
  EXPECT_EQ(r.messages(), std::vector<std::string>{"ERR| Error "});
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_FALSE(r.uploads().fileOpen());
}

TEST(Uploads, SameFileNameReusesTheLastChosenFileOrAsksWhenThereIsNone) {
  FilesRig r("Tool");
  r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
  std::string path = r.path("one.dat");
  testfs::writeAll(path, "9200100055\r\n");
  r.rig.get<tk::CheckBox>("TSameName").userClick();
  r.rig.dialogs.files.push_back(path);
  r.click("PtoC1");  // nothing held yet: the tick goes and the dialog is shown
  EXPECT_EQ(r.value("TSameName"), "0");
  EXPECT_TRUE(r.rig.dialogs.files.empty());
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x00, 0x55)});
  EXPECT_EQ(r.session().toolSubMode, 4);

  r.rig.get<tk::CheckBox>("TSameName").userClick();
  r.click("PtoC1");  // no dialog: the same file again
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x00, 0x55)});
  EXPECT_EQ(r.value("copyfname3"), path);

  // The factory panel shares the remembered name.
  r.rig.page("Fac");
  r.rig.forget();
  r.rig.get<tk::CheckBox>("FSameName").userClick();
  r.click("FPtoC");
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x00, 0x55)});
  EXPECT_EQ(r.value("FFileName"), path);
}

TEST(Uploads, TheFactoryUploadFlagRoutesRepliesUntilLoadOrClear) {
  FilesRig r("Fac");
  r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
  std::string path = r.path("two.dat");
  testfs::writeAll(path, "9200100055\r\n9200110066\r\n");
  r.rig.dialogs.files.push_back(path);
  r.click("FPtoC");
  EXPECT_EQ(r.rig.take(), (std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x00, 0x55), frame(0x92, 0x00, 0x11, 0x00, 0x66)}));
  EXPECT_EQ(r.session().facUpload, 1);
  EXPECT_EQ(r.rig.mw->router->routeName(), "Trans_end_APC_C");

  r.click("FLoad");
  EXPECT_EQ(r.session().facUpload, 0);
  EXPECT_EQ(r.rig.take().front(), frame(0x86, 0x00));

  r.session().facUpload = 1;
  r.link().setBusyFlag(1);
  r.click("FClear", 10);  // refused while a command is outstanding
  EXPECT_EQ(r.session().facUpload, 1);
  r.link().clearBusy();
  r.rig.get<tk::Button>("FClear").userClick();
  EXPECT_EQ(r.session().facUpload, 0);
  r.rig.settle();
  EXPECT_EQ(r.rig.take().front(), frame(0x92, 0x03, 0xFF, 0x00, 0x00));
}

TEST(Uploads, ADumpUploadedIntoAnotherCameraMakesItsMemoryEqual) {
  struct Case {
    const char* button;
    bool sendDefaults;
  };
  const Case cases[] = {{"CtoP", false}, {"Button8", false}, {"CDSPtoP", false}, {"CDSPSendR", false}, {"CDSPSendR", true}};
  for (const Case& c : cases) {
    FilesRig from;
    FilesRig to;
    for (size_t a = 0; a < 1024; ++a) {
      from.rig.cam.mem.eeprom1[a] = static_cast<uint16_t>(a * 31 + 1);
      from.rig.cam.mem.eeprom2[a] = static_cast<uint16_t>(a * 17 + 2);
    }
    for (size_t a = 0; a < 256; ++a) {
      from.rig.cam.mem.dspEeprom[a] = static_cast<uint16_t>(a * 13 + 3);
      from.rig.cam.mem.dsp[a] = static_cast<uint16_t>(a * 11 + 4);
    }
    if (c.sendDefaults) from.rig.get<tk::CheckBox>("SendDef").userClick();
    std::string path = from.path("backup.dat");
    from.rig.dialogs.files.push_back(path);
    from.click(c.button);
    to.rig.dialogs.files.push_back(path);
    to.click("PtoC0");

    const auto& a = from.rig.cam.mem;
    const auto& b = to.rig.cam.mem;
    std::string what = std::string(c.button) + (c.sendDefaults ? " defaults" : "");
    if (std::string(c.button) == "CtoP") {
      EXPECT_TRUE(std::equal(a.eeprom1.begin(), a.eeprom1.end() - 1, b.eeprom1.begin())) << what;
    } else if (std::string(c.button) == "Button8") {
      EXPECT_TRUE(std::equal(a.eeprom2.begin(), a.eeprom2.end() - 1, b.eeprom2.begin())) << what;
    } else if (std::string(c.button) == "CDSPtoP") {
      EXPECT_EQ(b.dspEeprom, a.dspEeprom) << what;
    } else {
      // The "send" set is written into the DSP EEPROM.
      camsim::DumpSim defaults;
      EXPECT_TRUE(c.sendDefaults ? b.dspEeprom == defaults.defaults : b.dspEeprom == a.dsp) << what;
    }
    EXPECT_EQ(to.rig.cam.commands.back(), frame(0x8F, 0x00)) << what;
  }
}

TEST(Uploads, AHugeFileIsReadAsAStreamAndCostsNoMemoryOfItsSize) {
  FilesRig r;
  r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
  std::string path = r.path("huge.dat");
  testfs::writeAll(path, "9200100055\r\n9200110066");
  // The second line runs on for 128 MiB (a sparse tail of zero bytes): ten digits, then no
  // more digits, and no line feed.
  std::filesystem::resize_file(path, uint64_t{128} << 20);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  r.rig.dialogs.files.push_back(path);
  r.click("PtoC0");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(r.rig.take(), (std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x00, 0x55), frame(0x92, 0x00, 0x11, 0x00, 0x66)}));
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "KiB";  // far below the file's size
}

// "Cancel" while a line waits for its answer ends the upload whole: the file is closed and the
// factory panel's upload flag cleared, so the page read after reconnecting is the page's own and
// nothing more of the file goes out; "CLEAR" afterwards sends its two frames as ever.
TEST(Uploads, CancelEndsAnUploadWhole) {
  for (const char* page : {"EEP", "Fac"}) {
    FilesRig r(page);
    std::string path = r.path("e1.dat");
    testfs::writeAll(path, eeprom1File(0));
    r.rig.dialogs.files.push_back(path);
    r.rig.cam.silent = true;  // the first line gets no answer: the upload waits
    r.rig.get<tk::Button>(std::string(page) == "EEP" ? "PtoC0" : "FPtoC").userClick();
    r.rig.settle(50);
    r.rig.cam.silent = false;
    r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // "Stop it?"
    r.rig.get<tk::Button>("CancelPush").userClick();
    EXPECT_FALSE(r.uploads().fileOpen()) << page;
    EXPECT_EQ(r.rig.mw->session.facUpload, 0) << page;
    r.rig.connect();
    r.rig.settle(3000);
    const auto sent = r.rig.take();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const Frame& f) { return f[0] == 0x92 || f[0] == 0x8F; }), 1)
        << page;  // the first line only
    r.rig.page("Fac");
    r.rig.forget();
    r.rig.get<tk::Button>("FClear").userClick();
    r.rig.settle();
    const auto clear = r.rig.take();
    ASSERT_GE(clear.size(), 2u) << page;
    EXPECT_EQ(clear[0], frame(0x92, 0x03, 0xFF, 0x00, 0x00));
    EXPECT_EQ(clear[1], frame(0x8F, 0x00));
  }
}

TEST(Uploads, AFileRemovedOrCutShortDuringTheUploadSendsNoLineItNoLongerHolds) {
  const std::string shorter = "The file became shorter while it was being sent";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    std::string detail;  // of the read error; none when the upload completes
  };
  const Case cases[] = {
      // The open file stays readable after its name is gone: the upload completes.
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, ""},
      {"emptied", [](const std::string& p) { std::filesystem::resize_file(p, 0); }, shorter},
      {"cut in a later line", [](const std::string& p) { std::filesystem::resize_file(p, 12 * 40 + 5); }, shorter},
      {"cut after the next lines", [](const std::string& p) { std::filesystem::resize_file(p, 12 * 8); }, shorter},
  };
  for (const Case& c : cases) {
    FilesRig r;
    r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
    std::string path = r.path("e1.dat");
    testfs::writeAll(path, eeprom1File(0x1000));
    r.rig.dialogs.files.push_back(path);
    r.rig.get<tk::Button>("PtoC0").userClick();
    r.runUntilSent(3);
    auto sent = r.rig.take();
    c.change(path);
    r.rig.settle(30000);
    auto after = r.rig.take();
    sent.insert(sent.end(), after.begin(), after.end());
    for (size_t k = 0; k < sent.size() && k < 1023; ++k) {
      ASSERT_EQ(sent[k], frame(0x92, static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k & 0xFF),
                               static_cast<uint8_t>(0x10 + (k >> 8)), static_cast<uint8_t>(k & 0xFF)))
          << c.what << " line " << k + 1;
    }
    if (c.detail.empty()) {
      EXPECT_TRUE(r.rig.dialogs.shown.empty()) << c.what;
      ASSERT_EQ(sent.size(), 1024u) << c.what;
      EXPECT_EQ(sent.back(), frame(0x8F, 0x00));
    } else {
      EXPECT_TRUE(after.empty()) << c.what << ": " << after.size() << " more lines sent";
      ASSERT_EQ(r.rig.dialogs.shown.size(), 1u) << c.what;
      EXPECT_EQ(r.rig.dialogs.shown[0].caption, "File.ERR");
      EXPECT_EQ(r.rig.dialogs.shown[0].text, "File read Error occured");
      EXPECT_EQ(r.rig.dialogs.shown[0].detail, c.detail);
    }
    EXPECT_EQ(r.link().busy(), 0) << c.what;
    EXPECT_FALSE(r.uploads().fileOpen()) << c.what;
  }
}

// A gigabyte of random bytes, with or without good lines before them, is refused at its first
// bad line: nothing is sent and the check neither holds nor reads the rest. The middle of the
// file is left sparse so that the test stays fast; the check never gets that far.
TEST(Uploads, AGigabyteOfRandomBytesIsRefusedAtItsFirstBadLine) {
  struct Case {
    int goodLines;
    const char* message;
  };
  const Case cases[] = {
      {0, "Line 1 does not start with ten hexadecimal digits"},
      {1000, "Line 1001 does not start with ten hexadecimal digits"},
  };
  const uint64_t size = uint64_t{1} << 30;
  for (const Case& c : cases) {
    FilesRig r;
    std::string path = r.path("random.dat");
    {
      std::ofstream out(path, std::ios::binary);
      for (int k = 0; k < c.goodLines; ++k) out << line(0x92, static_cast<uint16_t>(k), 0x5555);
      std::mt19937_64 random(20261212);
      std::string chunk(1 << 20, '\0');
      auto writeRandom = [&](uint64_t at) {
        for (size_t i = 0; i < chunk.size(); i += 8) {
          uint64_t v = random();
          std::memcpy(&chunk[i], &v, 8);
        }
        out.seekp(static_cast<std::streamoff>(at));
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      };
      for (int mib = 0; mib < 4; ++mib) writeRandom(static_cast<uint64_t>(c.goodLines) * 12 + (uint64_t{1} << 20) * mib);
      writeRandom(size - chunk.size());
    }
    ASSERT_EQ(std::filesystem::file_size(path), size);
    long before = restartPeak();
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC0");
    EXPECT_LT(peakKiB() - before, 16 * 1024) << "KiB";
    EXPECT_TRUE(r.rig.take().empty());
    ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(r.rig.dialogs.shown[0].caption, "File.ERR");
    EXPECT_EQ(r.rig.dialogs.shown[0].text.rfind(c.message, 0), 0u) << r.rig.dialogs.shown[0].text;
    EXPECT_FALSE(r.uploads().fileOpen());
    EXPECT_EQ(r.link().busy(), 0);
  }
}

TEST(Uploads, AMillionLineFileIsCheckedAndSentWithoutBeingHeld) {
  FilesRig r;
  r.rig.mw->setVerify(false);  // one frame a line: the lines, not their read-backs, are the point
  std::string path = r.path("million.dat");
  const int lines = 1000000;
  {
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < lines; ++k) out << line(0x92, static_cast<uint16_t>(k & 0x3FF), static_cast<uint16_t>(k));
    out << "8F00000000\r\n";
  }
  long before = restartPeak();
  r.rig.dialogs.files.push_back(path);
  r.rig.get<tk::Button>("PtoC0").userClick();
  r.runUntilSent(2000);
  EXPECT_LT(peakKiB() - before, 4 * 1024) << "KiB, for a file of " << (lines + 1) * 12 / 1024 << " KiB";
  auto sent = r.rig.take();
  ASSERT_GE(sent.size(), 2000u);
  EXPECT_EQ(r.rig.get<tk::ProgressBar>("CtoPBar").max(), (lines + 1) * 12);
  EXPECT_EQ(r.value("CtoPBar"), std::to_string(sent.size() * 12));
  EXPECT_EQ(sent[0], frame(0x92, 0x00, 0x00, 0x00, 0x00));
  EXPECT_EQ(sent[1999], frame(0x92, 0x03, 0xCF, 0x07, 0xCF));
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
  EXPECT_TRUE(r.uploads().fileOpen());
  r.rig.dialogs.answers.push_back(tk::Answer::Yes);  // "Stop it?"
  r.rig.get<tk::Button>("CancelPush").userClick();
  EXPECT_EQ(r.link().busy(), 0);
}


// A command sent by a timer while the file dialog was open holds the link: the upload does not
// start (its first line could not go out) and says so, rather than go on from the second line
// when that command is answered.
TEST(Uploads, ABusyLinkAfterTheFileDialogSendsNothingAndSaysSo) {
  FilesRig r;
  testfs::writeAll(r.path("two.dat"), "9200100055\r\n9200110066\r\n");
  r.rig.dialogs.files.push_back(r.path("two.dat"));
  r.rig.dialogs.whileFileDialog = [&r] { r.link().send(0x83, 0x81, 0, 0, 0, 1); };  // a lens test step
  r.click("PtoC0");
  EXPECT_EQ(r.rig.take(), std::vector<Frame>{frame(0x83, 0x81)});
  EXPECT_EQ(r.messages(), std::vector<std::string>{
                              "Upload|Another command is waiting for the camera's answer; nothing of this file was sent."});
  EXPECT_FALSE(r.uploads().fileOpen());
  EXPECT_EQ(r.link().busy(), 0);
}
