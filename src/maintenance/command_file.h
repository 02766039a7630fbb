// Command files ("*.dat"): a text file with one command frame per line, C0..C4 as ten hex
// digits. A dump writes one line per word (class, address, word; 12 bytes with CR LF) and ends
// with the camera reset line 8F00000000; an upload sends the lines back in order.
//
// This file knows the format only: it builds the bytes of a dump file, reads lines from a
// stream without holding more than one (shortened) line, and checks a file before anything is
// sent. Opening files and telling the user are the dump and upload modules' business.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace velnor::cmdfile {

inline constexpr size_t kLineBytes = 12;
inline constexpr uint8_t kResetClass = 0x8F;
// A frame line needs the five bytes C0..C4; digits past these do not travel.
inline constexpr size_t kFrameDigits = 10;

// The bytes of a dump file: one line per address 0..lines-1 with the entry of `words` (an
// entry that never got its reply is -1 and written as FFFF), then the reset line.
std::string dumpFile(uint8_t lineClass, const int32_t* words, int lines);

// One 12-byte line: two digits of class, four of address, four of word, CR LF.
void writeLine(char* out12, uint8_t c0, uint16_t address, uint16_t word);

using Frame5 = std::array<uint8_t, 5>;

// C0..C4 from the line's ten leading hex digits (either case), or nothing when the line does
// not start with ten of them.
std::optional<Frame5> frameOf(const std::string& line);

// Reads a command file line by line. A line ends at LF; a CR just before it belongs to the
// ending, so CR LF and LF files read alike. The last line of a file without a final LF is a
// whole line. Only the first kKeptChars characters of a line are kept: a huge line costs no
// memory, and no line needs more to be checked or shown.
class LineReader {
 public:
  static constexpr size_t kKeptChars = 64;
  explicit LineReader(std::FILE* in) : in_(in) {}

  enum class Got { Line, End, Error };
  // The next line into `line`; End at the end of the file, Error when reading failed (the
  // reason is then in error()).
  Got next(std::string& line);
  // Bytes consumed so far and the number of the last line read (from 1).
  uint64_t position() const { return position_; }
  uint64_t lineNumber() const { return lineNumber_; }
  // The last line read was longer than what it kept.
  bool truncated() const { return truncated_; }
  int error() const { return error_; }

 private:
  std::FILE* in_;
  int error_ = 0;
  uint64_t position_ = 0;
  uint64_t lineNumber_ = 0;
  bool truncated_ = false;
};

// What checking a whole file before an upload found.
struct Check {
  enum class Result { Ok, BadLine, ReadError } result = Result::Ok;
  int error = 0;            // errno of a read error
  uint64_t lineNumber = 0;  // of the bad line
  uint64_t emptyLine = 0;   // the empty line the bad line comes after; 0: none
  std::string shown;        // the bad line as the message shows it (shortened when long)
  uint64_t resetLine = 0;   // the reset line the bad line comes after; 0: none
  // With neither an empty nor a reset line before it, the bad line is no frame line.
};

// Every line up to where an upload ends must start with ten hex digits: a line with fewer would
// send a partial or stale frame. An upload ends at the first empty line, and right after it has
// sent a reset line (class 8F), since the camera restarts. After either only empty lines may
// follow: the upload would leave any other line unsent (after an empty line, the reset line
// among them) while looking complete. A bad line past an end names that end, the first one.
Check checkFile(std::FILE* in);

// What is wrong with the bad line, for the message that refuses the file: "Line N does not start
// with ten hexadecimal digits", "Line N comes after the empty line M, where an upload stops" or
// "Line N comes after the reset line M, where an upload ends".
std::string badLineText(const Check& check);

// The bad line as a message shows it: control characters as blanks, shortened with "..."
std::string shownLine(const std::string& line, bool truncated);

}  // namespace velnor::cmdfile
