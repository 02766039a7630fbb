#include "maintenance/ram_monitor.h"

#include <string>

#include "link/frame.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr int kPerLine = 16;

bool inRange(long a) { return a >= RamMonitor::kFirst && a <= RamMonitor::kLast; }

}  // namespace

RamMonitor::RamMonitor(ModuleContext& ctx) : link_(ctx.link) {
  auto& group = tk::groupOn(*ctx.pages.RAMSheet, "GroupBoxRAM", "RAM (ADRESS:D000-EFFF)");
  group.layout.span = 3;
  RAMRAdr = &group.add<tk::Edit>("RAMRAdr", "", 4);
  RAMRAdr->layout.label = "RAM ADDRESS";
  RamCount = &group.add<tk::Edit>("RamCount", "10", 2);
  RamCount->layout.label = "SIZE";
  RamCount->layout.newRow = false;
  RamRepeat = &group.add<tk::CheckBox>("RamRepeat", "Repeat");
  RamRepeat->layout.newRow = false;
  Label42 = &group.add<tk::Label>("Label42", "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F");
  Label42->layout.fixedPitch = true;
  Label42->layout.label = std::string(15, ' ');  // the address column's room: the heading sits over the dump
  RdAdr = &group.add<tk::Memo>("RdAdr");
  RdAdr->layout.fixedPitch = true;
  RdAdr->layout.width = 48;
  Memo1 = &group.add<tk::Memo>("Memo1");
  Memo1->layout.fixedPitch = true;
  Memo1->layout.newRow = false;
  Memo1->layout.width = 400;

  auto& osd = tk::groupOn(*ctx.pages.RAMSheet, "GroupBoxOSD", "OSD");
  osd16 = &osd.add<tk::Edit>("osd16", "osd16", 4);
  osd16->layout.label = "16Bit Commnd";

  RAMRAdr->onChange = [this] { RAMRAdrChange(); };
  RamCount->onChange = [this] { RamCountChange(); };
  RamRepeat->onClick = [this] { RamRepeatClick(); };

  ctx.router.setReplyHandler("Trans_end_RAM", [this] { Trans_end_RAM(); });
}

uint16_t RamMonitor::startAddress() const {
  // An entry that is not hex gives 0xFFF0, outside the range: nothing is read.
  return static_cast<uint16_t>(text::hexValue(RAMRAdr->text()) & 0xFFF0);
}

// Read afresh at every reply, so a size typed while a block runs applies to that block.
int RamMonitor::count() const { return static_cast<int>(text::hexValue(RamCount->text())); }

void RamMonitor::RAMRAdrChange() {
  if (!link_.Trans_chk() || RAMRAdr->text().size() != 4) return;
  startBlock();
}

void RamMonitor::RamCountChange() {
  if (!link_.Trans_chk() || RAMRAdr->text().size() != 4) return;
  startBlock();
}

void RamMonitor::RamRepeatClick() {
  if (!link_.Trans_chk() || RAMRAdr->text().size() != 4 || !RamRepeat->checked()) return;
  startBlock();
}

void RamMonitor::startBlock() {
  const uint16_t a = startAddress();
  disp_ramadr(a, count());
  if (!inRange(a)) return;
  const std::string normal = text::hex4(a);
  if (RAMRAdr->text() != normal) {
    // The field's own change handler starts this same block with the normalised address.
    RAMRAdr->setText(normal);
    return;
  }
  request(a);
}

void RamMonitor::request(uint16_t address) {
  fill_ = 0;
  link_.send(kRamRead, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0x01, 0, 3);
}

void RamMonitor::disp_ramadr(uint16_t address, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count / kPerLine; ++i) lines.push_back(text::hex4(static_cast<uint16_t>(address + kPerLine * (i - 1))));
  RdAdr->setLines(std::move(lines));
}

void RamMonitor::Trans_end_RAM() {
  link_.clearBusy();
  if (link_.R(0) == kRamRead) RAMMemoSet();
}

void RamMonitor::RAMMemoSet() {
  // A reply that belongs to no block (a late one after the block was shown) cannot run past
  // the buffer.
  if (fill_ + 2 <= static_cast<int>(buffer_.size())) {
    buffer_[static_cast<size_t>(fill_)] = link_.R(3);
    buffer_[static_cast<size_t>(fill_ + 1)] = link_.R(4);
    fill_ += 2;
  }
  if (count() - 2 >= fill_) {
    long next = (link_.C(1) << 8 | link_.C(2)) + 2;
    // A block running past the end of the RAM stops there and is not shown.
    if (inRange(next)) link_.send(kRamRead, static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next & 0xFF), 0x01, 0, 3);
    return;
  }
  showBlock();
  if (RamRepeat->checked()) {
    uint16_t a = startAddress();
    if (inRange(a)) request(a);
  }
}

// Whole lines of 16 entries, as many as cover the size. Entries past the bytes this block
// received stay blank: they would otherwise show an earlier block's bytes as if they were
// memory.
void RamMonitor::showBlock() {
  std::vector<std::string> lines;
  const int n = count();
  for (int i = 0; i < n;) {
    std::string line;
    for (int k = 0; k < kPerLine; ++k, ++i) {
      if (i < fill_ && i < static_cast<int>(buffer_.size())) {
        line += text::hex2(buffer_[static_cast<size_t>(i)]);
        line += ' ';
      } else {
        line += "   ";
      }
    }
    lines.push_back(std::move(line));
  }
  Memo1->setLines(std::move(lines));
}

}  // namespace velnor
