#include "shell/module.h"

namespace velnor {

void installModules(ModuleContext& ctx) {
  (void)ctx;
}

}  // namespace velnor
