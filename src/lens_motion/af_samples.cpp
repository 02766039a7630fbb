// The AFT page's sample table and the sample file.
#include "lens_motion/af_tracking.h"
#include "maintenance/file_messages.h"
#include "toolkit/atomic_file.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/paths.h"
#include "toolkit/value_text.h"

namespace velnor {

AfSampleTable::AfSampleTable(int& rowIndex, int& count) : rowIndex_(rowIndex), count_(count), rows_(kRows) {
  for (auto& r : rows_) r.fill(' ');
}

void AfSampleTable::put(int first, int width, const std::string& text) {
  // The index is the session's; keep a stray value from ever reaching past the table.
  if (rowIndex_ < 0 || rowIndex_ >= kRows) rowIndex_ = 0;
  auto& r = rows_[static_cast<size_t>(rowIndex_)];
  // A value too wide for its columns (a focus of -1001 or 12345) is marked, never cut to another
  // number: the rows keep their columns for whatever reads the file by them.
  const bool tooWide = text.size() > static_cast<size_t>(width);
  for (int i = 0; i < width; ++i) {
    r[static_cast<size_t>(first + i)] = tooWide ? kTooWide : text::digitFilter(text, static_cast<size_t>(i));
  }
  if (first + width < kRowChars) r[static_cast<size_t>(first + width)] = ' ';
}

void AfSampleTable::advance() {
  ++count_;
  ++rowIndex_;
  if (rowIndex_ >= kRows) rowIndex_ = 0;
}

void AfSampleTable::reset() { rowIndex_ = count_ = 0; }

std::string AfSampleTable::row(int index) const {
  const auto& r = rows_.at(static_cast<size_t>(index));
  return std::string(r.begin(), r.end());
}

// The ring holds one row more than a file takes, so the row being filled (which may hold half
// a sample cut off by an error reply) is never among the rows written, and the rows come out in
// the order they were taken even after the ring has gone round.
std::string AfSampleTable::fileText() {
  if (count_ > kMaxWritten) count_ = kMaxWritten;
  const int n = count_ < 0 ? 0 : count_;
  std::string out;
  out.reserve(static_cast<size_t>(n) * (kRowChars + 2));
  for (int k = 0; k < n; ++k) {
    int index = ((rowIndex_ - n + k) % kRows + kRows) % kRows;
    const auto& r = rows_[static_cast<size_t>(index)];
    out.append(r.begin(), r.end());
    out += "\r\n";
  }
  return out;
}

void AfTracking::AFT_FileClick() {
  if (table_.count() == 0) return;
  std::optional<std::string> path = dialogs_.saveFile(tk::FileDialogSpec{"", "", ""});
  if (!path) return;
  if (tk::fileExists(*path) && !confirmOverwrite(dialogs_, *path)) return;
  AFTFName->setCaption(*path);
  // Written whole or not at all: a full disk or a locked folder leaves a file already there
  // exactly as it was.
  if (auto reason = tk::writeFileAtomically(*path, table_.fileText())) {
    showFileWriteError(dialogs_, *reason);
  }
}

}  // namespace velnor
