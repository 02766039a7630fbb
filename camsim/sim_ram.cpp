/*
 * Simulates the camera's RAM by filling it with a fixed pattern and registering a class 0x98
 * handler. Each command first advances the RAM by one tick, then answers with the bytes at the
 * requested address.
 */
#include "camsim/sim_ram.h"

namespace camsim {
namespace {

uint8_t readByte(const Memories& mem, int address) {
  // A read past the end reads 0xFF as well: at 0xEFFF the second byte, from 0xF000, is 0xFF.
  if (address < kRamFirst || address > kRamLast) return 0xFF;
  return mem.ram[static_cast<size_t>(address - kRamFirst)];
}

// One tick of the camera's own work between two reads.
void tick(Memories& mem) {
  auto& ram = mem.ram;
  // The frame counter is big-endian in ram[0..1] and wraps from 0xFFFF to 0.
  uint16_t frames = static_cast<uint16_t>((ram[0] << 8 | ram[1]) + 1);
  ram[0] = static_cast<uint8_t>(frames >> 8);
  ram[1] = static_cast<uint8_t>(frames & 0xFF);
  // Byte 0x10+i gains i+1 per tick, so 0xD010 rises by 1 and 0xD01F by 16, each modulo 256.
  for (size_t i = 0; i < 16; ++i) ram[0x10 + i] = static_cast<uint8_t>(ram[0x10 + i] + i + 1);
}

}  // namespace

void installRamSim(Camera& cam) {
  for (size_t i = 0; i < cam.mem.ram.size(); ++i) cam.mem.ram[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF);
  Memories* mem = &cam.mem;
  cam.setClassHandler(0x98, [mem](const Frame& cmd, Frame& reply) {
    tick(*mem);
    int address = cmd[1] << 8 | cmd[2];
    reply[1] = cmd[1];
    reply[2] = cmd[2];
    reply[3] = readByte(*mem, address);
    reply[4] = readByte(*mem, address + 1);
    return true;
  });
}

}  // namespace camsim
