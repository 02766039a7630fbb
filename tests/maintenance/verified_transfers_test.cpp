// Transfers that keep only what the camera confirmed: a dump and a compare keep a word when two
// reads of it agree, an upload counts a word written when the camera reads it back. A frame that
// passes every framing rule yet carries the wrong word (forged here, as a framing accident would
// make it) costs a read and never reaches a file; with verifying off it would, which is the trade
// "--no-verify" makes. Also a camera that ends every reply with 0A 0D, and words past the top.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "files_support.h"
#include "maintenance/verified_reads.h"

using files_rig::FilesRig;
using files_rig::Frame;
using files_rig::frame;
using files_rig::line;
using velnor::VerifiedReads;

namespace {

// The order of reads and the verdict for a run of answers.
struct ReadsCase {
  const char* name;
  bool verify;
  size_t words;
  std::vector<int32_t> answers;  // in the order the reads are answered
  std::vector<size_t> reads;     // the words read, in order
  VerifiedReads::Got last;
  std::vector<int32_t> values;
};

}  // namespace

TEST(VerifiedReads, WordsStandOnlyWhenTwoReadsAgree) {
  const ReadsCase cases[] = {
      {"two passes that agree", true, 3, {10, 11, 12, 10, 11, 12}, {0, 1, 2, 0, 1, 2}, VerifiedReads::Got::Done,
       {10, 11, 12}},
      // A word whose reads differ stands once one value leads every other by two reads: the line
      // has shown it spoils this word's answers, and one spoiled read agreeing with another
      // must not decide.
      {"reads that differ are settled by a value read twice more than any other", true, 3,
       {10, 99, 12, 10, 11, 12, 11, 11}, {0, 1, 2, 0, 1, 2, 1, 1}, VerifiedReads::Got::Done, {10, 11, 12}},
      {"...whichever pass it came in", true, 2, {10, 11, 10, 77, 11, 77, 11, 11}, {0, 1, 0, 1, 1, 1, 1, 1},
       VerifiedReads::Got::Done, {10, 11}},
      {"reads that never settle give the word up", true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       std::vector<size_t>(VerifiedReads::kMaxReads, 0), VerifiedReads::Got::NeverAgreed, {1}},
      {"one pass when verifying is off", false, 3, {10, 11, 12}, {0, 1, 2}, VerifiedReads::Got::Done, {10, 11, 12}},
  };
  for (const ReadsCase& c : cases) {
    VerifiedReads reads;
    reads.start(c.words, c.verify);
    std::vector<size_t> order;
    VerifiedReads::Got got = VerifiedReads::Got::Next;
    for (int32_t a : c.answers) {
      ASSERT_EQ(got, VerifiedReads::Got::Next) << c.name;
      order.push_back(reads.current());
      got = reads.answered(a);
    }
    EXPECT_EQ(order, c.reads) << c.name;
    EXPECT_EQ(got, c.last) << c.name;
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(reads.value(i), c.values[i]) << c.name << " word " << i;
  }
}

namespace {

constexpr uint16_t kForgedWord = 0x1234;

std::string dspImage(const camsim::Camera& cam) {
  std::string out;
  for (uint16_t a = 0; a < 256; ++a) out += line(0x9E, a, cam.mem.dspEeprom[a]);
  return out + "8F00000000\r\n";
}

// The first answer to a read of `address` of class `readClass` is a frame that passes every check
// of the line's framing (class, echo, checksum) but carries `forged`, as a framing accident makes
// one; every later read is answered by the camera's memory.
void forgeFirstAnswer(camsim::Camera& cam, uint8_t readClass, uint16_t address, uint16_t forged) {
  auto done = std::make_shared<bool>(false);
  cam.setClassHandler(readClass, [=](const Frame& c, Frame& reply) {
    if (*done || (c[1] << 8 | c[2]) != address) return false;
    *done = true;
    reply = Frame{c[0], c[1], c[2], static_cast<uint8_t>(forged >> 8), static_cast<uint8_t>(forged & 0xFF), 0, 0};
    return true;
  });
}

// Dumps the DSP EEPROM; the first answer for word 5 carries kForgedWord.
std::string dumpWithForgedWord(FilesRig& r) {
  for (uint16_t a = 0; a < 256; ++a) r.rig.cam.mem.dspEeprom[a] = static_cast<uint16_t>(0xA000 + a * 3);
  forgeFirstAnswer(r.rig.cam, 0x9D, 5, kForgedWord);
  const std::string path = r.path("dsp.dat");
  r.rig.dialogs.files.push_back(path);
  r.click("CDSPtoP");
  return path;
}

}  // namespace

TEST(VerifiedTransfers, AWrongWordThatPassesTheFramingNeverReachesTheDumpFile) {
  FilesRig r;
  const std::string path = dumpWithForgedWord(r);
  EXPECT_EQ(testfs::readAll(path), dspImage(r.rig.cam));
  EXPECT_TRUE(r.rig.dialogs.shown.empty());
  const auto sent = r.rig.take();
  // Two passes over the memory, and word 5 a third time: its two reads disagreed.
  EXPECT_EQ(sent.size(), 2u * 256u + 2u);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x9D, 0x00, 0x05)), 4);
  EXPECT_EQ(sent.back(), frame(0x9D, 0x00, 0x05));
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), "DSP EEPROM: 256 words saved to " + path);
  EXPECT_EQ(r.value("CDSPtoBar"), "256");
}

// A word whose reads never agree (a line that spoils its answers into other valid frames) ends the
// dump with no file, and the note says so as it does for a word never answered.
TEST(VerifiedTransfers, AWordWhoseReadsNeverAgreeEndsTheDumpWithNoFileAndANote) {
  FilesRig r;
  auto reads = std::make_shared<uint16_t>(0);
  r.rig.cam.setClassHandler(0x9D, [=](const Frame& c, Frame& reply) {
    if ((c[1] << 8 | c[2]) != 7) return false;
    const uint16_t v = static_cast<uint16_t>(0x1000 + (*reads)++);
    reply = Frame{c[0], c[1], c[2], static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF), 0, 0};
    return true;
  });
  const std::string path = r.path("dsp.dat");
  r.rig.dialogs.files.push_back(path);
  r.click("CDSPtoP");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(*reads, VerifiedReads::kMaxReads);
  const std::string said = "DSP EEPROM dump stopped at word 0007: 12 reads of it never agreed.";
  ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.shown[0].text, said + " No file was written.");
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), said);
}

TEST(VerifiedTransfers, WithVerifyingOffOnePassIsReadAndFramingAloneDecides) {
  FilesRig r;
  r.rig.mw->setVerify(false);
  const std::string path = dumpWithForgedWord(r);
  std::string expected = dspImage(r.rig.cam);
  const std::string right = line(0x9E, 5, r.rig.cam.mem.dspEeprom[5]);
  expected.replace(expected.find(right), right.size(), line(0x9E, 5, kForgedWord));
  EXPECT_EQ(testfs::readAll(path), expected);
  EXPECT_EQ(r.rig.take().size(), 256u);
}

TEST(VerifiedTransfers, EachUploadedWordIsReadBackAndWrittenAgainWhenTheCameraDoesNotHoldIt) {
  FilesRig r;
  const std::string path = r.path("e1.dat");
  testfs::writeAll(path, line(0x92, 0x010, 0x1111) + line(0x93, 0x011, 0x2222) + "8120000000\r\n" +
                             line(0x9C, 0x020, 0x3333) + "8F00000000\r\n");
  // The camera answers the first write to word 0x011 but does not keep it, as a write spoiled on
  // its way in would leave it.
  auto& cam = r.rig.cam;
  int writes = 0;
  cam.setClassHandler(0x93, [&writes](const Frame& c, Frame& reply) {
    if (writes++ > 0) return false;  // the camera's own answer and store from then on
    reply = c;                       // answered, not stored
    return true;
  });
  r.rig.dialogs.files.push_back(path);
  r.click("PtoC0");
  EXPECT_EQ(r.rig.take(), (std::vector<Frame>{
                              frame(0x92, 0x00, 0x10, 0x11, 0x11), frame(0x90, 0x00, 0x10),  //
                              frame(0x93, 0x00, 0x11, 0x22, 0x22), frame(0x90, 0x00, 0x11),  // not held:
                              frame(0x93, 0x00, 0x11, 0x22, 0x22), frame(0x90, 0x00, 0x11),  // again
                              frame(0x81, 0x20),                                             // no word
                              frame(0x9C, 0x00, 0x20, 0x33, 0x33), frame(0x9B, 0x00, 0x20),  //
                              frame(0x8F, 0x00)}));
  EXPECT_EQ(cam.mem.eeprom1[0x011], 0x2222);
  EXPECT_EQ(cam.mem.eeprom2[0x020], 0x3333);
  EXPECT_EQ(r.rig.mw->StatusBar1->note(), "Upload: 5 lines sent from " + path);
}

TEST(VerifiedTransfers, AWriteAnsweredWithAnotherValueIsNotCountedEvenUnverified) {
  for (bool resends : {true, false}) {
    FilesRig r;
    r.rig.mw->setVerify(false);
    r.rig.mw->setResends(resends);
    const std::string path = r.path("e1.dat");
    testfs::writeAll(path, line(0x92, 0x010, 0x1111) + "8F00000000\r\n");
    // The first answer to the write says the word holds 0000.
    int writes = 0;
    r.rig.cam.setClassHandler(0x92, [&writes](const Frame& c, Frame& reply) {
      if (writes++ > 0) return false;
      reply = Frame{c[0], c[1], c[2], 0x00, 0x00, 0, 0};
      return true;
    });
    r.rig.dialogs.files.push_back(path);
    r.click("PtoC0");
    const auto sent = r.rig.take();
    if (resends) {
      EXPECT_EQ(sent, (std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x11, 0x11), frame(0x92, 0x00, 0x10, 0x11, 0x11),
                                          frame(0x8F, 0x00)}));
      // Only the offer to compare, which a whole upload makes.
      EXPECT_EQ(r.messages(), std::vector<std::string>{"Verify|Compare the camera with e1.dat now?"});
    } else {
      EXPECT_EQ(sent, (std::vector<Frame>{frame(0x92, 0x00, 0x10, 0x11, 0x11)}));
      ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
      EXPECT_EQ(r.rig.dialogs.shown[0].text.rfind("The upload stopped at line 1: the camera answered that it holds 0000 "
                                                   "where 1111 was written. The camera confirmed no line of the file; line 1 "
                                                   "went out but was not confirmed, and the lines after it were not "
                                                   "sent. It was not restarted. Running the upload again sends the "
                                                   "whole file; \"Reset\" restarts the camera as it now is.",
                                                   0),
                0u)
          << r.rig.dialogs.shown[0].text;
    }
    EXPECT_EQ(r.link().busy(), 0);
  }
}

TEST(VerifiedTransfers, AWordTheCameraNeverKeepsEndsTheUploadWithWhatItHolds) {
  FilesRig r;
  const std::string path = r.path("e1.dat");
  testfs::writeAll(path, line(0x92, 0x000, 0xAAAA) + line(0x92, 0x001, 0xBBBB) + "8F00000000\r\n");
  r.rig.cam.mem.eeprom1[1] = 0x0001;
  r.rig.cam.setClassHandler(0x92, [](const Frame& c, Frame& reply) {
    if (c[2] != 0x01) return false;
    reply = c;  // answered, never stored
    return true;
  });
  r.rig.dialogs.files.push_back(path);
  r.click("PtoC0");
  const auto sent = r.rig.take();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x92, 0x00, 0x01, 0xBB, 0xBB)), velnor::Resender::kMaxTries);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), frame(0x8F, 0x00)), 0);
  ASSERT_EQ(r.rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.shown[0].text,
            "The upload stopped at line 2: the camera read back 0001 after BBBB was written 5 times. The camera "
            "holds lines 1 to 1 of the file, written and confirmed; line 2 went out but was not confirmed, and the "
            "lines after it were not sent. It was not restarted. To finish the upload, press \"PC-->Camera\" again "
            "and choose the same file: it goes on from line 2. \"Reset\" restarts the camera as it now is.");
  EXPECT_EQ(r.link().busy(), 0);
  EXPECT_FALSE(r.uploads().fileOpen());
}

TEST(VerifiedTransfers, ACompareListsAWordAsDifferingOnlyWhenTwoReadsAgree) {
  FilesRig r;
  auto& mem = r.rig.cam.mem;
  mem.eeprom1[0x010] = 0x1111;
  mem.eeprom1[0x011] = 0x0000;
  const std::string path = r.path("c.dat");
  testfs::writeAll(path, line(0x92, 0x010, 0x1111) + line(0x92, 0x011, 0x4444) + "8F00000000\r\n");
  // The first answer for word 0x010 passes the framing and says it differs.
  forgeFirstAnswer(r.rig.cam, 0x90, 0x010, 0x9999);
  r.rig.dialogs.files.push_back(path);
  r.click("CompareButton");
  EXPECT_EQ(r.rig.take(), (std::vector<Frame>{frame(0x90, 0x00, 0x10), frame(0x90, 0x00, 0x11),
                                              frame(0x90, 0x00, 0x10), frame(0x90, 0x00, 0x11),
                                              frame(0x90, 0x00, 0x10), frame(0x90, 0x00, 0x10)}));
  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.lists[0].header, "c.dat: 2 words compared, 1 differ; lines skipped (no word write): 1");
  EXPECT_EQ(r.rig.dialogs.lists[0].rows.back(), "EEPROM 1    0011     4444  0000");
}

TEST(VerifiedTransfers, ACompareOfAWordPastTheTopTakesTheWrappedAnswer) {
  FilesRig r;
  r.rig.cam.mem.wrapAddresses = true;
  r.rig.cam.mem.eeprom1[0x000] = 0x1234;
  const std::string path = r.path("top.dat");
  testfs::writeAll(path, "9204001234\r\n" + line(0x9E, 0x100, 0x5555));
  r.rig.dialogs.files.push_back(path);
  r.click("CompareButton");
  EXPECT_EQ(r.link().busy(), 0);
  ASSERT_EQ(r.rig.dialogs.lists.size(), 1u);
  EXPECT_EQ(r.rig.dialogs.lists[0].header, "top.dat: 2 words compared, 1 differ");
}

TEST(VerifiedTransfers, ACameraThatEndsEveryReplyWithCrLfIsDumpedAndAnsweredCleanly) {
  for (bool verify : {true, false}) {
    FilesRig r;
    r.rig.mw->setVerify(verify);
    r.rig.cam.trailer = {0x0A, 0x0D};
    camsim::fillColliding(r.rig.cam.mem);  // words whose data repeat their echo
    for (const char* button : {"CtoP", "CDSPtoP"}) {
      const std::string path = r.path(std::string(button) + ".dat");
      r.rig.dialogs.files.push_back(path);
      r.click(button, 60000);
      std::string expected;
      if (std::string(button) == "CtoP") {
        for (uint16_t a = 0; a < 0x3FF; ++a) expected += line(0x92, a, r.rig.cam.mem.eeprom1[a]);
      } else {
        for (uint16_t a = 0; a < 256; ++a) expected += line(0x9E, a, r.rig.cam.mem.dspEeprom[a]);
      }
      EXPECT_EQ(testfs::readAll(path), expected + "8F00000000\r\n") << button << " verify " << verify;
    }
    EXPECT_TRUE(r.rig.dialogs.shown.empty()) << verify;
    // A setting's answer followed by the line's bytes is taken, not waited for.
    r.rig.page("ALC");
    r.rig.forget();
    r.rig.get<tk::RadioGroup>("ALC").userSelect(1);
    r.rig.settle(2000);
    EXPECT_EQ(r.link().busy(), 0) << verify;
  }
}
