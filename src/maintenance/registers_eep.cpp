/*
 * Builds the three EEPROM groups and the second DSP register group of the page "EEP" and drives
 * them over the link. The Memory table gives each EEPROM its control names, its read and write
 * classes and its highest address. One set of handlers serves all three memories through a pointer
 * to the memory's row. Every command goes out through send, which first sets the page's sub-mode.
 * Every answer goes through Trans_end_EEP, whose reply table picks the decoder by the answer's
 * class, and an EEPROM 1 answer may go on to the camera status read.
 */
#include "maintenance/registers_eep.h"

#include "maintenance/register_names.h"
#include "maintenance/register_word.h"
#include "maintenance/camera_status.h"
#include "toolkit/typed_entry.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

// 0x95 is sent instead of 0x94 when "EEPROM Write" is ticked in the second DSP group.
constexpr uint8_t kDspRead = 0x94, kDspReadStored = 0x95, kDspWrite = 0x96, kDspWriteAndStore = 0x97;
// Replaces EEPROM 1's write class 0x92 when "RAM Write" is ticked.
constexpr uint8_t kEeprom1RamWrite = 0x93;

uint8_t hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
uint8_t lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }

// A labelled, 56-wide, four-digit hex edit, used for every address and data field of the EEPROM
// groups and for DSPData2.
tk::Edit& wordEdit(tk::Control& g, const char* name, const char* label, const char* text = "") {
  auto& e = g.add<tk::Edit>(name, text, 4);
  e.layout.label = label;
  e.layout.width = 56;
  hexEntry(e);
  return e;
}

}  // namespace

// Each Memory row holds a group's names, its read and write classes and its highest address: 0x3FF
// for both EEPROMs and 0xFF for the DSP EEPROM.
EepRegisters::EepRegisters(ModuleContext& ctx, CameraStatus& status)
    : link_(ctx.link),
      session_(ctx.session),
      status_(status),
      mem_{{{"EEPGroup1", "EEPROM 1", "EEPAdr", "EEPData", "EEPAdrSB", "EEPDataSB", "ADRESS", 0x90, 0x92, 0x3FF},
            {"EEPGroup2", "EEPROM 2", "EEPAdr2", "EEPData2", "EEPAdrSB2", "EEPDataSB2", "Address", 0x9B, 0x9C, 0x3FF},
            {"EEPGroup3", "DSP EEPROM", "EEPAdr3", "EEPData3", "EEPAdrSB3", "EEPDataSB3", "Address", 0x9D, 0x9E,
             0xFF}}} {
  for (Memory& m : mem_) declareMemory(ctx, m);
  RAMWrite = &tk::groupOn(*ctx.pages.EEPSheet, "EEPGroup1", "EEPROM 1").add<tk::CheckBox>("RAMWrite", "RAM Write");
  declareDspGroup(ctx);
  buildReplies();
  ctx.router.setPageRead("EEPRead", [this] { EEPRead(); });
  ctx.router.setReplyHandler("Trans_end_EEP", [this] { Trans_end_EEP(); });
}

void EepRegisters::declareMemory(ModuleContext& ctx, Memory& m) {
  auto& g = tk::groupOn(*ctx.pages.EEPSheet, m.group, m.caption);
  m.adrEdit = &wordEdit(g, m.adr, m.adrLabel);
  auto& adrSB = tk::beside(g.add<tk::SpinButton>(m.adrSB));
  m.dataEdit = &tk::beside(wordEdit(g, m.data, "DATA"));
  auto& dataSB = tk::beside(g.add<tk::SpinButton>(m.dataSB));
  // The handlers keep a pointer to this element of mem_, so they stay bound to the same memory for
  // as long as this object lives in place.
  Memory* p = &m;
  m.adrEdit->onChange = [this, p] { adrChange(*p); };
  m.dataEdit->onChange = [this, p] { dataChange(*p); };
  adrSB.onUpClick = [this, p] { adrStep(*p, true); };
  adrSB.onDownClick = [this, p] { adrStep(*p, false); };
  dataSB.onUpClick = [this, p] { dataStep(*p, true); };
  dataSB.onDownClick = [this, p] { dataStep(*p, false); };
}

void EepRegisters::declareDspGroup(ModuleContext& ctx) {
  auto& g = tk::groupOn(*ctx.pages.EEPSheet, "EEPGroupDSP", "");
  DSPAdr2 = &g.add<tk::ComboBox>("DSPAdr2", eepPageRegisterNames());
  DSPAdr2->layout.fixedPitch = true;
  DSPAdr2->layout.width = 260;
  DSPData2 = &wordEdit(g, "DSPData2", "Data");
  DSPDataSB2 = &tk::beside(g.add<tk::SpinButton>("DSPDataSB2"));
  DSPWrite2 = &tk::beside(g.add<tk::CheckBox>("DSPWrite2", "EEPROM Write"));
  DSPMask2 = &g.add<tk::Edit>("DSPMask2", "FFFF");
  DSPMask2->layout.label = "Mask";
  DSPMask2->layout.width = 56;
  DSPAdr2->onChange = [this] { DSPAdr2Change(); };
  DSPData2->onChange = [this] { DSPData2Change(); };
  DSPDataSB2->onUpClick = [this] { DSPDataSB2UpClick(); };
  DSPDataSB2->onDownClick = [this] { DSPDataSB2DownClick(); };
}

// Callers have found the link free and the command complete: the answer belongs to this page.
void EepRegisters::send(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n) {
  // The sub-mode is set on every send rather than once, because an upload from this page sets it
  // to 2.
  session_.eepSubMode = kSubMode;
  link_.send(c0, c1, c2, c3, c4, n);
}

void EepRegisters::EEPRead() {
  if (!link_.Trans_chk()) return;
  Memory& m = mem_[0];
  // A half-typed address reads word 0x0000.
  uint16_t adr = completedHexWord(*m.adrEdit).value_or(0);
  send(m.readClass, hi(adr), lo(adr), 0, 0, 2);
}

// Any four hex digits are read, even beyond the memory: the camera's answer shows what it has.
void EepRegisters::adrChange(Memory& m) {
  if (!link_.Trans_chk()) return;
  auto adr = completedHexWord(*m.adrEdit);
  if (!adr) return;
  send(m.readClass, hi(*adr), lo(*adr), 0, 0, 2);
}

// A write needs an address inside the memory; a partly typed address counts as what it says so
// far, as the step buttons count it.
void EepRegisters::dataChange(Memory& m) {
  if (!link_.Trans_chk()) return;
  long adr = text::hexValue(m.adrEdit->text());
  auto word = completedHexWord(*m.dataEdit);
  // Example: for the DSP EEPROM (top 0xFF), the address "0100" is 0x100, above the top, so no
  // write goes out.
  if (adr < 0 || adr > m.top || !word) return;
  // Only EEPROM 1 has a "RAM Write" box; the other two memories always use their own write class.
  uint8_t c0 = &m == &mem_[0] && RAMWrite->checked() ? kEeprom1RamWrite : m.writeClass;
  auto a = static_cast<uint16_t>(adr);
  send(c0, hi(a), lo(a), hi(*word), lo(*word), 4);
}

// The edit's change reads the new address; the step itself asks nothing of the link.
void EepRegisters::adrStep(Memory& m, bool up) {
  // Example with top 0x3FF: up from 03FF gives 0x400, which wraps to 0000, and down from 0000
  // gives -1, which wraps to 03FF. A typed address above the top steps down without wrapping, so
  // 0500 becomes 04FF.
  long v = text::hexValue(m.adrEdit->text()) + (up ? 1 : -1);
  if (up && v > m.top) v = 0;
  if (v < 0) v = m.top;
  m.adrEdit->setText(text::hex4(static_cast<uint16_t>(v)));
}

void EepRegisters::dataStep(Memory& m, bool up) {
  long adr = text::hexValue(m.adrEdit->text());
  // The data steps only while the address is inside the memory. The 16-bit value wraps, so FFFF
  // stepped up becomes 0000.
  if (adr < 0 || adr > m.top) return;
  long v = text::hexValue(m.dataEdit->text()) + (up ? 1 : -1);
  m.dataEdit->setText(text::hex4(static_cast<uint16_t>(v & 0xFFFF)));
}

void EepRegisters::DSPAdr2Change() {
  if (!link_.Trans_chk()) return;
  auto reg = regs::selectedRegister(*DSPAdr2);
  if (!reg) return;
  send(DSPWrite2->checked() ? kDspReadStored : kDspRead, *reg, 0, 0, 0, 1);
}

void EepRegisters::DSPData2Change() {
  if (!link_.Trans_chk()) return;
  auto reg = regs::selectedRegister(*DSPAdr2);
  auto word = completedHexWord(*DSPData2);
  if (!reg || !word) return;
  send(DSPWrite2->checked() ? kDspWriteAndStore : kDspWrite, *reg, hi(*word), lo(*word), 0, 3);
}

// As on the page "DSP": a step that leaves the text as it was writes the register again.
void EepRegisters::maskedStep(bool up) {
  auto t = regs::maskedStepText(*DSPAdr2, *DSPData2, *DSPMask2, up);
  if (!t) return;
  if (*t == DSPData2->text()) {
    DSPData2Change();
  } else {
    DSPData2->setText(*t);
  }
}

void EepRegisters::showWord(Memory& m) {
  // Both edits take the answer's address and word, so the shown address is the one the camera
  // answered for.
  m.adrEdit->setText(text::hex4(static_cast<uint16_t>(link_.R(1) << 8 | link_.R(2))));
  m.dataEdit->setText(text::hex4(static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4))));
}

void EepRegisters::DSPSet2() { regs::showRegisterReply(link_, *DSPAdr2, *DSPData2); }

// The first EEPROM 1 answer after the page was entered goes on to the camera status.
void EepRegisters::afterEeprom1Reply() {
  // Only a pending value of 1 starts the status read, and it is cleared first so that the read
  // runs once.
  if (session_.statusReadPending != 1) return;
  session_.statusReadPending = 0;
  status_.StatusRead();
}

void EepRegisters::buildReplies() {
  // Classes 0x90 to 0x93, which include EEPROM 1's read and write and the RAM write, decode
  // through EEPSet and may then start the status read. The DSP classes 0x94 to 0x97 decode through
  // DSPSet2, EEPROM 2 through EEPSet2 and the DSP EEPROM through EEPSet3.
  for (int c0 = 0x90; c0 <= 0x93; ++c0) replies_.push_back({c0, -1, [this] { EEPSet(); }, [this] { afterEeprom1Reply(); }});
  for (int c0 = kDspRead; c0 <= kDspWriteAndStore; ++c0) replies_.push_back({c0, -1, [this] { DSPSet2(); }, {}});
  for (int c0 : {0x9B, 0x9C}) replies_.push_back({c0, -1, [this] { EEPSet2(); }, {}});
  for (int c0 : {0x9D, 0x9E}) replies_.push_back({c0, -1, [this] { EEPSet3(); }, {}});
}

void EepRegisters::Trans_end_EEP() { runReplyTable(link_, replies_); }

}  // namespace velnor
