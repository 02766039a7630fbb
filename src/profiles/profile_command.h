// The command line's profile operations: save, compare or apply a profile on each camera given,
// one after another, through the port chooser and the pages as a person would, with a line per
// camera at the end.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velnor {
class App;
}
namespace velnor::automation {
class Pump;
}

namespace velnor::profiles {

enum class ProfileOp { Save, Compare, Apply };

// Exit statuses: every camera saved, alike or applied and verified; some setting differs, or was
// not written or not verified, or the file could not be written; the profile cannot be read or
// is refused; a camera could not be reached or stopped answering. A site's status is the highest
// of its cameras'.
inline constexpr int kProfileDone = 0, kProfileDiffers = 1, kProfileRefused = 2, kProfileNoCamera = 3;

struct ProfileRun {
  ProfileOp op = ProfileOp::Save;
  std::string path;
  std::vector<int> ports;  // ComN of each camera, in order (Com1 when none is given)
  std::string toolVersion;
  std::string date;  // for the header of a saved profile
};

int runProfile(App& app, automation::Pump& pump, const ProfileRun& run, std::ostream& out, std::ostream& err);

}  // namespace velnor::profiles
