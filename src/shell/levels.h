// User levels: which pages and groups each level shows.
#pragma once

#include <optional>
#include <string>

namespace tk {
class Form;
class TabControl;
}  // namespace tk

namespace velnor {

enum class Level { All = 0, User = 1, Factory = 2, Tool = 3, Debug = 4 };

// "all", "user", "factory", "tool", "debug".
std::optional<Level> levelFromName(const std::string& name);

// Applies the level's page and group rules, then hides what every level hides.
void applyLevel(Level level, tk::Form& form1, tk::TabControl& pages);

// Declares the groups the level rules name, with their captions, so that each exists (empty)
// before the topic that fills it.
void declareLevelGroups(tk::Form& form1);

}  // namespace velnor
