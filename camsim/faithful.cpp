#include "camsim/faithful.h"

namespace camsim {

void installFaithfulHandlers(Camera& cam) { (void)cam; }

}  // namespace camsim
