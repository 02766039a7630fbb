// A command file as a user might offer it for upload (any bytes, any length): the line reader
// and the check before an upload must never crash or read past the file, a line must never be
// held longer than the reader keeps, and a file the check accepts must yield only frames whose
// bytes are the hex digits at the start of its lines, with nothing but empty lines after the
// first empty one. A dump file built from the same bytes
// must pass the check and read back as the words it was built from.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maintenance/command_file.h"
#include "toolkit/value_text.h"

using namespace velnor::cmdfile;

namespace {

std::FILE* openBytes(const uint8_t* data, size_t size) {
  if (size == 0) return std::tmpfile();
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// The lines the reader must give, split plainly: at each LF, one CR before the end of the line
// dropped, nothing after a final LF.
struct Expected {
  std::string text;
  uint64_t end;  // bytes consumed once the line is read
};

std::vector<Expected> splitLines(const uint8_t* data, size_t size) {
  std::vector<Expected> out;
  size_t start = 0;
  while (start < size) {
    size_t i = start;
    while (i < size && data[i] != '\n') ++i;
    std::string text(reinterpret_cast<const char*>(data + start), i - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    size_t next = i < size ? i + 1 : i;
    out.push_back({text, next});
    start = next;
  }
  return out;
}

void checkFrame(const std::string& line, const Frame5& f) {
  for (size_t k = 0; k < kFrameDigits; ++k) {
    int d = velnor::text::hexDigit(line[k]);
    if (d < 0) abort();
    int byte = f[k / 2];
    if ((k % 2 == 0 ? byte >> 4 : byte & 0x0F) != d) abort();
  }
}

void dumpRoundTrip(const uint8_t* data, size_t size) {
  if (size < 3) return;
  uint8_t lineClass = data[0];
  // A dump's word lines carry a write class, never the reset's, which ends an upload.
  if (lineClass == kResetClass) lineClass = 0x92;
  std::vector<int32_t> words;
  for (size_t i = 1; i + 1 < size && words.size() < 64; i += 2) {
    words.push_back(data[i] == 0xFF && data[i + 1] == 0xFF ? -1 : data[i] << 8 | data[i + 1]);
  }
  std::string file = dumpFile(lineClass, words.data(), static_cast<int>(words.size()));
  if (file.size() != (words.size() + 1) * kLineBytes) abort();
  std::FILE* f = openBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  if (!f) return;
  if (checkFile(f).result != Check::Result::Ok) abort();
  std::rewind(f);
  LineReader reader(f);
  std::string line;
  for (size_t a = 0; a <= words.size(); ++a) {
    if (reader.next(line) != LineReader::Got::Line) abort();
    auto frame = frameOf(line);
    if (!frame || line.size() != kFrameDigits) abort();
    bool reset = a == words.size();
    uint16_t word = reset ? 0 : static_cast<uint16_t>(words[a] & 0xFFFF);
    Frame5 want{reset ? kResetClass : lineClass, static_cast<uint8_t>(reset ? 0 : a >> 8),
                static_cast<uint8_t>(reset ? 0 : a & 0xFF), static_cast<uint8_t>(word >> 8),
                static_cast<uint8_t>(word & 0xFF)};
    if (*frame != want) abort();
  }
  if (reader.next(line) != LineReader::Got::End) abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = openBytes(data, size);
  if (!f) return 0;
  Check check = checkFile(f);
  if (check.result == Check::Result::ReadError) abort();

  // Read again as the upload does, against the plain split.
  std::rewind(f);
  std::vector<Expected> expected = splitLines(data, size);
  LineReader reader(f);
  std::string line;
  bool stopped = false;    // past the bad line: nothing more to hold the check to
  uint64_t emptyLine = 0;  // the first empty line, where an upload ends
  uint64_t resetLine = 0;  // the first reset line before it, after which the upload ends too
  for (size_t n = 0;; ++n) {
    LineReader::Got got = reader.next(line);
    if (got == LineReader::Got::Error) abort();
    if (reader.position() > size) abort();
    if (got == LineReader::Got::End) {
      if (n != expected.size() || reader.position() != size) abort();
      break;
    }
    if (n >= expected.size()) abort();
    const Expected& e = expected[n];
    bool longer = e.text.size() > LineReader::kKeptChars;
    if (reader.truncated() != longer) abort();
    if (line != e.text.substr(0, LineReader::kKeptChars)) abort();
    if (reader.position() != e.end || reader.lineNumber() != n + 1) abort();

    if (stopped) continue;
    if (line.empty()) {
      if (!emptyLine) emptyLine = n + 1;
      continue;
    }
    auto frame = frameOf(line);
    bool bad = emptyLine || resetLine || !frame;  // after the end only empty lines may come
    if (check.result == Check::Result::Ok || n + 1 < check.lineNumber) {
      // Every line before the bad one, and every line of an accepted file, is a frame line
      // before any empty line.
      if (bad) abort();
      checkFrame(line, *frame);
      if ((*frame)[0] == kResetClass) resetLine = n + 1;
    } else if (n + 1 == check.lineNumber) {
      // The bad line names the end it comes after: the first of the two.
      const bool resetFirst = resetLine && (!emptyLine || resetLine < emptyLine);
      if (!bad || check.emptyLine != (resetFirst ? 0 : emptyLine) || check.resetLine != (resetFirst ? resetLine : 0)) {
        abort();
      }
      if (check.shown != shownLine(line, reader.truncated())) abort();
      stopped = true;
    }
  }
  if (check.result == Check::Result::BadLine && (check.lineNumber < 1 || check.lineNumber > expected.size())) abort();
  std::fclose(f);

  dumpRoundTrip(data, size);
  return 0;
}
