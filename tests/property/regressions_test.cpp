// Counterexamples the link's property test found, replayed as plain steps on the same harness
// (shortened by hand where the shrinker stopped at a sequence whose waits only added up to the
// time a fault needs). Each names the fault and the check that failed before it was fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "property/harness.h"

namespace {

using prop::CameraParams;
using prop::DumpOf;
using prop::Step;
namespace steps = prop::steps;

struct Case {
  const char* what;
  CameraParams camera;
  std::vector<Step> steps;
  // The start of a frame the camera must have received: the case reached what it is about, so a
  // link passes it by handling that, not by never getting there.
  std::vector<uint8_t> reaches;
  std::vector<std::string> ignore = {};  // checks that fail first, to look at the one behind them
  // Recorded when a transfer read each word once: its steps' timing reaches the case only so.
  bool oneRead = false;
};

bool received(const prop::Harness& h, const std::vector<uint8_t>& start) {
  return std::any_of(h.line.cam.commands.begin(), h.line.cam.commands.end(), [&](const camsim::Frame& f) {
    return std::equal(start.begin(), start.end(), f.begin());
  });
}

void expectAllHold(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    prop::Harness h(c.camera);
    h.ignore(c.ignore);
    if (c.oneRead) h.mw->setVerify(false);
    for (const Step& s : c.steps) {
      if (!h.run(s)) break;
    }
    h.finish();
    EXPECT_TRUE(h.ok()) << c.what << "\n" << h.report();
    EXPECT_TRUE(received(h, c.reaches))
        << c.what << ": the camera never received the frame the case is about";
  }
}

// A camera that answers every command, whole and at once.
CameraParams answering() {
  CameraParams p;
  p.everyAnswer = true;
  return p;
}

// A camera as a counterexample printed it: the fields the shrinker left, the rest as default.
CameraParams recorded(bool everyAnswer, int baud, prop::LineFaults faults, int lateMaxMs, uint32_t memorySeed,
                      int collisions = 0) {
  CameraParams p;
  p.everyAnswer = everyAnswer;
  p.baud = baud;
  p.faults = faults;
  p.lateMaxMs = lateMaxMs;
  p.memorySeed = memorySeed;
  p.collisions = collisions;
  return p;
}

// The upload file of the upload case: word writes of EEPROM 1 and the DSP EEPROM.
const std::vector<prop::FileLine> kWords = {
    {0x92, 0x0010, 0x1234}, {0x92, 0x0011, 0x1235}, {0x9E, 0x0020, 0x4321}};

}  // namespace

// Noise on an idle line (one frame's worth, a wrong checksum) in "1:1" mode sets the busy flag
// with nothing outstanding: every later action is refused until "Cancel". In "1:N" it does not.
TEST(LinkRegression, NoiseOnAnIdleLineLeavesTheToolFree) {
  expectAllHold({
      {"1:1, noise with nothing outstanding (failed before the link was rebuilt: 4.stall.nothing-due)",
       answering(),
       {steps::noise(), steps::wait(100), steps::page("Col")},
       {0x82, 0x00}},
      {"1:N, the same noise",
       answering(),
       {steps::control("CommMode", 1), steps::wait(500), steps::noise(), steps::wait(100),
        steps::page("Col")},
       {0x82, 0x00}},
  });
}

// The camera's own answer to the command outstanding is passed over as a repeat of the answer
// taken before it, and the tool waits for ever: the auto-focus reads carry data in R1, so their
// answer echoes the zoom read before it (8300 ...); an EEPROM address past the top is answered
// for the wrapped address, identical to the answer to that address read just before.
TEST(LinkRegression, AGenuineAnswerIsNeverPassedOverAsARepeat) {
  CameraParams dataInR1 = answering();
  dataInR1.dataInR1 = true;
  CameraParams wrapping = answering();
  wrapping.wrapAddresses = true;
  expectAllHold({
      {"data in R1 after a zoom read (failed before the link was rebuilt: 4.stall.unanswered.passed-over)",
       dataInR1,
       {steps::page("Len"), steps::page("ALC"), steps::wait(4), steps::page("AFT")},
       {0x83, 0x30}},
      {"EEPROM 1 word 0401 after word 0001, the camera wrapping (failed before the link was rebuilt: "
       "4.stall.unanswered.passed-over)",
       wrapping,
       {steps::page("EEP"), steps::wait(1000), steps::control("EEPAdr", 1), steps::wait(500),
        steps::control("EEPAdr", 6)},
       {0x90, 0x04, 0x01}},
  });
}

// A command given up (here by pulling the cable) is remembered as owed an answer for ever: five
// seconds later the camera's answer to a read of word 0400, which it wraps to 0000, is passed
// over as the late answer to the read of 0000 given up back then.
TEST(LinkRegression, ACommandGivenUpIsNotOwedAnAnswerForEver) {
  CameraParams wrapping = answering();
  wrapping.wrapAddresses = true;
  expectAllHold({
      {"(failed before the link was rebuilt: 4.stall.unanswered.passed-over)",
       wrapping,
       {steps::page("EEP"), steps::unplug(), steps::replug(), steps::wait(5000), steps::control("EEPAdr", 5)},
       {0x90, 0x04, 0x00}},
  });
}

// Words whose bytes repeat the echo of their own read (9D 00 aa X 9D 00 aa): the start of an
// answer followed by the whole answer is read as a frame out of step with a good checksum and the
// right echo, so a wrong word goes into the dump file without a word, and the next read goes out
// while the camera is still sending the answer.
TEST(LinkRegression, ADumpOfWordsThatRepeatTheirEchoIsByteExact) {
  CameraParams echoing;
  echoing.collisions = 1000;
  echoing.faults.partial = 50;
  echoing.memorySeed = 2;
  const std::vector<Step> dump = {steps::page("EEP", 2), steps::wait(1000, 2),
                                  steps::dump(DumpOf::DspEeprom, false, 2), steps::wait(3000, 2)};
  // The same outside a transfer: the "EEP" page's read of word 0000, whose answer ends in 00 90,
  // is preceded by its first two bytes 90 00; the frame read from them echoes the class only and
  // was taken as the answer, so the next read went out while the answer was still arriving.
  CameraParams pageRead;
  pageRead.baud = 38400;
  pageRead.faults = {1, 1, 1, 44, 1, 0, 1, 0};
  pageRead.lateMaxMs = 1;
  pageRead.collisions = 1;
  pageRead.memorySeed = 29476;
  // A page's read of word 00E4 answered 91 00 E4 9E 5C 00 91 right behind its first five bytes:
  // those with the whole answer's 91 00 make a frame with a good checksum, the right echo and the
  // right data, taken at once while five bytes of the answer were still to come.
  const CameraParams chance = recorded(false, 38400, {1, 1, 1, 55, 0, 67, 0, 1}, 1, 98488);
  const std::vector<Step> chanceSteps = {
      steps::wait(1), steps::cancel(), steps::wait(1), steps::control("Rgain", 0), steps::page("Len"),
      steps::wait(2000), steps::control("AFSleep", 0), steps::page("Len"), steps::wait(1), steps::reset(),
      steps::resends(), steps::wait(2000), steps::page("DSP"), steps::page("DSP"), steps::wait(1),
      steps::page("Col"), steps::wait(1), steps::page("EASY"), steps::wait(1), steps::wait(1), steps::wait(1),
      steps::wait(1), steps::wait(1), steps::page("EEP"), steps::cancel(), steps::wait(1), steps::resends(),
      steps::compare({{0x92, 0x0000, 0x0000}}), steps::wait(1), steps::wait(2), steps::page("Col"),
      steps::wait(2000, 78698u)};
  expectAllHold({
      {"a partial copy with the start of the whole answer (1.flight.shifted)", chance, chanceSteps, {0x91, 0x00, 0xE4},
       {}, true},
      {"the EEP page's word read (1.flight.shifted)",
       pageRead,
       {steps::page("EEP"), steps::upload({{0x92, 0x0000, 0x0000}}, false, 7988)},
       {0x92, 0x00, 0x00}},
      {"(failed before the link was rebuilt: 1.flight.shifted)", echoing, dump, {0x9D, 0x00, 0xFF}},
      {"the file (failed before the link was rebuilt: 2.file, line 38 holds 9D00 for 7C9D)",
       echoing,
       dump,
       {0x9D, 0x00, 0xFF},
       {"1"}},
  });
}

// A reply that repeats its first byte is held until the line is quiet behind it, and whatever
// comes behind it decides: silence or a whole copy (after stray bytes or none) lets it be taken;
// the rest of an answer read out of step spoils it.
TEST(LinkRegression, AHeldReplyIsJudgedByWhatComesBehindIt) {
  // An upload's word write answered 9C 00 00 C8 9C 00 00 behind its first three bytes: the
  // frame 9C 00 00 9C 00 00 C8 echoes the line and was taken, and the next line went out while
  // four bytes of the answer were on their way, the first three of them a start of a copy.
  const CameraParams shifted = recorded(false, 19200, {0, 1, 1, 41, 1, 1, 1, 1}, 1, 109441);
  // Two tries of the DSP page's read answered late, back to back, the second behind stray
  // bytes; the first answer (94 00 15 94 ..) is held, and the stray bytes must not spoil it.
  const CameraParams strayCopy = recorded(true, 9600, {0, 66, 1, 0, 0, 43, 0, 0}, 814, 50216);
  // A compare's last word, DSP EEPROM 000F, answered 9D 00 0F A8 2B .. behind its first three
  // bytes: the frame 9D 00 0F 9D 00 0F A8 was taken and listed as the camera's word 9D00 before
  // the rest of the answer came, which left nothing behind it in the read to doubt it by.
  const CameraParams lastWord = recorded(false, 9600, {0, 1, 1, 19, 1, 0, 1, 0}, 1, 402, 3);
  expectAllHold({
      {"a compare's last word read out of step (2.list)",
       lastWord,
       {steps::page("Len"), steps::page("Col"), steps::wait(1), steps::control("BYGain", 0), steps::page("EEP"),
        steps::unplug(), steps::compare({{0x92, 0x0000, 0x0000}}), steps::dump(DumpOf::DspSend, false),
        steps::wait(1), steps::dump(DumpOf::DspEeprom, false), steps::replug(), steps::control("EEPAdr3", 0),
        steps::page("ALC"), steps::page("EEP"), steps::wait(1), steps::page("EEP"), steps::page("EASY"),
        steps::page("Col"), steps::wait(2000), steps::page("EEP"), steps::control("EEPAdr", 0), steps::noise(),
        steps::wait(1), steps::control("EEPData3", 0), steps::upload({{0x92, 0x0000, 0x0000}}, false),
        steps::dump(DumpOf::Eeprom2, false), steps::wait(1),
        steps::compare({{0x9C, 0x0000, 0xC89C}, {0x9E, 0x0000, 0xC49E}, {0x9E, 0x000F, 0xA69E}}, 424u)},
       {0x9D, 0x00, 0x0F}},
      {"an upload line's answer read out of step (3.unconfirmed)",
       shifted,
       {steps::page("EEP"), steps::wait(56), steps::upload({{0x9C, 0x0000, 0xC89C}}, false, 3332u)},
       {0x9C, 0x00, 0x00}},
      {"stray bytes before the copy of a held answer (4.stall.unanswered.passed-over)",
       strayCopy,
       {steps::page("DSP", 117429u), steps::wait(20, 312301u), steps::resends()},
       {0x94, 0x00, 0x00}},
  });
}

// A copy comes right behind its answer; one behind a late answer passed over is no answer to a
// command that its bytes fit as well.
TEST(LinkRegression, ACopyRightBehindALateAnswerIsPassedOver) {
  // "Cancel" during the lens page's read, then the auto-focus page, whose read 83 30 echoes only
  // the class: the late answer to 83 00 is passed over, its copy was taken for 83 30.
  const CameraParams late = recorded(false, 19200, {0, 1, 74, 0, 1, 1, 1, 1}, 1, 28453);
  // A level written as 0, "Cancel", then written as 1: the answer to the first (81 91 00 00 ..)
  // is passed over as late, and its copy was taken as the answer to the second.
  const CameraParams twice = recorded(true, 9600, {0, 0, 9, 0, 0, 0, 0, 0}, 1, 0);
  // An upload's reset line, answered E0 twice: the first passed over as late, the copy (an error
  // reply that keeps no class fits any command) was taken for the line settings read after it.
  const CameraParams bareError = recorded(false, 38400, {1, 0, 16, 1, 1, 0, 1, 25}, 1, 30806, 1);
  // The auto-focus read lost in noise, "Cancel", and the same read again: the answer to the
  // second was taken for both, and the first stayed owed, so that the next read's answer (of the
  // same class, which is all the read echoes) was passed over as its late answer.
  const CameraParams lostInNoise = recorded(true, 9600, {0, 0, 1, 0, 0, 0, 0, 1}, 1, 0, 1);
  // The lens page's read 83 01 sent four times, each answered late and one of them twice; the
  // last answer came long after the others and was taken for the auto-focus page's read.
  const CameraParams lateTries = recorded(true, 9600, {0, 35, 79, 0, 0, 1, 0, 1}, 391, 185487);
  expectAllHold({
      {"the last of a read's late tries, after a copy (1.flight.stale)",
       lateTries,
       {steps::control("BGain", 0), steps::wait(2000), steps::wait(1), steps::wait(1), steps::page("ALC"),
        steps::control("ALC", 0), steps::noise(), steps::page("EEP"), steps::wait(1), steps::reset(),
        steps::compare({{0x9E, 0x0000, 0xC49E}}), steps::page("DSP"), steps::page("EASY"),
        steps::control("wb_select", 1), steps::page("ALC"), steps::wait(1), steps::wait(79), steps::page("Len"),
        steps::cancel(), steps::wait(226), steps::wait(2028, 240499u), steps::page("ALC"), steps::resends(),
        steps::control("ALC", 1), steps::page("AFT"), steps::wait(2000)},
       {0x83, 0x30}},
      {"a bare error reply's copy (1.flight.error)",
       bareError,
       {steps::page("EEP"), steps::upload({{0x9C, 0x0000, 0x0000}}, true), steps::wait(1, 19711u)},
       {0x89, 0x11}},
      {"tries of a read known by its class (4.stall.unanswered.passed-over)",
       lostInNoise,
       {steps::noise(), steps::control("CommMode", 0), steps::page("AFT"), steps::wait(2000), steps::cancel(),
        steps::control("AFT_Get", 0)},
       {0x83, 0x31}},
      {"a command known by its class (1.flight.stale)",
       late,
       {steps::page("Len", 28823u), steps::cancel(), steps::page("AFT")},
       {0x83, 0x30}},
      {"a write asked again with other data (1.flight.stale)",
       twice,
       {steps::control("BGain", 0), steps::control("BGain", 0), steps::page("ALC"), steps::wait(1),
        steps::cancel(), steps::reset(), steps::wait(2238), steps::wait(77), steps::control("ALCAutoLv", 0, 15693u),
        steps::control("ALC", 0), steps::cancel(), steps::control("ALCAutoLv", 1), steps::wait(22)},
       {0x81, 0x91, 0x01}},
  });
}

// With "Resend Lost Words" off, a dump that gets an error answer (E0 00 ...) stands until
// "Cancel", as it always has, with the no-reply hint shown; nothing else goes wrong.
TEST(LinkRegression, AnErrorAnswerHoldsADumpWithoutResendsUntilCancel) {
  CameraParams refusing = answering();
  refusing.faults.error = 1000;
  refusing.errorForm = 1;
  expectAllHold({
      {"(failed before the link was rebuilt: 4.stall.taken)",
       refusing,
       {steps::page("EEP"), steps::wait(1000), steps::resends(), steps::dump(DumpOf::DspEeprom, false)},
       {0x9D, 0x00, 0x00}},
  });
}

// "Cancel" leaves a transfer's reply handler in place: the late error answer to the line the
// upload waited for still shows the upload's "ERR" box, and a compare still says it was stopped
// when the page changes later.
TEST(LinkRegression, CancelEndsATransferWhole) {
  CameraParams late;
  late.faults.late = 500;
  late.lateMaxMs = 800;
  late.faults.error = 300;
  late.memorySeed = 11;
  expectAllHold({
      {"upload (failed before the link was rebuilt: 5.message.cancel.upload)",
       late,
       {steps::page("EEP", 11), steps::wait(3000, 11), steps::upload(kWords, false, 11), steps::wait(11, 11),
        steps::cancel(11), steps::wait(3000, 11)},
       {0x92, 0x00, 0x10}},
      {"compare (failed before the link was rebuilt: 5.message.cancel.compare)",
       CameraParams{},
       {steps::page("EEP"), steps::wait(1000), steps::compare({{0x92, 0x0010, 0x1234}}), steps::cancel(),
        steps::wait(3000), steps::page("Col")},
       {0x90, 0x00, 0x10}},
  });
}

// Leaving "EEP" while a transfer's word is on its way and coming back before its answer lets the
// transfer go on as if nothing had happened.
TEST(LinkRegression, LeavingThePageEndsATransfer) {
  expectAllHold({
      {"dump (failed before the link was rebuilt: 5.frame.page.dump)",
       CameraParams{},
       {steps::page("EEP"), steps::wait(1000), steps::dump(DumpOf::Eeprom1, false), steps::page("Len"),
        steps::page("EEP"), steps::wait(2000)},
       {0x90, 0x00, 0x00}},
  });
}

// An error reply that echoes nothing (E0 00 ...), late from a command given up by "Cancel", is
// held during the probe and then taken as the answer to the probe's read at 9,600 baud: the tool
// settles on a rate the camera (38,400) does not use and every later command goes unheard.
TEST(LinkRegression, AStaleErrorReplyIsNotTakenAfterItsHold) {
  CameraParams p = answering();
  p.faults.late = 500;
  p.lateMaxMs = 1500;
  p.faults.error = 500;
  p.errorForm = 1;
  p.memorySeed = 16;
  expectAllHold({
      {"(4.stall.unanswered.unheard)",
       p,
       {steps::page("Col", 16), steps::wait(16, 16), steps::cancel(16), steps::page("ALC", 16),
        steps::wait(3000, 16)},
       {0x81, 0x10}},
  });
}

// A line that is neither a word read nor a one-word write (the focus step 8392000100) goes out
// once per upload: a spoiled answer to it (a bit flipped) arms the word resend all the same and
// the focus moves twice. The page and the upload's first line go over a clean line; every answer
// after that has a bit flipped.
TEST(LinkRegression, AnUploadSendsALineThatIsNoWordOnce) {
  CameraParams spoiling;
  spoiling.faults.flip = 1000;
  prop::Harness h(spoiling);
  // One frame a line: with read-backs, every spoiled answer would hold the upload at line 1.
  h.mw->setVerify(false);
  h.line.clean = true;
  h.run(steps::page("EEP", 1));
  h.run(steps::wait(1000, 1));
  h.run(steps::upload({{0x92, 0x0010, 0x1234}, {0x83, 0, 0}, {0x9E, 0x0020, 0x4321}}, false, 1));
  h.line.clean = false;
  h.run(steps::wait(15000, 1));
  h.finish();
  EXPECT_TRUE(h.ok()) << "(failed before the link was rebuilt: 3.twice)\n" << h.report();
  EXPECT_TRUE(received(h, {0x83, 0x92, 0x00, 0x01})) << "the focus step never reached the camera";
}

// Faults the property run found besides the ones above.
TEST(LinkRegression, OtherFaultsTheRunFound) {
  CameraParams dataInR1;
  dataInR1.dataInR1 = true;
  CameraParams lateErrors = answering();
  lateErrors.faults.late = 300;
  lateErrors.lateMaxMs = 400;
  lateErrors.faults.error = 300;
  lateErrors.errorForm = 0;
  lateErrors.memorySeed = 4;
  CameraParams slow = answering();
  slow.baud = 9600;
  CameraParams fourteen;
  fourteen.baud = 38400;
  fourteen.faults = {0, 28, 0, 49, 1, 0, 0, 1};
  fourteen.lateMaxMs = 375;
  fourteen.collisions = 1;
  fourteen.memorySeed = 395849;
  CameraParams fifteen;
  fifteen.baud = 38400;
  fifteen.faults = {0, 4, 1, 0, 1, 1, 0, 0};
  fifteen.lateMaxMs = 167;
  CameraParams thirteen = answering();
  thirteen.baud = 19200;
  thirteen.faults.error = 4;
  thirteen.lateMaxMs = 1;
  CameraParams eleven = answering();
  eleven.baud = 9600;
  eleven.faults = {0, 10, 52, 0, 0, 1, 0, 59};
  eleven.lateMaxMs = 309;
  eleven.errorForm = 0;
  eleven.memorySeed = 16266;
  CameraParams seventeen;
  seventeen.baud = 9600;
  seventeen.faults = {1, 32, 1, 1, 1, 0, 19, 0};
  seventeen.lateMaxMs = 2;
  seventeen.memorySeed = 14306;
  CameraParams copies = answering();
  copies.faults.duplicate = 1000;
  CameraParams slowLens = answering();
  slowLens.baud = 19200;
  expectAllHold({
      // An upload's focus step cancelled, a DSP EEPROM read sent and cancelled, and the same
      // upload again: the first focus step's answer fits the second, but the read between them
      // was not answered yet, so it was not the answer to the step outstanding.
      // An upload started while the line settles from noise sends its first line only once the
      // line is quiet; it runs all the same, and its verify's list is its own.
      {"an upload whose first line waits for the line to settle (5.list)",
       answering(),
       {steps::page("EEP"), steps::wait(3000), steps::dump(DumpOf::DspSend, false), steps::noise(),
        steps::upload({{0x9C, 0, 0xC89C}}, true), steps::wait(3000)},
       {0x9B, 0x00, 0x00}},
      {"an identical command sent again with another between (3.unconfirmed)",
       slowLens,
       {steps::page("EEP"), steps::wait(3000), steps::upload({{0x83, 0, 0}, {0x9C, 0, 0}}, false), steps::cancel(),
        steps::control("EEPAdr3", 0), steps::cancel(), steps::upload({{0x83, 0, 0}, {0x9C, 0, 0xC89C}}, false),
        steps::wait(3000)},
       {0x9C, 0x00, 0x00, 0xC8}},
      // After a line failure the port stays closed until "Cancel": a dump started then sent its
      // first read into the closed port and waited, and ended only with the page, long after.
      {"a dump started on the port closed by a line failure (5.message.cable.dump)",
       answering(),
       {steps::wait(4100), steps::unplug(), steps::page("EEP"), steps::replug(), steps::dump(DumpOf::DspSend, false),
        steps::unplug(), steps::page("Len")},
       {0x86}},
      // A page's read sent again and again while the camera is slow leaves a burst of copies and
      // a spoiled frame behind; an upload started meanwhile holds its first line until the line
      // settles, and the page changed before that stopped the upload, yet the line went out.
      {"a transfer's frame held back for the settle, the transfer stopped (5.frame.page.upload)",
       fourteen,
       {steps::wait(2000), steps::page("EEP"), steps::upload({{0x9C, 0, 0}}, false, 301946), steps::page("Col"),
        steps::wait(22)},
       {0x90, 0x03, 0xFF}},
      // A dump started after the cable was pulled writes its first read into the closed port and
      // ends; the read was then sent again (as a page's read) half a second later.
      {"a frame written into a closed port, sent again into it (5.frame.cable.dump)",
       fifteen,
       {steps::page("EASY"), steps::page("EEP"), steps::control("EEPAdr3", 0), steps::dump(DumpOf::DspSend, false),
        steps::wait(1), steps::unplug(), steps::dump(DumpOf::DspSend, false)},
       {0x9F, 0x00, 0x00}},
      // A dump started right after "Cancel", while the line search runs: its words were not sent
      // again, so an error answer held it for ever.
      {"a dump started during the line search (4.stall.taken)",
       thirteen,
       {steps::cancel(), steps::wait(1), steps::wait(2007), steps::reset(), steps::cancel(), steps::unplug(), steps::replug(), steps::page("EEP"), steps::page("AFT"), steps::page("AFT"), steps::wait(2000), steps::wait(1), steps::control("AFT_MF", 0), steps::control("AFT_MF", 0), steps::wait(1), steps::wait(1), steps::wait(2000), steps::control("AFT_PF", 0), steps::wait(1), steps::page("DSP"), steps::wait(1), steps::page("EEP"), steps::wait(2000), steps::page("EEP"), steps::cancel(), steps::wait(1), steps::dump(DumpOf::DspSend, false), steps::control("EEPAdr3", 0), steps::wait(1), steps::page("EEP"), steps::control("EEPData3", 0), steps::reset(), steps::wait(2000)},
       {0x9F, 0xBE}},
      // An error answer to one title character, then a copy of it while the next character's
      // read is outstanding: the copy keeps the class, fits the new read loosely, and was taken.
      {"a copy of an error answer taken for the next read (1.flight.error)",
       eleven,
       {steps::wait(2000), steps::wait(1), steps::cancel(), steps::control("TitleDisp", 0), steps::wait(2105, 7453u),
        steps::wait(359, 15948u), steps::page("ALC")},
       {0x81, 0x10}},
      // A burst of noise before an answer: stray bytes, then a frame with a good checksum from
      // random bytes, taken as the answer to the read outstanding.
      {"a frame of noise right behind stray bytes (1.flight.error)",
       seventeen,
       {steps::wait(2000), steps::control("wb_select", 0), steps::control("wb_select", 0), steps::resends(),
        steps::page("EEP"), steps::page("EEP"), steps::dump(DumpOf::DspSend, false),
        steps::dump(DumpOf::DspSend, false), steps::control("EEPData3", 0), steps::dump(DumpOf::DspSend, false),
        steps::wait(1), steps::wait(2000), steps::wait(1), steps::upload({{0x9E, 0x0000, 0x0000}}, false, 6070u)},
       {0x9E, 0x00, 0x00}},
      // "Reset" drops the home page's read; the page changed to next sends its own read. The
      // home page's late answer is passed over, and then its copy came: it echoes neither the
      // command outstanding nor the one answered last, and was taken for the new page's answer.
      {"a copy of a late answer passed over (1.flight.stale)",
       copies,
       {steps::wait(3000), steps::page("EASY"), steps::reset(), steps::page("AFT"), steps::wait(2000)},
       {0x83, 0x30}},
      // The answer to an auto-focus read given up by "Cancel" echoes nothing (data in R1) and is
      // taken as the answer to the home page's first read; its own answer is then passed over.
      {"a stale answer with data in R1 (failed before the link was rebuilt: 1.flight.stale)",
       dataInR1,
       {steps::page("AFT"), steps::cancel(), steps::page("EASY")},
       {0x80, 0x00, 0x01}},
      // A dump started after the cable is back in but before "Cancel" has reopened the port
      // sends nothing, and the connection start-up then ends it without a word.
      {"a transfer started before the port reopened (failed before the link was rebuilt: 2.silent.dump)",
       CameraParams{},
       {steps::page("EEP"), steps::wait(1000), steps::unplug(), steps::replug(),
        steps::dump(DumpOf::DspEeprom, false), steps::wait(3000)},
       {0x89, 0x11}},
      // A compare started right after "Cancel", while the line rate search still runs: the next
      // tick drops its word, and the upload started next replaced it without a word to it.
      {"a compare started during the rate search (2.silent.compare)",
       answering(),
       {steps::cancel(), steps::wait(1000), steps::page("EEP"), steps::cancel(),
        steps::compare({{0x92, 0x0000, 0xDC92}}), steps::wait(2008), steps::upload({{0x9C, 0x0000, 0xC89C}}, false)},
       {0x9C, 0x00, 0x00}},
      // An error reply that keeps the class (FD 00 06 ...) answers a try of the word before, late;
      // it is taken as the answer to the next word, whose own answer is still on its way: the
      // error reply's address is not compared.
      {"an error reply for the word before taken (1.flight.error)",
       lateErrors,
       {steps::page("EEP", 4), steps::wait(1000, 4), steps::dump(DumpOf::DspEeprom, false, 4),
        steps::wait(3000, 4)},
       {0x9D, 0x00, 0x00}},
      // "Cancel" during the settle of a connection start-up leaves the settle to run with the
      // probe index cleared: the tool switches to 38,400 baud and the camera (9,600) hears none
      // of the next page's reads.
      {"Cancel during the settle (4.stall.unanswered.unheard)",
       slow,
       {steps::cancel(), steps::wait(1500), steps::cancel(), steps::wait(6000), steps::page("Col"),
        steps::wait(3000)},
       {0x89, 0x11}},
  });
}

// Answers the book cannot tell apart: two identical error replies back to back (the reset's and
// the next command's, or one and its copy), a read's second try answered with data in R1 that
// reads like the next command's answer, an answer taken for one of several tries of a read. The
// tool neither waits for ever nor takes another command's answer: a reply passed over that fits
// the command outstanding is its answer once no other can come, and a command of a class whose
// answers echo the class alone waits until the answers owed to earlier ones can no longer come.
TEST(LinkRegression, AnswersThatCannotBeToldApartAreWaitedOut) {
  CameraParams twinErrors = recorded(true, 38400, {0, 0, 1, 0, 0, 1, 0, 26}, 1, 1698);
  twinErrors.errorForm = 1;
  CameraParams r1Data = recorded(true, 19200, {}, 1, 0, 1);
  r1Data.dataInR1 = true;
  CameraParams r1DataLost = recorded(false, 19200, {0, 55, 0, 1, 0, 0, 0, 1}, 478, 2105);
  r1DataLost.dataInR1 = true;
  expectAllHold({
      {"the reset's E0 and the next command's E0 back to back (failed before: 4.stall.unanswered.passed-over)",
       twinErrors,
       {steps::wait(4), steps::control("Rgain", 0), steps::wait(3), steps::page("AFT"), steps::page("ALC"),
        steps::wait(1), steps::control("ALC", 0), steps::page("ALC"), steps::wait(2), steps::reset(14929),
        steps::control("ALCAutoLv", 0, 2207), steps::control("ALCAutoLv", 0), steps::wait(2000),
        steps::control("ALCAutoLv", 0), steps::page("ALC")},
       {0x81, 0x91}},
      {"a resent read's first answer spoiled, the next read's answer like the second try's "
       "(failed before: 4.stall.unanswered.passed-over)",
       r1Data,
       {steps::noise(), steps::reset(), steps::page("Len"), steps::page("ALC"), steps::wait(39), steps::page("AFT"),
        steps::control("AFT_Get", 0), steps::wait(1), steps::page("EEP"), steps::wait(2)},
       {0x83, 0x30}},
      {"an auto-focus read sent twice, its second answer like the next read's (failed before: 1.flight.stale)",
       r1DataLost,
       {steps::page("AFT", 956), steps::wait(93), steps::control("AFT_MF", 0), steps::cancel(), steps::resends(),
        steps::control("AFT_Get", 0, 5154), steps::page("EASY")},
       {0x83, 0x01}},
  });
}

// A command waiting for the line when "Cancel" starts the search again is dropped, not written
// just before the search's own first frame.
TEST(LinkRegression, TheSearchDropsACommandWaitingForTheLine) {
  CameraParams noisy = recorded(false, 38400, {1, 1, 1, 0, 1, 0, 1, 0}, 1, 0, 1);
  expectAllHold({
      {"a focus step held back, then the search's tick (failed before: 1.flight and 5.frame.page.upload)",
       noisy,
       {steps::page("EEP"), steps::upload({{0x83, 0x0000, 0x0000, false}, {0x92, 0x0000, 0x0000, false}}, false),
        steps::noise(), steps::page("Len"), steps::wait(2), steps::page("Col"), steps::page("Len"), steps::page("DSP"),
        steps::wait(2), steps::cancel(), steps::cancel(), steps::page("AFT"), steps::unplug(), steps::replug(),
        steps::control("AFT_PF", 0), steps::page("Len"), steps::wait(1)},
       {0x83, 0x30}},
  });
}

// Work the person starts while the connection start-up lets the line settle for a second after
// the first contact keeps its own: the settle's end frees the link only when no command of it is
// on its way, and reads the page only when no transfer runs. A dump started then had its word
// in the resend's settle when the second ended: the link was freed, the page's read took the
// dump's place on the line and its routing, and the dump stood without a word.
// The answer to a compare's first read, sent before the search's first tick, made the first
// contact and went to no page: the compare stood with the link free.
// The settle's end also cleared the busy flag of a dump without resends that stood after an
// error answer, which stands until "Cancel": it then stood with the link free, for ever.
// A write of other data to the same word is another command: the answer to the earlier write,
// given up by "Cancel", confirmed the upload's line, whose own answer was still on its way when
// the upload went on.
TEST(LinkRegression, WorkStartedBesideOtherWorkKeepsItsOwnAnswers) {
  CameraParams errors = recorded(true, 38400, {0, 0, 7, 0, 0, 0, 0, 57}, 1, 33, 89);
  CameraParams lossy = recorded(false, 19200, {0, 1, 1, 1, 1, 0, 0, 1}, 1, 0);
  CameraParams slowErrors = recorded(false, 9600, {1, 0, 1, 1, 1, 0, 46, 1}, 1, 34659);
  CameraParams droppy = recorded(false, 38400, {25, 0, 0, 0, 1, 1, 0, 15}, 1, 10302, 1);
  expectAllHold({
      {"a dump started in the start-up's settle (failed before: 4.stall.transfer)",
       errors,
       {steps::wait(1), steps::page("DSP"), steps::cancel(), steps::unplug(), steps::wait(1), steps::wait(1),
        steps::page("EEP"), steps::wait(1), steps::control("EEPData3", 0), steps::noise(), steps::replug(),
        steps::wait(3060), steps::dump(DumpOf::DspEeprom, false), steps::wait(2000, 214u), steps::wait(2000)},
       {0x9D, 0x00, 0xFF}},
      {"a compare's first answer made the first contact (failed before: 4.stall.transfer)",
       slowErrors,
       {steps::wait(2000), steps::page("Col"), steps::page("Len"), steps::page("DSP"), steps::page("ALC"),
        steps::wait(1), steps::page("Len"), steps::page("EASY"), steps::wait(1), steps::control("BGain", 0),
        steps::control("CommMode", 0), steps::noise(), steps::control("TitleDisp", 0), steps::wait(1),
        steps::page("Col"), steps::cancel(), steps::page("EEP"), steps::reset(), steps::wait(512), steps::wait(488),
        steps::cancel(), steps::compare({{0x9E, 0x0000, 0x0000, false}}), steps::control("EEPAdr", 0),
        steps::wait(2000), steps::wait(1), steps::wait(2106), steps::wait(568), steps::wait(8034), steps::wait(313)},
       {0x9D, 0x00, 0x00}},
      {"a dump without resends standing on an error answer when the settle ends (failed before: 4.stall.transfer)",
       droppy,
       {steps::wait(1), steps::cancel(), steps::page("AFT"), steps::control("AFT_PF", 0), steps::control("AFT_MF", 0),
        steps::page("ALC"), steps::wait(1), steps::cancel(), steps::control("ALC", 0), steps::wait(1),
        steps::page("EASY"), steps::resends(), steps::wait(2000), steps::page("Col"), steps::wait(2000),
        steps::control("BYGain", 0), steps::unplug(), steps::reset(), steps::replug(), steps::wait(1),
        steps::page("EASY"), steps::wait(2744, 1427u), steps::page("EEP"), steps::wait(255), steps::page("EEP"),
        steps::reset(), steps::page("EEP"), steps::cancel(), steps::dump(DumpOf::DspSend, false),
        steps::wait(6, 188u)},
       {0x9F, 0x60}},
      {"an upload's write answered by the earlier write to the same word (failed before: 1.flight.stale)",
       lossy,
       {steps::control("BGain", 0), steps::wait(2000), steps::wait(2000), steps::wait(1), steps::page("EASY"),
        steps::wait(1), steps::wait(1), steps::page("DSP"), steps::page("EASY"), steps::control("BGain", 0),
        steps::wait(1), steps::page("EEP"), steps::wait(2000), steps::dump(DumpOf::DspSend, false),
        steps::upload({{0x9C, 0x0000, 0x0000, false}, {0x92, 0x0000, 0x0000, false}}, false), steps::cancel(),
        steps::upload({{0x9C, 0x0000, 0xC89C, false}}, false), steps::wait(2000)},
       {0x9C, 0x00, 0x00, 0xC8, 0x9C}},
  });
}

// A page's read refused by the camera (a bare error answer) is to go out again once the line has
// settled; resends turned off meanwhile end its chain there, with the link free, not standing
// with the busy flag set and nothing outstanding.
TEST(LinkRegression, APageReadRefusedJustBeforeResendsAreTurnedOffEndsItsChainWithTheLinkFree) {
  const CameraParams refusing = recorded(true, 38400, {0, 0, 0, 0, 0, 0, 0, 39, 69, 0, 0, 1}, 1, 60571u, 1);
  expectAllHold({{"failed before: 4.stall.nothing-due",
                  refusing,
                  {steps::page("ALC", 0u), steps::wait(32, 32161u), steps::resends(0u)},
                  {0x81, 0x72, 0x03}}});
}
