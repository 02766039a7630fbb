// The "RAM" page: a live hex dump of a block of the camera's working memory (0xD000..0xEFFF).
// Typing the start address or the size, or ticking "Repeat", reads the block two bytes per
// command and shows it 16 bytes per line beside a column of line addresses; with "Repeat" the
// block is read again as soon as it is shown, so the dump follows the memory.
#pragma once

#include <array>
#include <cstdint>

#include "link/module.h"

namespace tk {
class Edit;
class CheckBox;
class Memo;
class Label;
}  // namespace tk

namespace velnor {

class RamMonitor : public Module {
 public:
  explicit RamMonitor(ModuleContext& ctx);

  static constexpr uint16_t kFirst = 0xD000, kLast = 0xEFFF;

  void RAMRAdrChange();
  void RamCountChange();
  void RamRepeatClick();
  // Fills the address column for a block at `address` of `count` bytes.
  void disp_ramadr(uint16_t address, int count);
  void Trans_end_RAM();
  void RAMMemoSet();

  tk::Edit *RAMRAdr, *RamCount, *osd16;
  tk::CheckBox* RamRepeat;
  tk::Memo *Memo1, *RdAdr;
  tk::Label* Label42;

 private:
  void startBlock();
  void request(uint16_t address);
  uint16_t startAddress() const;
  int count() const;
  void showBlock();

  Link& link_;
  // Two bytes per reply for a block of at most 0xFF bytes, and room for one reply more.
  std::array<uint8_t, 258> buffer_{};
  int fill_ = 0;
};

}  // namespace velnor
