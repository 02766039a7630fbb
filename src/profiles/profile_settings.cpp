#include "profiles/profile_settings.h"

#include <unordered_map>

namespace velnor::profiles {
namespace {

std::vector<std::string> numbered(const std::string& prefix, int count, const std::string& suffix = {}) {
  std::vector<std::string> out;
  for (int k = 1; k <= count; ++k) out.push_back(prefix + (k < 10 ? "0" : "") + std::to_string(k) + suffix);
  return out;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> masks() {
  std::vector<std::string> out;
  for (int m = 1; m <= 4; ++m) {
    const std::string n = "MASK" + std::to_string(m);
    // The fourth edge of the third mask has its own spelling.
    out.insert(out.end(), {n + "OnOffE", n + "Conn", n + "_HS", n + "_HE", n + "_VS", m == 3 ? "MASK_3VE" : n + "_VE"});
  }
  return out;
}

std::vector<std::string> motionThresholds() {
  std::vector<std::string> out = {"mot_t_it", "mot_t_itf"};
  for (int k = 0; k <= 9; ++k) out.push_back("mot_t_l" + std::to_string(k));
  return out;
}

}  // namespace

const std::vector<SettingsPage>& settingsPages() {
  // Left out on purpose: actions that look like settings ("Default"/"Preset" and "Initial" reset
  // the camera, "Position Load" moves the lens, "Freeze" and the colour bar are test states,
  // "EEPROM No Save" would keep every later write from being stored), the live lens position,
  // the register words the ALC page shows for the factory, and the IR colour thresholds on "Col",
  // which are EEPROM words of the unit's own adjustment.
  static const std::vector<SettingsPage> pages = {
      {"EASY", {"CName", "TitlePos", "AGCBar", "SENSBar", "PEAK", "PeakOnBar", "HGainBar", "VGainBar", "Mark", "PushSW"}},
      {"EASY2", joined({"BlueBack", "DayNight", "DayNightLv", "P_ON_POS"}, masks())},
      {"ALC", {"ALC", "ALCAutoLv", "ALCFixLv", "AES", "AESAutoLv", "AESFixLv"}},
      {"BLC", joined({"BLC", "BLCLv"}, numbered("BLCCheck", 48))},
      {"Col", {"Color", "WBAutoLv", "WBOPLv", "WBInLv", "WBOutLv", "ATWMode", "RYGain", "BYGain"}},
      {"Len",
       {"ZoomStep", "ZoSpd", "DZoomNew", "ODren", "AFocus", "FocusStep", "FoSpd", "AFAT", "AFSleep", "AFTRC", "Track",
        "TrackAutoMode", "DZoomOnOff"}},
      {"Mot", joined({"MoDetect", "MoLv", "MoTime", "MoOSD", "MoCon", "mot_it"}, numbered("MoCheck", 48))},
      {"Pos", {"OSDM"}},
      {"Oth", {"HRev", "VRev", "Nega", "FreezeMode", "Gamma", "Language", "Chroma", "ChromaAutoLv", "RunMark", "rec_chk_dpt", "rev_chk"}},
      // The camera's line rate and stop bits are left out: they take effect at its next power-on,
      // read back as the ones it runs at, and a site's cameras may run at different rates.
      {"MDP", motionThresholds()},
  };
  return pages;
}

const std::vector<std::string>& calibrationPages() {
  static const std::vector<std::string> pages = {"Fac", "Kiz", "Tool", "Wadj", "AFT", "DSP", "EEP", "RAM"};
  return pages;
}

bool paddedText(const std::string& control) { return control == "CName"; }

const SettingsPage* pageOfSetting(const std::string& control) {
  static const std::unordered_map<std::string, const SettingsPage*> byControl = [] {
    std::unordered_map<std::string, const SettingsPage*> m;
    for (const SettingsPage& p : settingsPages()) {
      for (const std::string& c : p.controls) m.emplace(c, &p);
    }
    return m;
  }();
  auto it = byControl.find(control);
  return it == byControl.end() ? nullptr : it->second;
}

}  // namespace velnor::profiles
