/*
 * Formats and checks command files. dumpFile lays lines out with writeLine in a string sized up
 * front. LineReader streams lines from a FILE and keeps at most kKeptChars of each. checkFile
 * passes each line to frameOf and tracks where an upload would end. badLineText and shownLine turn
 * a failed Check into message text.
 */
#include "maintenance/command_file.h"

#include <cerrno>

#include "toolkit/value_text.h"

namespace velnor::cmdfile {

// Writes exactly 12 bytes and no terminator. For example, c0 0x90, address 0x0012 and word 0x1234
// give "9000121234" followed by CR LF.
void writeLine(char* out, uint8_t c0, uint16_t address, uint16_t word) {
  text::hex2Into(c0, out);
  text::hex2Into(static_cast<uint8_t>(address >> 8), out + 2);
  text::hex2Into(static_cast<uint8_t>(address & 0xFF), out + 4);
  text::hex2Into(static_cast<uint8_t>(word >> 8), out + 6);
  text::hex2Into(static_cast<uint8_t>(word & 0xFF), out + 8);
  out[10] = '\r';
  out[11] = '\n';
}

std::string dumpFile(uint8_t lineClass, const int32_t* words, int lines) {
  // Holds one slot more than lines for the reset line; every byte is overwritten, so no zero byte
  // is left. A -1 entry is masked to 0xFFFF.
  std::string out(static_cast<size_t>(lines + 1) * kLineBytes, '\0');
  for (int a = 0; a < lines; ++a) {
    writeLine(&out[static_cast<size_t>(a) * kLineBytes], lineClass, static_cast<uint16_t>(a),
              static_cast<uint16_t>(words[a] & 0xFFFF));
  }
  writeLine(&out[static_cast<size_t>(lines) * kLineBytes], kResetClass, 0, 0);
  return out;
}

std::optional<Frame5> frameOf(const std::string& line) {
  if (line.size() < kFrameDigits) return std::nullopt;
  Frame5 f{};
  for (size_t k = 0; k < kFrameDigits; ++k) {
    int d = text::hexDigit(line[k]);
    if (d < 0) return std::nullopt;
    // An even digit sets the high nibble and an odd digit ORs in the low one, so "8F" gives 0x8F.
    // Digits after the tenth are ignored.
    f[k / 2] = static_cast<uint8_t>(k % 2 == 0 ? d << 4 : f[k / 2] | d);
  }
  return f;
}

// A CR is held back until the next byte: before LF it is dropped, otherwise it is kept in the
// line. A CR just before the end of the file is dropped as well. position_ counts every byte
// consumed, dropped ones included.
LineReader::Got LineReader::next(std::string& line) {
  line.clear();
  truncated_ = false;
  bool any = false;
  bool cr = false;  // a CR not yet known to end the line
  for (;;) {
    int c = getc_unlocked(in_);
    if (c == EOF) {
      if (std::ferror(in_)) {
        // Falls back to EIO when the stream fails without setting errno.
        error_ = errno ? errno : EIO;
        return Got::Error;
      }
      if (!any) return Got::End;
      break;
    }
    ++position_;
    any = true;
    if (c == '\n') break;
    if (cr) {
      if (line.size() < kKeptChars) {
        line.push_back('\r');
      } else {
        truncated_ = true;
      }
    }
    cr = c == '\r';
    if (cr) continue;
    if (line.size() < kKeptChars) {
      line.push_back(static_cast<char>(c));
    } else {
      truncated_ = true;
    }
  }
  ++lineNumber_;
  return Got::Line;
}

std::string shownLine(const std::string& line, bool truncated) {
  std::string out;
  // Control characters and DEL become blanks; bytes from 0x80 up are kept.
  for (char c : line) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
  if (truncated) out += "...";
  return out;
}

Check checkFile(std::FILE* in) {
  LineReader reader(in);
  std::string line;
  // Where an upload ends, whichever comes first: the first empty line, or the first reset line
  // (sent, then nothing more: the camera restarts).
  uint64_t emptyLine = 0;
  // Once either end is set, frameOf is skipped, so any later non-empty line is bad.
  uint64_t resetLine = 0;
  for (;;) {
    switch (reader.next(line)) {
      case LineReader::Got::End:
        return {};
      case LineReader::Got::Error:
        // lineNumber() + 1 is the line that was being read when the error came.
        return {Check::Result::ReadError, reader.error(), reader.lineNumber() + 1, 0, {}};
      case LineReader::Got::Line:
        break;
    }
    if (line.empty()) {
      if (!emptyLine && !resetLine) emptyLine = reader.lineNumber();
      continue;
    }
    std::optional<Frame5> frame;
    if (!emptyLine && !resetLine) frame = frameOf(line);
    if (!frame) {
      Check bad{Check::Result::BadLine, 0, reader.lineNumber(), emptyLine, shownLine(line, reader.truncated())};
      bad.resetLine = resetLine;
      return bad;
    }
    // Any frame of the reset class is one, whatever its other bytes: the upload ends after it.
    if ((*frame)[0] == kResetClass) resetLine = reader.lineNumber();
  }
}

std::string badLineText(const Check& check) {
  std::string text = "Line " + std::to_string(check.lineNumber);
  if (check.resetLine) {
    return text + " comes after the reset line " + std::to_string(check.resetLine) + ", where an upload ends";
  }
  if (check.emptyLine) {
    return text + " comes after the empty line " + std::to_string(check.emptyLine) + ", where an upload stops";
  }
  return text + " does not start with ten hexadecimal digits";
}

}  // namespace velnor::cmdfile
