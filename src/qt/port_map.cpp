/*
 * Maps the chooser's Com ports to device paths. keyOf turns a path into a kind index and a number,
 * rejecting anything but the three prefixes followed by one to nine digits. orderSerialDevices
 * sorts by that key and removes repeated paths, comDevice tries an override, then the ordered
 * list, then a ttyS fallback, and listSerialDevices scans /dev with the same parser.
 */
#include "qt/port_map.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>

namespace velnor::qt {
namespace {

// Kinds of candidate, in the order they are numbered.
const char* const kKinds[] = {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS"};

struct Key {
  int kind;
  unsigned long number;
};

std::optional<Key> keyOf(const std::string& path) {
  for (int k = 0; k < 3; ++k) {
    std::string prefix = kKinds[k];
    // A path no longer than the prefix is skipped, so a bare "/dev/ttyS" never yields an empty
    // number.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string digits = path.substr(prefix.size());
    // Nine digits keep stoul within range, and a bad suffix rejects the path instead of trying the
    // next prefix.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    return Key{k, std::stoul(digits)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> orderSerialDevices(const std::vector<std::string>& devices) {
  std::vector<std::pair<Key, std::string>> keyed;
  for (const auto& d : devices) {
    if (auto k = keyOf(d)) keyed.emplace_back(*k, d);
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // The path breaks ties, so "/dev/ttyUSB02" and "/dev/ttyUSB2" (both number 2) keep a fixed
    // order and identical paths sit side by side for unique.
    return std::tie(a.first.kind, a.first.number, a.second) < std::tie(b.first.kind, b.first.number, b.second);
  });
  keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
              keyed.end());
  std::vector<std::string> out;
  for (auto& [k, d] : keyed) out.push_back(d);
  return out;
}

std::string comDevice(int n, const std::vector<std::string>& devices, const std::map<int, std::string>& overrides) {
  if (auto it = overrides.find(n); it != overrides.end()) return it->second;
  auto ordered = orderSerialDevices(devices);
  if (n >= 1 && static_cast<size_t>(n) <= ordered.size()) return ordered[static_cast<size_t>(n - 1)];
  // With one candidate, Com3 falls back to /dev/ttyS2.
  return "/dev/ttyS" + std::to_string(n - 1);
}

std::vector<std::string> listSerialDevices() {
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::directory_iterator it("/dev", ec), end;
  // A failed open or step ends the scan and returns what was found so far, unsorted.
  for (; !ec && it != end; it.increment(ec)) {
    std::string p = it->path().string();
    if (keyOf(p)) out.push_back(p);
  }
  return out;
}

}  // namespace velnor::qt
