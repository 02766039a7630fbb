/*
 * Keeps a twenty-code title and answers class 0x80 sub-commands from it. installTitleSim shares
 * one TitleSim between the caller and the handler, so changes made through setText or the public
 * fields appear in later replies.
 */
#include "camsim/sim_title.h"

namespace camsim {
namespace {

constexpr uint16_t kBlankCode = 0x00FD;

uint16_t simpleCode(char c) {
  // Digits map to 0..9 and 'A'..'Z' to 0x0A..0x23; any other character, lower case included,
  // becomes the blank code.
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint16_t>(0x000A + (c - 'A'));
  return kBlankCode;
}

void putCode(Frame& reply, uint8_t n, uint16_t code) {
  reply[2] = n;
  reply[3] = static_cast<uint8_t>(code >> 8);
  reply[4] = static_cast<uint8_t>(code & 0xFF);
}

}  // namespace

TitleSim::TitleSim() { setText("FRONT GATE"); }

void TitleSim::setText(const std::string& text) {
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = i < text.size() ? simpleCode(text[i]) : kBlankCode;
}

bool TitleSim::answer(const Frame& cmd, Frame& reply) {
  const uint8_t n = cmd[2];
  switch (cmd[1]) {
    case 0x00:
    case 0x80:
      // The range check comes before codes[n - 1u], so n = 0 cannot index below the array; bit 5
      // of R0 marks the error and nothing is stored.
      if (n < 1 || n > kLength) {
        reply[0] |= 0x20;
        return true;
      }
      if (cmd[1] == 0x80) codes[n - 1u] = static_cast<uint16_t>(cmd[3] << 8 | cmd[4]);
      putCode(reply, n, codes[n - 1u]);
      return true;
    case 0x81:
    case 0x82:
      (cmd[1] == 0x81 ? display : position) = n;
      [[fallthrough]];
    case 0x01:
      reply[2] = display;
      reply[3] = position;
      return true;
    default:
      return false;
  }
}

std::shared_ptr<TitleSim> installTitleSim(Camera& cam) {
  auto sim = std::make_shared<TitleSim>();
  cam.setClassHandler(0x80, [sim](const Frame& cmd, Frame& reply) { return sim->answer(cmd, reply); });
  return sim;
}

}  // namespace camsim
