// Command and reply frames: seven bytes, the last one making the sum 0 modulo 256.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velnor {

using Frame = std::array<uint8_t, 7>;

// The byte that makes the first six bytes and itself add up to 0 modulo 256.
uint8_t frameChecksum(const uint8_t* bytes, size_t n = 6);
bool frameSumIsZero(const uint8_t* frame7);
// "C0C1 C2C3 C4C5 C6", as the status bar shows a frame.
std::string frameHex(const uint8_t* frame7);

// The RAM read: its answers echo only the class.
inline constexpr uint8_t kRamRead = 0x98;

// A reply with R0 & 0x60 set is the camera's error answer.
inline bool isErrorReply(uint8_t r0) { return (r0 & 0x60) != 0; }

}  // namespace velnor
