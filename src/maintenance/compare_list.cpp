// The file side of "Compare...": what a command file writes, and the list of differences.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "maintenance/command_file.h"
#include "maintenance/compare.h"
#include "maintenance/file_messages.h"
#include "toolkit/atomic_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/paths.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr const char* kListCaption = "Compare";

int memoryOf(uint8_t c0) {
  for (int m = 0; m < 3; ++m) {
    for (uint8_t wc : Compare::kMemories[m].writeClasses) {
      if (wc && wc == c0) return m;
    }
  }
  return -1;
}

std::string counted(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

std::optional<Compare::Plan> Compare::planOf(std::FILE* in, int& error) {
  Plan plan;
  // Where each word already is in the list: a file that writes one address twice leaves the
  // later value in the camera, so that is the one to compare.
  std::vector<int32_t> at(3 * 0x10000, -1);
  cmdfile::LineReader reader(in);
  std::string line;
  for (;;) {
    auto got = reader.next(line);
    if (got == cmdfile::LineReader::Got::Error) {
      error = reader.error();
      return std::nullopt;
    }
    if (got == cmdfile::LineReader::Got::End || line.empty()) break;  // an upload stops there too
    auto f = cmdfile::frameOf(line);
    if (!f) {
      error = EILSEQ;  // changed since it was checked
      return std::nullopt;
    }
    plan.endsWithReset = (*f)[0] == cmdfile::kResetClass;
    int m = memoryOf((*f)[0]);
    if (m < 0) {
      ++plan.skipped;
      continue;
    }
    auto address = static_cast<uint16_t>((*f)[1] << 8 | (*f)[2]);
    auto value = static_cast<uint16_t>((*f)[3] << 8 | (*f)[4]);
    int32_t& slot = at[static_cast<size_t>(m) * 0x10000 + address];
    if (slot >= 0) {
      plan.words[static_cast<size_t>(slot)].fileValue = value;
    } else {
      slot = static_cast<int32_t>(plan.words.size());
      plan.words.push_back({m, address, value});
    }
  }
  return plan;
}

std::optional<Compare::Plan> Compare::load(const std::string& path, bool quiet) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (!quiet) showFileReadError(dialogs_, std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  int err = 0;
  std::string why;
  cmdfile::Check check;
  if (::fstat(fileno(f), &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    why = "Not a regular file";  // a pipe or a device has no end to read up to
  } else {
    check = cmdfile::checkFile(f);
    if (check.result == cmdfile::Check::Result::ReadError) err = check.error;
  }
  std::optional<Plan> plan;
  if (!err && why.empty() && check.result == cmdfile::Check::Result::Ok) {
    if (std::fseek(f, 0, SEEK_SET) != 0) {
      err = errno;
    } else {
      plan = planOf(f, err);
    }
  }
  std::fclose(f);
  if (plan || quiet) return plan;
  if (check.result == cmdfile::Check::Result::BadLine) {
    dialogs_.message(kFileErrCaption, cmdfile::badLineText(check) + "; the file was not compared.\n" + check.shown,
                     tk::Buttons::Ok, tk::Icon::Error);
  } else {
    showFileReadError(dialogs_, why.empty() ? std::strerror(err) : why);
  }
  return std::nullopt;
}

std::string Compare::header() const {
  uint64_t differ = 0;
  for (const Word& w : plan_.words) differ += w.cameraValue != w.fileValue;
  std::string h = name_ + ": " + counted(plan_.words.size(), "word", "words") + " compared, " +
                  std::to_string(differ) + " differ";
  if (plan_.skipped) h += "; lines skipped (no word write): " + std::to_string(plan_.skipped);
  return h;
}

// One row per word the camera does not hold as the file writes it, under a row of titles; a
// compare that found none says so, rather than showing an empty list.
std::vector<std::string> Compare::rows() const {
  std::vector<std::string> out;
  for (const Word& w : plan_.words) {
    if (w.cameraValue == w.fileValue) continue;
    if (out.empty()) out.push_back("Memory      Address  File  Camera");
    std::string camera = w.cameraValue == kRefused ? "error" : text::hex4(static_cast<uint16_t>(w.cameraValue));
    out.push_back(padded(kMemories[w.memory].name, 12) + padded(text::hex4(w.address), 9) +
                  padded(text::hex4(w.fileValue), 6) + camera);
  }
  if (out.empty()) {
    out.push_back(plan_.words.empty() ? "No differences: the file writes no word to compare."
                                      : "No differences: the camera holds every word as the file writes it.");
  }
  return out;
}

void Compare::finish() {
  if (dialogs_.showList(kListCaption, header(), rows())) saveList();
}

void Compare::saveList() {
  tk::FileDialogSpec spec;
  spec.title = "Save the list";
  spec.filter = "Text(*.txt)|*.txt|All files|*.*";
  auto path = dialogs_.saveFile(spec);
  if (!path) return;
  if (tk::fileExists(*path) && !confirmOverwrite(dialogs_, *path)) return;
  std::string text = header() + "\n";
  for (const std::string& r : rows()) text += r + "\n";
  if (auto why = tk::writeFileAtomically(*path, text)) showFileWriteError(dialogs_, *why);
}

}  // namespace velnor
