// A camera profile as text: a header of comments saying where it came from, then one setting
// per line, `PAGE/CONTROL = VALUE`, in the order the settings table gives, so two profiles diff
// line by line. VALUE is the control's value as scripts read it (an item index, a position, 1
// or 0 for a check box, an edit's text); a text with blanks, quotes or nothing in it is written
// in double quotes with \" \\ and \n escapes. Lines beginning with # and blank lines are
// comments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tk {
class Form;
}

namespace velnor::profiles {

struct ProfileEntry {
  std::string page, control, value;
  int line = 0;  // in the file it was read from (0: made by the tool)
};

struct Profile {
  std::vector<std::string> header;  // comment lines, without their "# "
  std::vector<ProfileEntry> entries;
};

std::string formatProfile(const Profile& p);
// The camera version a profile's header names ("" when none).
std::string profileVersion(const Profile& p);
std::string quoteValue(const std::string& v);

// Reads a profile and checks it against the main window's controls: every page and control is
// one the settings table names, together, once, with a value the control can take. The first
// fault is returned as "line N: ..." and nothing of the profile is used.
struct ParsedProfile {
  std::optional<Profile> profile;
  std::string error;
};
ParsedProfile parseProfile(const std::string& text, const tk::Form& form);

}  // namespace velnor::profiles
