// Small questions about file paths that the file dialogs' users ask: the name a message box
// shows, the folder a file is written in, and whether something is already at a path.
#pragma once

#include <string>

namespace tk {

// The path without its folder: "/data/cam/eeprom1.dat" gives "eeprom1.dat".
std::string fileName(const std::string& path);
// The folder a path names a file in: "." for a bare name, "/" for a file at the root.
std::string folderOf(const std::string& path);
// Something (a file, a folder, a device) is at the path, so writing there replaces it.
bool fileExists(const std::string& path);

}  // namespace tk
