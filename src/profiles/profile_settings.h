// Which controls a camera profile holds: the settings a person chooses, page by page in the
// order they are applied, never what a unit was calibrated with at the factory.
#pragma once

#include <string>
#include <vector>

namespace velnor::profiles {

struct SettingsPage {
  const char* caption;
  // In the order they are applied: a mode before its levels, an enable before its values.
  std::vector<std::string> controls;
};

// Each setting appears once, on the page that shows it in full: the home pages' shortcuts to
// settings of other pages are left out (some show fewer steps than the camera has).
const std::vector<SettingsPage>& settingsPages();

// Pages a profile never reads or writes: calibration, raw memory and register access, factory
// tools.
const std::vector<std::string>& calibrationPages();

// Texts the camera holds padded with blanks to the field's length (the title): a shorter value
// in a profile means the same padded.
bool paddedText(const std::string& control);

// The page a setting belongs to in a profile, or nullptr when the control is not a setting.
const SettingsPage* pageOfSetting(const std::string& control);

}  // namespace velnor::profiles
