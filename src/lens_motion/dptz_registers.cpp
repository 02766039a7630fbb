// The DSP registers behind the digital window on "EEP": eleven edits, one register each, and
// the read chain that refreshes them after "Read" or a confirmed magnification write.
#include "toolkit/typed_entry.h"
#include "lens_motion/dptz.h"
#include "toolkit/value_text.h"

namespace velnor {

void Dptz::DZDSPRead(uint8_t reg) { link_.send(0x94, static_cast<uint8_t>(reg & 0x7F), 0, 0, 0, 1); }

const Dptz::Register* Dptz::registerOf(uint8_t reg) const {
  for (const Register& r : registers) {
    if (r.reg == reg) return &r;
  }
  return nullptr;
}

void Dptz::DZDSPSet() {
  uint8_t reg = link_.R(1);
  if (const Register* r = registerOf(reg)) r->edit->setText(text::hex4(static_cast<uint16_t>(link_.R(2) << 8 | link_.R(3))));
  // While a typed magnification is being confirmed, the edit keeps what was typed.
  if (reg == 0x67 && !session_.zoomWrite) dze->setText("00" + text::hex2(link_.R(3)));
}

// A register edit writes its register once its four hex digits are complete. A text that is
// not four hex digits is not sent: it would write 0xFFFF into the register.
void Dptz::registerChange(const Register& r) {
  if (!link_.Trans_chk()) return;
  auto word = completedHexWord(*r.edit);
  if (!word) return;
  uint16_t v = *word;
  session_.eepSubMode = 9;
  link_.send(0x96, r.reg, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF), 0, 3);
}

void Dptz::buildRegisterChain() {
  // A window write's answer: "Stop" shows R2; a window that did not stop is read back, and the
  // zoom-write flag keeps the typed magnification until register 0x06 is decoded.
  chain_.push_back({0x83, -1, [this] { DZStop->setChecked(link_.R(2) != 0); },
                    [this] {
                      if (link_.R(2) != 0) return;
                      session_.zoomWrite = 1;
                      DZDSPRead(0x67);
                    }});
  for (size_t i = 0; i < registers.size(); ++i) {
    uint8_t reg = registers[i].reg;
    std::function<void()> decode = [this] { DZDSPSet(); };
    if (reg == 0x06) {
      decode = [this] {
        DZDSPSet();
        session_.zoomWrite = 0;
      };
    }
    std::function<void()> next;
    if (i + 1 < registers.size()) next = [this, r = registers[i + 1].reg] { DZDSPRead(r); };
    chain_.push_back({0x94, reg, decode, next});
  }
  chain_.push_back({0x94, -1, [this] { DZDSPSet(); }, {}});
}

void Dptz::Trans_end_Tool9() { runReplyTable(link_, chain_, MatchBy::Reply); }

}  // namespace velnor
