#include "camsim/sim_aft.h"

#include "camsim/sim_lens.h"

namespace camsim {
namespace {

struct Filter {
  uint32_t floor, peak;  // output far from and at the sharp point
  int64_t width;         // the squared distance at which half the peak is left
};

// A wide band-pass, a narrow one and a vertical one: the narrower, the sharper its peak.
constexpr Filter kFilters[3] = {{20000, 180000, 2500}, {8000, 90000, 10000}, {5000, 600000, 900}};

}  // namespace

uint32_t afFilterValue(int filter, int distance) {
  const Filter& f = kFilters[filter < 0 ? 0 : filter > 2 ? 2 : filter];
  int64_t d2 = static_cast<int64_t>(distance) * distance;
  return f.floor + static_cast<uint32_t>(static_cast<int64_t>(f.peak) * f.width / (f.width + d2));
}

void installAftSim(Camera& cam, std::shared_ptr<LensSim> lens) {
  cam.setClassHandler(0x83, [lens](const Frame& cmd, Frame& reply) {
    if (cmd[1] < 0x30 || cmd[1] > 0x33) return lens->answer(cmd, reply);
    if (cmd[1] == 0x30) {
      reply[2] = static_cast<uint8_t>((lens->focus >> 8) & 0xFF);
      reply[3] = static_cast<uint8_t>(lens->focus & 0xFF);
      return true;
    }
    uint32_t v = afFilterValue(cmd[1] - 0x31, lens->focus - lens->bestFocus());
    reply[2] = static_cast<uint8_t>(v >> 16);
    reply[3] = static_cast<uint8_t>(v >> 8);
    reply[4] = static_cast<uint8_t>(v);
    return true;
  });
}

}  // namespace camsim
