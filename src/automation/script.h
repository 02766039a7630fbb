// Automation scripts as text: one command per line, parsed whole before anything runs, so a
// script with a typo on its last line does not half-run on a production line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velnor::automation {

enum class Op {
  Port,
  Go,
  Page,
  Click,
  Select,
  Slide,
  Up,
  Down,
  Type,
  Clear,
  Enter,
  AnswerSave,
  AnswerOpen,
  AnswerCancel,
  AnswerYes,
  AnswerNo,
  AnswerOk,
  WaitIdle,
  Wait,
  Expect,
  ExpectMessage,
  Print,
  Close,
};

struct ScriptCommand {
  int line = 0;
  Op op = Op::Go;
  std::string name;    // control (NAME or NAME.PROPERTY), or the tab caption of `page`
  std::string text;    // typed text, expected value or message, dialog path
  int64_t number = 0;  // port, item index, position, milliseconds
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::optional<ScriptError> error;  // the first line that cannot be parsed
};

ParsedScript parseScript(const std::string& text);

// Splits one line into arguments: blanks separate them, double quotes enclose a text with
// \" \\ and \n as escapes. Returns false with a reason on an unterminated or malformed text.
struct Token {
  std::string text;
  bool quoted = false;
};
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error);

// A text as a script would write it (quoted, escaped), for messages.
std::string quoted(const std::string& s);

}  // namespace velnor::automation
