// The item lists of the two DSP register selectors: "DSP" (229 registers) and "EEP" (256).
#pragma once

#include <string>
#include <vector>

namespace velnor {

const std::vector<std::string>& dspPageRegisterNames();
const std::vector<std::string>& eepPageRegisterNames();

}  // namespace velnor
