// The page "DSP": the register selector's list, the read on entry and on choosing a register,
// the write of a typed word, the masked step, and which answers reach the data edit.
#include <gtest/gtest.h>

#include "maintenance/register_names.h"
#include "toolkit/value_text.h"
#include "registers_support.h"

using namespace regs_testing;

namespace {

struct DspRig : RegRig {
  DspRig() : RegRig("DSP") {}
  tk::ComboBox& selector() { return get<tk::ComboBox>("DSPAdr"); }
  Frames choose(int item) {
    return act([&] { selector().userSelect(item); });
  }
};

}  // namespace

// The pages take a register's address from the first two characters of its item, so each list
// must hold exactly one item per address, in order, with the names kept byte for byte.
TEST(RegisterNames, EachItemStartsWithItsOwnAddress) {
  struct List {
    const std::vector<std::string>& items;
    size_t count;
    const char* last;
    size_t trailingBlank;
  };
  for (const List& l : {List{velnor::dspPageRegisterNames(), 229, "E4 AGC DMY", 0x49},
                        List{velnor::eepPageRegisterNames(), 256, "FF DSP AGC Data D", 0x48}}) {
    ASSERT_EQ(l.items.size(), l.count);
    for (size_t i = 0; i < l.items.size(); ++i) {
      EXPECT_EQ(l.items[i].substr(0, 3), velnor::text::hex2(static_cast<uint8_t>(i)) + " ") << l.items[i];
      EXPECT_EQ(l.items[i].back() == ' ', i == l.trailingBlank) << l.items[i];
    }
    EXPECT_EQ(l.items.back(), l.last);
  }
  EXPECT_EQ(velnor::dspPageRegisterNames()[0x05], "05 DSP ﾌｨﾙﾀ");
  EXPECT_EQ(velnor::dspPageRegisterNames()[0x7A], "7A DSP AWB Bgain上限");
  EXPECT_EQ(velnor::eepPageRegisterNames()[0x39], "39 DSP Kr-g･b-g(+)");
}

TEST(DspPage, EntryReadsTheChosenRegisterOrTheFirst) {
  testing_rig::Rig rig;
  rig.connect();
  rig.cam.mem.dsp[0x00] = 0x1A2B;
  rig.cam.mem.dsp[0x34] = 0x0C0D;
  rig.forget();
  rig.page("DSP");
  EXPECT_EQ(rig.take(), Frames{frame(0x94, 0x00)});
  EXPECT_EQ(rig.value("DSPAdr"), "0");
  EXPECT_EQ(rig.value("DSPData"), "1A2B");

  rig.get<tk::ComboBox>("DSPAdr").setItemIndex(0x34);  // from code: reads nothing
  rig.page("EASY");
  rig.forget();
  rig.page("DSP");
  EXPECT_EQ(rig.take(), Frames{frame(0x94, 0x34)});
  EXPECT_EQ(rig.value("DSPData"), "0C0D");
}

TEST(DspPage, ChoosingReadsAndFourHexDigitsWrite) {
  DspRig r;
  r.mem().dsp[0xE4] = 0xBEEF;
  EXPECT_EQ(r.choose(0xE4), Frames{frame(0x94, 0xE4)});
  EXPECT_EQ(r.text("DSPData"), "BEEF");

  struct Case {
    const char* typed;
    bool store;
    Frames sent;
  };
  const Case cases[] = {
      {"12a4", false, {frame(0x96, 0xE4, 0x12, 0xA4)}},
      {"0F0F", true, {frame(0x97, 0xE4, 0x0F, 0x0F)}},
      {"12G4", false, {}},  // a slip is not sent
      {"123", false, {}},   // still being typed
  };
  for (const Case& c : cases) {
    if (r.get<tk::CheckBox>("DSPWrite").checked() != c.store) r.get<tk::CheckBox>("DSPWrite").userClick();
    EXPECT_EQ(r.retype("DSPData", c.typed), c.sent) << c.typed;
  }
  EXPECT_EQ(r.mem().dsp[0xE4], 0x0F0F);
  EXPECT_EQ(r.mem().dspEeprom[0xE4], 0x0F0F);  // "EEPROM Write" keeps the stored copy too
  EXPECT_EQ(r.link().busy(), 0);
}

TEST(DspPage, NothingIsSentWithoutAChosenRegister) {
  DspRig r;
  r.selector().setItemIndex(-1);
  EXPECT_EQ(r.retype("DSPData", "1234"), Frames{});
  EXPECT_EQ(r.act([&] { r.get<tk::SpinButton>("DSPDataSB").userUp(); }), Frames{});
  EXPECT_EQ(r.text("DSPData"), "1234");
}

// Only the bits under the mask move, counted from the mask's lowest bit and wrapping inside it;
// the new word is written to the register.
TEST(DspPage, MaskedStep) {
  struct Case {
    const char *mask, *data;
    bool up;
    const char* shown;
  };
  const Case cases[] = {
      {"00F0", "12F4", true, "1204"},  {"00F0", "12F4", false, "12E4"}, {"0FF0", "1FF5", true, "1005"},
      {"FFFF", "FFFF", true, "0000"},  {"FFFF", "0000", false, "FFFF"}, {"0030", "0000", false, "0030"},
      {"FFFF", "12G4", true, "0000"},  // a text that is not hex counts as FFFF
      {"0000", "1234", true, "1234"},  // nothing to step: the word is written again as it is
  };
  for (const Case& c : cases) {
    DspRig r;
    r.choose(0x10);
    r.preset("DSPMask", c.mask);
    r.preset("DSPData", c.data);
    auto& sb = r.get<tk::SpinButton>("DSPDataSB");
    Frames sent = r.act([&] { c.up ? sb.userUp() : sb.userDown(); });
    EXPECT_EQ(r.text("DSPData"), c.shown) << c.mask << " " << c.data;
    uint16_t v = static_cast<uint16_t>(std::stoul(c.shown, nullptr, 16));
    EXPECT_EQ(sent, Frames{frame(0x96, 0x10, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF))})
        << c.mask << " " << c.data;
  }
}

// An answer reaches the data edit only for the register the selector shows, and only as a
// register answer; the edit's change that follows sends nothing back.
TEST(DspPage, AnswersOnlyForTheShownRegister) {
  struct Case {
    uint8_t r0, r1;
    const char* shown;
  };
  const Case cases[] = {
      {0x94, 0x11, "ABCD"}, {0x97, 0x11, "ABCD"}, {0x94, 0x10, "0000"},
      {0x90, 0x11, "0000"}, {0xB4, 0x11, "0000"},  // an error reply
  };
  for (const Case& c : cases) {
    DspRig r;
    r.choose(0x11);
    r.preset("DSPData", "0000");
    r.rig.forget();
    auto& l = r.link();
    const uint8_t reply[] = {c.r0, c.r1, 0xAB, 0xCD, 0x00};
    for (int i = 0; i < 5; ++i) l.buf[7 + i] = reply[i];
    l.setBusyFlag(1);
    r.rig.mw->router->Trans_end();
    EXPECT_EQ(r.text("DSPData"), c.shown) << std::hex << int(c.r0) << " " << int(c.r1);
    EXPECT_EQ(l.busy(), 0);
    EXPECT_EQ(r.rig.take(), Frames{});
  }
}
