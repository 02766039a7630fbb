// The "AFT" page: a technician's view of the camera's auto-focus evaluation. One sample is four
// reads (the focus position and the three filter outputs BPF1, BPF2 and VBPF); each sample is
// shown with the filters' sum and appended to a table of 1001 rows that "FILE" writes to a text
// file. "+1", "-1" and "AF" move the focus so the values can be watched as the lens moves, and
// "Repeat" keeps sampling.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Edit;
class Button;
class CheckBox;
class Panel;
}  // namespace tk

namespace velnor {

// The samples of a series: 1001 rows of 40 characters, written round in a ring. The row index
// (where the next sample goes) and the sample count live in the session, so the connection
// start-up clears them with the rest of the link state.
class AfSampleTable {
 public:
  static constexpr int kRows = 1001;
  static constexpr int kRowChars = 40;
  static constexpr int kMaxWritten = 1000;  // lines a file holds at most
  static constexpr char kTooWide = '#';      // fills a field whose value does not fit it

  AfSampleTable(int& rowIndex, int& count);

  // Puts a field's text into columns [first, first + width) of the current row (characters
  // other than digits and '-' become blanks), with a blank in the column after it. A text longer
  // than the field fills it with kTooWide instead.
  void put(int first, int width, const std::string& text);
  // The sample is complete: the next one goes to the following row.
  void advance();
  void reset();

  int rowIndex() const { return rowIndex_; }
  int count() const { return count_; }
  std::string row(int index) const;

  // The file's bytes: the last samples taken (at most 1000), oldest first, each row followed by
  // CR LF. The count is lowered to 1000 when it was higher.
  std::string fileText();

 private:
  int& rowIndex_;
  int& count_;
  std::vector<std::array<char, kRowChars>> rows_;
};

class AfTracking : public Module {
 public:
  explicit AfTracking(ModuleContext& ctx);

  void AFTRead();   // 0x83 0x30 -> AFTSet
  void AFTRead1();  // 0x83 0x31 -> AFTSet1
  void AFTRead2();  // 0x83 0x32 -> AFTSet2
  void AFTRead3();  // 0x83 0x33 -> AFTSet3

  void AFTSet();
  void AFTSet1();
  void AFTSet2();
  void AFTSet3();

  void AFT_GetClick();
  void AFT_AFClick();
  void AFT_PFClick();
  void AFT_MFClick();
  void AFT_CRSClick();
  void AFT_FileClick();

  // The page's reply handler: rows keyed by the command answered, not by the reply.
  void Trans_end_AFT();

  AfSampleTable& table() { return table_; }

  tk::Edit *AFT_Focus, *AFT_BPF1, *AFT_BPF2, *AFT_VBPF, *AFT_SUM;
  tk::Button *AFT_Get, *AFT_File, *AFT_AF, *AFT_MF, *AFT_PF, *AFT_CRS;
  tk::CheckBox* AFT_Rep;
  tk::Panel* AFTFName;

 private:
  uint32_t filterValue() const;  // R2:R3:R4
  void showFilter(tk::Edit& edit, int column, uint32_t value);

  Link& link_;
  tk::Dialogs& dialogs_;
  AfSampleTable table_;
  uint32_t sum_ = 0;  // BPF1 + BPF2 + VBPF of the sample being taken
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
