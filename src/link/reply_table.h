// The reply-handler convention as a table: every page's reply handler is a list of rows
// (reply class and sub-command -> decoder, next read), run in the same order everywhere:
// error test, decoder, clear the busy flag, next read. Decoders therefore run while the link
// is busy and the control events they raise send nothing back.
#pragma once

#include <functional>
#include <vector>

#include "link/link.h"

namespace velnor {

struct ReplyRow {
  int key0;  // R0 (or C0); -1 matches any
  int key1;  // R1 (or C1); -1 matches any
  std::function<void()> decode;  // may be empty
  std::function<void()> next;    // the next read of a chain; empty ends it
};

// CommandClass: the class of the command sent (C0) with the reply's sub-command (R1).
enum class MatchBy { Reply, Command, CommandClass };

// Runs the rows against keys the caller chose (for handlers that tell some replies apart by another
// byte, such as the address byte of an EEPROM reply).
inline const ReplyRow* runReplyTableKeyed(Link& link, const std::vector<ReplyRow>& rows, int k0, int k1) {
  if (Link::isErrorReplyByte(link.R(0))) {
    link.clearBusy();
    return nullptr;
  }
  for (const ReplyRow& row : rows) {
    if ((row.key0 >= 0 && row.key0 != k0) || (row.key1 >= 0 && row.key1 != k1)) continue;
    if (row.decode) row.decode();
    link.clearBusy();
    if (row.next) row.next();
    return &row;
  }
  link.clearBusy();
  return nullptr;
}

// Returns the row that matched, or nullptr (error reply or no row: only the busy flag is cleared).
inline const ReplyRow* runReplyTable(Link& link, const std::vector<ReplyRow>& rows, MatchBy by = MatchBy::Reply) {
  int k0 = by == MatchBy::Reply ? link.R(0) : link.C(0);
  int k1 = by == MatchBy::Command ? link.C(1) : link.R(1);
  return runReplyTableKeyed(link, rows, k0, k1);
}

}  // namespace velnor
