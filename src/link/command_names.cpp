/*
 * Names the commands the tool sends for the line monitor, from a fixed table keyed by the first
 * byte C0. commandName finds the class with findCommandClass, then adds either a word address from
 * C1 and C2, or read or write from C1's top bit followed by C1, and last any page read name the
 * router gives.
 */
#include "link/command_names.h"

#include "link/router.h"
#include "toolkit/value_text.h"

namespace velnor {

const std::vector<CommandClass>& commandClasses() {
  // Built once on first call. Entries that give no fourth value take word as false.
  static const std::vector<CommandClass> kClasses = {
      {0x80, "Title", true},
      {0x81, "Exposure", true},
      {0x82, "Colour", true},
      {0x83, "Lens", true},
      {0x84, "Position", true},
      {0x85, "Motion", true},
      {0x86, "System", true},
      {0x88, "Mask", true},
      {0x89, "Comm", true},
      {0x8A, "Mark", true},
      {0x8F, "Camera reset", false},
      {0x90, "EEPROM 1 read", false, true},
      {0x91, "EEPROM 1 read", false, true},
      {0x92, "EEPROM 1 write", false, true},
      {0x93, "EEPROM 1 write", false, true},
      {0x94, "DSP register read", false},
      {0x95, "DSP register read", false},
      {0x96, "DSP register write", false},
      {0x97, "DSP register and EEPROM write", false},
      {0x98, "RAM", false},
      {0x9A, "Defect", true},
      {0x9B, "EEPROM 2 read", false, true},
      {0x9C, "EEPROM 2 write", false, true},
      {0x9D, "DSP EEPROM read", false, true},
      {0x9E, "DSP EEPROM write", false, true},
      // The dump "DSP (send)": C1 is the register, C2 asks for the defaults or the current set.
      {0x9F, "DSP send-set read", false},
  };
  return kClasses;
}

const CommandClass* findCommandClass(uint8_t c0) {
  for (const CommandClass& c : commandClasses()) {
    // Returns a pointer into the static table, which stays valid; nullptr when no class has that
    // C0.
    if (c.c0 == c0) return &c;
  }
  return nullptr;
}

std::string commandName(uint8_t c0, uint8_t c1, uint8_t c2) {
  const CommandClass* cls = findCommandClass(c0);
  if (!cls) return {};
  // The reset carries no sub-command.
  if (c0 == 0x8F) return cls->name;
  std::string name = cls->name;
  if (cls->word) {
    // For C1 = 0x01 and C2 = 0xA3 this adds " word 01A3".
    name += " word " + text::hex4(static_cast<uint16_t>(c1 << 8 | c2));
  } else {
    // For a setting class, C1 = 0x90 gives " write 90" and C1 = 0x10 gives " read 10".
    if (cls->setting) name += (c1 & 0x80) ? " write" : " read";
    name += " " + text::hex2(c1);
  }
  if (const char* read = Router::pageReadName(c0, c1)) name += std::string(" ") + read;
  return name;
}

}  // namespace velnor
