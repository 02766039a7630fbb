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
// A file name a save dialog offers: what is saved and today's date, "EEPROM 1" and "dat" giving
// "EEPROM_1_2026-12-13.dat" (only letters, digits, '-' and '_' from `what`).
std::string datedFileName(const std::string& what, const std::string& ext);
// The local date and time to the minute, "2026-12-13 22:46", for what a file says of itself.
std::string localTimeText();

}  // namespace tk
