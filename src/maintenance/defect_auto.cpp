#include "maintenance/defect_auto.h"

namespace velnor {

DefectAuto::DefectAuto(ModuleContext& ctx) : link_(ctx.link) {}

void DefectAuto::KizuEEPRead() {
  link_.send(0x9D, static_cast<uint8_t>(tableAddress >> 8), static_cast<uint8_t>(tableAddress & 0xFF), 0, 0, 2);
}

void DefectAuto::TKizuEEPSet() {}

}  // namespace velnor
