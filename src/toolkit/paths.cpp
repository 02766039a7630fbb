/*
 * Path helpers that split on '/' only; datedFileName and localTimeText read the local clock on
 * each call.
 */
#include "toolkit/paths.h"

#include <sys/stat.h>

#include <cctype>
#include <ctime>

namespace tk {

std::string fileName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A file at the root keeps its slash, so "/x" gives "/" rather than an empty folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string datedFileName(const std::string& what, const std::string& ext) {
  std::string stem;
  for (char c : what) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    if (kept) {
      stem += c;
    } else if (!stem.empty() && stem.back() != '_') {
      stem += '_';
    }
  }
  // Separates the stem from the date; an empty stem, as when every character is dropped, leaves
  // the date alone.
  if (!stem.empty() && stem.back() != '_') stem += '_';
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return stem + date + (ext.empty() ? "" : "." + ext);
}

}  // namespace tk

namespace tk {

std::string localTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace tk
