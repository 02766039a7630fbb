// The register groups of the page "EEP": the read on entry with the camera status after it,
// the frames of every address and data edit, the range rule of the writes, the spin buttons,
// and the sub-mode every operation sets so that its answer comes back to this page.
#include <gtest/gtest.h>

#include "registers_support.h"

using namespace regs_testing;

namespace {

const Frames kStatusChain = {frame(0x86, 0x05), frame(0x86, 0x06), frame(0x86, 0x07),
                             frame(0x86, 0x12), frame(0x86, 0x13), frame(0x90, 0x03, 0xFF)};

Frames then(Frame first, Frames rest) {
  rest.insert(rest.begin(), first);
  return rest;
}

struct EepRig : RegRig {
  EepRig() : RegRig("EEP") {}
};

}  // namespace

TEST(EepPage, EntryReadsTheEeprom1WordThenTheCameraStatus) {
  testing_rig::Rig rig;
  rig.connect();
  rig.cam.mem.eeprom1[0x0000] = 0x4321;
  rig.forget();
  rig.page("EEP");
  EXPECT_EQ(rig.take(), then(frame(0x90, 0x00, 0x00), kStatusChain));
  EXPECT_EQ(rig.value("EEPAdr"), "0000");
  EXPECT_EQ(rig.value("EEPData"), "4321");
  EXPECT_EQ(rig.value("Label_Ver"), "ZARTIN SAMPLE 2005.05");
  EXPECT_EQ(rig.mw->session.statusReadPending, 0);
  EXPECT_EQ(rig.mw->link->busy(), 0);

  // The typed address is read on the next entry; a slip or a part of one reads word 0.
  struct Case {
    const char* adr;
    Frame read;
  };
  for (const Case& c : {Case{"03FF", frame(0x90, 0x03, 0xFF)}, Case{"12", frame(0x90, 0x00, 0x00)},
                        Case{"0G12", frame(0x90, 0x00, 0x00)}}) {
    rig.page("EASY");
    rig.mw->link->setBusyFlag(1);
    rig.get<tk::Edit>("EEPAdr").setText(c.adr);
    rig.mw->link->setBusyFlag(0);
    rig.mw->session.eepSubMode = 9;  // left by the digital P/T/Z group
    rig.forget();
    rig.page("EEP");
    EXPECT_EQ(rig.take(), then(c.read, kStatusChain)) << c.adr;
  }
}

// An error answer to the entry read leaves the status read for the next EEPROM 1 answer.
TEST(EepPage, StatusReadWaitsForAGoodEeprom1Answer) {
  testing_rig::Rig rig;
  rig.connect();
  rig.forget();
  rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  rig.cam.inject(camsim::Fault::ErrorReply);
  rig.page("EEP");
  EXPECT_EQ(rig.take(), Frames{frame(0x90, 0x00, 0x00)});
  EXPECT_EQ(rig.mw->session.statusReadPending, 1);
  EXPECT_EQ(rig.mw->link->busy(), 0);

  // A DSP EEPROM answer does not take it; the next EEPROM 1 answer does.
  auto& adr3 = rig.get<tk::Edit>("EEPAdr3");
  adr3.userClear();
  for (char c : std::string("0010")) adr3.userType(c);
  rig.settle();
  EXPECT_EQ(rig.take(), Frames{frame(0x9D, 0x00, 0x10)});
  EXPECT_EQ(rig.mw->session.statusReadPending, 1);
  auto& adr = rig.get<tk::Edit>("EEPAdr");
  adr.userClear();
  for (char c : std::string("0001")) {
    adr.userType(c);
    rig.settle();
  }
  EXPECT_EQ(rig.take(), then(frame(0x90, 0x00, 0x01), kStatusChain));
  EXPECT_EQ(rig.mw->session.statusReadPending, 0);
}

// Every edit and selector of the groups: what it sends, with the sub-mode set back to 0 first
// (it may have been left at another value by the status chain or the digital P/T/Z group).
TEST(EepPage, FramesOfEveryHandler) {
  struct Case {
    const char* what;
    std::function<Frames(EepRig&)> gesture;
    Frames sent;
  };
  auto type = [](const char* edit, const char* t) { return [=](EepRig& r) { return r.retype(edit, t); }; };
  auto typeAt = [](const char* adrEdit, const char* adr, const char* edit, const char* t) {
    return [=](EepRig& r) {
      r.preset(adrEdit, adr);
      return r.retype(edit, t);
    };
  };
  auto tick = [](const char* box) { return [=](EepRig& r) { r.get<tk::CheckBox>(box).userClick(); }; };
  const Case cases[] = {
      {"EEPAdr", type("EEPAdr", "03ff"), {frame(0x90, 0x03, 0xFF)}},
      {"EEPData", typeAt("EEPAdr", "0123", "EEPData", "BEEF"), {frame(0x92, 0x01, 0x23, 0xBE, 0xEF)}},
      {"EEPData partly typed address", typeAt("EEPAdr", "12", "EEPData", "0005"), {frame(0x92, 0x00, 0x12, 0x00, 0x05)}},
      {"EEPData RAM Write",
       [&](EepRig& r) {
         tick("RAMWrite")(r);
         return typeAt("EEPAdr", "03FF", "EEPData", "0001")(r);
       },
       {frame(0x93, 0x03, 0xFF, 0x00, 0x01)}},
      {"EEPAdr2", type("EEPAdr2", "0200"), {frame(0x9B, 0x02, 0x00)}},
      {"EEPData2", typeAt("EEPAdr2", "03FF", "EEPData2", "A5A5"), {frame(0x9C, 0x03, 0xFF, 0xA5, 0xA5)}},
      {"EEPAdr3", type("EEPAdr3", "00fe"), {frame(0x9D, 0x00, 0xFE)}},
      {"EEPData3", typeAt("EEPAdr3", "00FF", "EEPData3", "0102"), {frame(0x9E, 0x00, 0xFF, 0x01, 0x02)}},
      {"DSPAdr2", [](EepRig& r) { return r.act([&] { r.get<tk::ComboBox>("DSPAdr2").userSelect(0x34); }); },
       {frame(0x94, 0x34)}},
      {"DSPAdr2 EEPROM Write",
       [&](EepRig& r) {
         tick("DSPWrite2")(r);
         return r.act([&] { r.get<tk::ComboBox>("DSPAdr2").userSelect(0x34); });
       },
       {frame(0x95, 0x34)}},
      {"DSPData2",
       [](EepRig& r) {
         r.get<tk::ComboBox>("DSPAdr2").setItemIndex(0xFF);
         return r.retype("DSPData2", "7E7E");
       },
       {frame(0x96, 0xFF, 0x7E, 0x7E)}},
      {"DSPData2 EEPROM Write",
       [&](EepRig& r) {
         tick("DSPWrite2")(r);
         r.get<tk::ComboBox>("DSPAdr2").setItemIndex(0x01);
         return r.retype("DSPData2", "0001");
       },
       {frame(0x97, 0x01, 0x00, 0x01)}},
      // Not sent: a slip in the word or the address, an address beyond the memory, no register.
      {"EEPAdr slip", type("EEPAdr", "03G0"), {}},
      {"EEPData slip", typeAt("EEPAdr", "0001", "EEPData", "00x1"), {}},
      {"EEPData address slip", typeAt("EEPAdr", "0G01", "EEPData", "0001"), {}},
      {"EEPData beyond", typeAt("EEPAdr", "0400", "EEPData", "0001"), {}},
      {"EEPData2 beyond", typeAt("EEPAdr2", "FFFF", "EEPData2", "0001"), {}},
      {"EEPData3 beyond", typeAt("EEPAdr3", "0100", "EEPData3", "0001"), {}},
      {"DSPData2 no register",
       [](EepRig& r) {
         r.get<tk::ComboBox>("DSPAdr2").setItemIndex(-1);
         return r.retype("DSPData2", "0001");
       },
       {}},
  };
  for (const Case& c : cases) {
    EepRig r;
    r.session().eepSubMode = 9;
    EXPECT_EQ(c.gesture(r), c.sent) << c.what;
    EXPECT_EQ(r.session().eepSubMode, c.sent.empty() ? 9 : 0) << c.what;
    EXPECT_EQ(r.link().busy(), 0) << c.what;
  }
}

// The camera's answer is what the group then shows: a write's answer and the read of a word
// beyond the memory alike.
TEST(EepPage, AnswersFillTheirGroup) {
  EepRig r;
  r.mem().eeprom2[0x3FF] = 0x1234;
  r.mem().dsp[0x34] = 0x5678;
  r.retype("EEPAdr2", "03ff");
  EXPECT_EQ(r.text("EEPAdr2"), "03FF");
  EXPECT_EQ(r.text("EEPData2"), "1234");
  r.retype("EEPData3", "0042");
  EXPECT_EQ(r.mem().dspEeprom[0x00], 0x0042);
  r.retype("EEPAdr", "0400");
  EXPECT_EQ(r.text("EEPData"), "FFFF");
  r.act([&] { r.get<tk::ComboBox>("DSPAdr2").userSelect(0x34); });
  EXPECT_EQ(r.text("DSPData2"), "5678");
  // An answer for another register than the one shown leaves the edit alone.
  r.get<tk::ComboBox>("DSPAdr2").setItemIndex(0x35);
  r.mem().dsp[0x35] = 0x0001;
  r.act([&] { r.rig.mw->link->send(0x94, 0x34, 0, 0, 0, 1); });
  EXPECT_EQ(r.text("DSPData2"), "5678");
}

TEST(EepPage, SpinButtons) {
  struct Case {
    const char *sb, *edit, *before;
    bool up;
    const char* after;
    Frame sent;
  };
  const Case cases[] = {
      {"EEPAdrSB", "EEPAdr", "03FF", true, "0000", frame(0x90, 0x00, 0x00)},
      {"EEPAdrSB", "EEPAdr", "", false, "03FF", frame(0x90, 0x03, 0xFF)},
      {"EEPAdrSB", "EEPAdr", "FFFF", false, "FFFE", frame(0x90, 0xFF, 0xFE)},
      {"EEPAdrSB", "EEPAdr", "0400", true, "0000", frame(0x90, 0x00, 0x00)},
      {"EEPAdrSB2", "EEPAdr2", "0000", false, "03FF", frame(0x9B, 0x03, 0xFF)},
      {"EEPAdrSB3", "EEPAdr3", "00FF", true, "0000", frame(0x9D, 0x00, 0x00)},
      {"EEPAdrSB3", "EEPAdr3", "0000", false, "00FF", frame(0x9D, 0x00, 0xFF)},
      {"EEPDataSB", "EEPData", "0000", false, "FFFF", frame(0x92, 0x00, 0x00, 0xFF, 0xFF)},
      {"EEPDataSB2", "EEPData2", "FFFF", true, "0000", frame(0x9C, 0x00, 0x00, 0x00, 0x00)},
      {"EEPDataSB3", "EEPData3", "00FE", true, "00FF", frame(0x9E, 0x00, 0x00, 0x00, 0xFF)},
  };
  for (const Case& c : cases) {
    EepRig r;
    r.preset(c.edit, c.before);
    auto& sb = r.get<tk::SpinButton>(c.sb);
    Frames sent = r.act([&] { c.up ? sb.userUp() : sb.userDown(); });
    ASSERT_FALSE(sent.empty()) << c.sb << " " << c.before;
    EXPECT_EQ(sent.front(), c.sent) << c.sb << " " << c.before;
    EXPECT_EQ(r.text(c.edit), c.after) << c.sb;
  }
  // The data steps only while the group's address is inside its memory.
  EepRig r;
  r.preset("EEPAdr3", "0100");
  r.preset("EEPData3", "0001");
  EXPECT_EQ(r.act([&] { r.get<tk::SpinButton>("EEPDataSB3").userUp(); }), Frames{});
  EXPECT_EQ(r.text("EEPData3"), "0001");
}

TEST(EepPage, MaskedStepOfTheSecondSelector) {
  EepRig r;
  r.get<tk::ComboBox>("DSPAdr2").setItemIndex(0x20);
  r.preset("DSPMask2", "0FF0");
  r.preset("DSPData2", "1FF5");
  EXPECT_EQ(r.act([&] { r.get<tk::SpinButton>("DSPDataSB2").userUp(); }), Frames{frame(0x96, 0x20, 0x10, 0x05)});
  EXPECT_EQ(r.text("DSPData2"), "1005");
}

// An operation refused because a command is outstanding leaves the sub-mode as it was.
TEST(EepPage, BusyLinkSendsNothingAndKeepsTheSubMode) {
  EepRig r;
  r.nextReplyLate(500);
  r.rig.mw->link->send(0x86, 0x05, 0, 0, 0, 1);
  r.session().eepSubMode = 5;
  r.rig.forget();
  auto& adr = r.get<tk::Edit>("EEPAdr");
  adr.userClear();
  for (char c : std::string("0010")) adr.userType(c);
  EXPECT_EQ(r.session().eepSubMode, 5);
  EXPECT_EQ(r.rig.take(), Frames{});
}
