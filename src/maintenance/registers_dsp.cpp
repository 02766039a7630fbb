/*
 * Builds the "DSP" page's register group and drives it over the link. Choosing a register sends a
 * read (0x94), and a typed data word sends a write (0x96, or 0x97 with "EEPROM Write" ticked). The
 * spin buttons only change the data text, so the edit's change does the writing. Each send first
 * asks Trans_chk and drops the action when that fails. Answers come back through Trans_end_DSP,
 * which shows a register reply in the data edit and then frees the link.
 */
#include "maintenance/registers_dsp.h"

#include "maintenance/register_names.h"
#include "maintenance/register_word.h"
#include "toolkit/typed_entry.h"

namespace velnor {
namespace {

constexpr uint8_t kRead = 0x94, kWrite = 0x96, kWriteAndStore = 0x97;

}  // namespace

DspRegisters::DspRegisters(ModuleContext& ctx) : link_(ctx.link) {
  auto& g = tk::groupOn(*ctx.pages.DSPSheet, "DSPGroup", "");
  DSPAdr = &g.add<tk::ComboBox>("DSPAdr", dspPageRegisterNames());
  DSPAdr->layout.fixedPitch = true;
  DSPAdr->layout.width = 260;
  DSPData = &g.add<tk::Edit>("DSPData", "", 4);
  DSPData->layout.label = "Data";
  DSPData->layout.width = 56;
  hexEntry(*DSPData);
  DSPDataSB = &g.add<tk::SpinButton>("DSPDataSB");
  DSPDataSB->layout.newRow = false;
  DSPWrite = &g.add<tk::CheckBox>("DSPWrite", "EEPROM Write");
  DSPWrite->layout.newRow = false;
  DSPMask = &g.add<tk::Edit>("DSPMask", "FFFF");
  DSPMask->layout.label = "Mask";
  DSPMask->layout.width = 56;

  DSPAdr->onChange = [this] { DSPAdrChange(); };
  DSPData->onChange = [this] { DSPDataChange(); };
  DSPDataSB->onUpClick = [this] { DSPDataSBUpClick(); };
  DSPDataSB->onDownClick = [this] { DSPDataSBDownClick(); };

  ctx.router.setPageRead("DSPRead", [this] { DSPRead(); });
  ctx.router.setReplyHandler("Trans_end_DSP", [this] { Trans_end_DSP(); });
}

void DspRegisters::DSPRead() {
  if (!link_.Trans_chk()) return;
  // The page read never goes out empty: with no item chosen, the first register is chosen and
  // read.
  if (DSPAdr->itemIndex() < 0) DSPAdr->setItemIndex(0);
  if (auto reg = regs::selectedRegister(*DSPAdr)) link_.send(kRead, *reg, 0, 0, 0, 1);
}

void DspRegisters::DSPAdrChange() {
  if (!link_.Trans_chk()) return;
  if (auto reg = regs::selectedRegister(*DSPAdr)) link_.send(kRead, *reg, 0, 0, 0, 1);
}

void DspRegisters::DSPDataChange() {
  if (!link_.Trans_chk()) return;
  auto reg = regs::selectedRegister(*DSPAdr);
  auto word = completedHexWord(*DSPData);
  // A write needs both a chosen register and a completed word, so a half-typed word sends nothing.
  if (!reg || !word) return;
  link_.send(DSPWrite->checked() ? kWriteAndStore : kWrite, *reg, static_cast<uint8_t>(*word >> 8),
             static_cast<uint8_t>(*word & 0xFF), 0, 3);
}

// The new text goes through the edit's change, which writes the register; a step that leaves
// the text as it was (mask 0) writes it again all the same.
void DspRegisters::step(bool up) {
  auto t = regs::maskedStepText(*DSPAdr, *DSPData, *DSPMask, up);
  if (!t) return;
  if (*t == DSPData->text()) {
    DSPDataChange();
  } else {
    DSPData->setText(*t);
  }
}

void DspRegisters::DSPDataSBUpClick() { step(true); }
void DspRegisters::DSPDataSBDownClick() { step(false); }

void DspRegisters::DSPSet() { regs::showRegisterReply(link_, *DSPAdr, *DSPData); }

void DspRegisters::Trans_end_DSP() {
  uint8_t r0 = link_.R(0);
  // Classes 0x94 to 0x97 all pass, including 0x95, but DSPSet shows the word only while the
  // selector still shows the answered register. The link is freed for every answer, error or not.
  if (!Link::isErrorReplyByte(r0) && r0 >= kRead && r0 <= kWriteAndStore) DSPSet();
  link_.clearBusy();
}

}  // namespace velnor
