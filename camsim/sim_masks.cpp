/*
 * Answers class 0x88 privacy-mask commands from the kRows table. answer() finds the row for C1,
 * checks that C2 names one of the four masks when the row needs one, runs the row's write if it
 * has one and then fills the reply in the row's layout. Each mask exists as a live and a stored
 * copy, and the H and V offsets have stored twins as well. restart() copies every stored value
 * back to live, so only changes written to the stored side survive a restart.
 */
#include "camsim/sim_masks.h"

namespace camsim {
namespace {

enum class Layout { Summary, H, V, Centre, HOffset, VOffset };

using Write = void (*)(MaskSim&, const Frame& cmd);

struct Row {
  uint8_t c1;
  Layout layout;
  bool needsMask;  // C2 names a mask
  Write write;     // nullptr for a read
};

MaskSim::Mask& in(std::array<MaskSim::Mask, 4>& a, const Frame& cmd) { return a[cmd[2]]; }
// Even mask sub-commands such as 0x80 and 0x84 write the stored copy too, while odd ones such as
// 0x81 and 0x85 change only the live copy.
bool stores(const Frame& cmd) { return (cmd[1] & 1) == 0; }  // even mask sub-commands

template <class F>
void toMask(MaskSim& s, const Frame& cmd, F set) {
  set(in(s.live, cmd));
  if (stores(cmd)) set(in(s.stored, cmd));
}

const Row kRows[] = {
    {0x00, Layout::Summary, false, nullptr},
    {0x01, Layout::H, true, nullptr},
    {0x02, Layout::V, true, nullptr},
    {0x03, Layout::Centre, false, nullptr},
    {0x20, Layout::HOffset, false, nullptr},
    {0x21, Layout::VOffset, false, nullptr},
    {0x80, Layout::Summary, true, [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.on = c[3] != 0; }); }},
    {0x81, Layout::Summary, true, [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.on = c[3] != 0; }); }},
    {0x82, Layout::Summary, true,
     [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.connect = c[3] != 0; }); }},
    {0x83, Layout::Summary, true,
     [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.connect = c[3] != 0; }); }},
    {0x84, Layout::H, true,
     [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.hStart = c[3], m.hEnd = c[4]; }); }},
    {0x85, Layout::H, true,
     [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.hStart = c[3], m.hEnd = c[4]; }); }},
    {0x86, Layout::V, true,
     [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.vStart = c[3], m.vEnd = c[4]; }); }},
    {0x87, Layout::V, true,
     [](MaskSim& s, const Frame& c) { toMask(s, c, [&](auto& m) { m.vStart = c[3], m.vEnd = c[4]; }); }},
    {0xA0, Layout::HOffset, false,
     [](MaskSim& s, const Frame& c) {
       s.hOffset = static_cast<int16_t>(c[2] << 8 | c[3]);
       // C4 = 1 keeps the new offset across restart(); any other C4 changes only the live offset.
       if (c[4] == 1) s.storedHOffset = s.hOffset;
     }},
    {0xA1, Layout::VOffset, false,
     [](MaskSim& s, const Frame& c) {
       s.vOffset = static_cast<int16_t>(c[2] << 8 | c[3]);
       if (c[4] == 1) s.storedVOffset = s.vOffset;
     }},
};

void put16(Frame& reply, int16_t v) {
  reply[2] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  reply[3] = static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

MaskSim::MaskSim() {
  // Four small boxes in the corners, all off.
  const Mask corners[4] = {{0, 0, 0x10, 0x30, 0x10, 0x28},
                           {0, 0, 0x70, 0x90, 0x10, 0x28},
                           {0, 0, 0x10, 0x30, 0x50, 0x68},
                           {0, 0, 0x70, 0x90, 0x50, 0x68}};
  // Live and stored start equal, so a restart() before any write changes nothing.
  for (size_t m = 0; m < 4; ++m) live[m] = stored[m] = corners[m];
}

void MaskSim::restart() {
  live = stored;
  hOffset = storedHOffset;
  vOffset = storedVOffset;
}

bool MaskSim::answer(const Frame& cmd, Frame& reply) {
  for (const Row& row : kRows) {
    if (row.c1 != cmd[1]) continue;
    // A mask number of 4 or more sets 0x20 in R0 and returns before the write, so no state
    // changes.
    if (row.needsMask && cmd[2] >= live.size()) {
      reply[0] |= 0x20;
      return true;
    }
    if (row.write) row.write(*this, cmd);
    // Rows without a mask number read mask 0 here, but only the H and V layouts use m, and every
    // row with those layouts names a mask.
    const Mask& m = live[row.needsMask ? cmd[2] : 0];
    switch (row.layout) {
      case Layout::Summary:
        for (size_t i = 0; i < live.size(); ++i) {
          // Bit i of R3 gets mask i's on flag and bit i of R4 its connect flag, ORed in; for
          // example, with only masks 0 and 2 on, R3 gets bits 0x05 set.
          reply[3] = static_cast<uint8_t>(reply[3] | (live[i].on << i));
          reply[4] = static_cast<uint8_t>(reply[4] | (live[i].connect << i));
        }
        break;
      case Layout::H:
        // R2 echoes the mask number so the reply says which mask the pair belongs to.
        reply[2] = cmd[2];
        reply[3] = m.hStart;
        reply[4] = m.hEnd;
        break;
      case Layout::V:
        reply[2] = cmd[2];
        reply[3] = m.vStart;
        reply[4] = m.vEnd;
        break;
      case Layout::Centre:
        reply[2] = centreH;
        reply[3] = centreV;
        break;
      case Layout::HOffset:
        put16(reply, hOffset);
        break;
      case Layout::VOffset:
        put16(reply, vOffset);
        break;
    }
    return true;
  }
  // A sub-command with no row in kRows returns false.
  return false;
}

std::shared_ptr<MaskSim> installMaskSim(Camera& cam) {
  auto sim = std::make_shared<MaskSim>();
  cam.setClassHandler(0x88, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  return sim;
}

}  // namespace camsim
