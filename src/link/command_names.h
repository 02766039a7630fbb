// Names of the commands on the line, for the line monitor: the command class, whether a setting
// is read or written, the sub-command or address byte, and the page read it is where one fits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velnor {

struct CommandClass {
  uint8_t c0;
  const char* name;
  bool setting;  // C1 bit 7 tells a write from a read; otherwise C1 is a register or address byte
  bool word = false;  // a memory's word: C1..C2 is its address
};

// Every command class the tool sends, in class order.
const std::vector<CommandClass>& commandClasses();
const CommandClass* findCommandClass(uint8_t c0);

// "Exposure read 10 ALCRead", "EEPROM 1 read word 01A3", "Camera reset"; "" for a class the
// tool never sends.
std::string commandName(uint8_t c0, uint8_t c1, uint8_t c2);

}  // namespace velnor
