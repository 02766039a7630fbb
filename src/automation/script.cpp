/*
 * Turns script text into a list of commands, or into the first error with its line number.
 * parseScript splits the text into lines and skips blank and comment lines. Each remaining line
 * goes to tokenize, which splits on blanks and unescapes quoted text. It then goes to parseLine,
 * which matches one or two leading words against a static syntax table and checks the arguments by
 * kind. quoted produces text that tokenize reads back unchanged.
 */
#include "automation/script.h"

#include <charconv>

namespace velnor::automation {
namespace {

// What follows a command word: a control name, a text, a number, an optional number.
enum class Arg { Name, Text, Int, OptInt };

// minNumber and maxNumber bound every number argument, both ends included; defaultNumber is what
// an omitted optional number takes.
struct Syntax {
  const char* words;  // one word, or two for the commands with a fixed second word
  Op op;
  std::vector<Arg> args;
  int64_t minNumber = INT64_MIN, maxNumber = INT64_MAX;
  int64_t defaultNumber = 0;
};

// Order matters, because parseLine takes the first match and a one-word entry checks only the
// first token. If "wait" came before "wait idle", then "wait idle 500" would match "wait" and fail
// with too many arguments.
const std::vector<Syntax>& syntaxTable() {
  static const std::vector<Syntax> t = {
      {"port", Op::Port, {Arg::Int}, 1, 4},
      {"go", Op::Go, {}},
      {"page", Op::Page, {Arg::Name}},
      {"click", Op::Click, {Arg::Name}},
      {"select", Op::Select, {Arg::Name, Arg::Int}},
      {"slide", Op::Slide, {Arg::Name, Arg::Int}},
      {"up", Op::Up, {Arg::Name}},
      {"down", Op::Down, {Arg::Name}},
      {"type", Op::Type, {Arg::Name, Arg::Text}},
      {"clear", Op::Clear, {Arg::Name}},
      {"enter", Op::Enter, {Arg::Name}},
      {"answer save", Op::AnswerSave, {Arg::Text}},
      {"answer open", Op::AnswerOpen, {Arg::Text}},
      {"answer cancel", Op::AnswerCancel, {}},
      {"answer yes", Op::AnswerYes, {}},
      {"answer no", Op::AnswerNo, {}},
      {"answer ok", Op::AnswerOk, {}},
      {"wait idle", Op::WaitIdle, {Arg::OptInt}, 0, INT32_MAX, 10000},
      {"wait", Op::Wait, {Arg::Int}, 0, INT32_MAX},
      {"expect message", Op::ExpectMessage, {Arg::Text}},
      {"expect", Op::Expect, {Arg::Name, Arg::Text}},
      {"print", Op::Print, {Arg::Name}},
      {"close", Op::Close, {}},
  };
  return t;
}

// Commands that act on a control take a plain name; reading commands may add .PROPERTY.
bool readsProperty(Op op) { return op == Op::Expect || op == Op::Print; }

// The whole string must be a decimal integer that fits in int64: "12x", "+5" and " 5" fail, while
// "-5" passes.
bool parseNumber(const std::string& s, int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Expects at least one token. A quoted first word never names a command, so "go" in quotes is an
// unknown command; a two-word command's second word must also be unquoted.
std::optional<std::string> parseLine(const std::vector<Token>& tok, ScriptCommand& cmd) {
  const Syntax* syntax = nullptr;
  size_t used = 0;
  for (const Syntax& s : syntaxTable()) {
    std::string w = s.words;
    auto sp = w.find(' ');
    if (sp == std::string::npos) {
      if (tok[0].text == w) {
        syntax = &s;
        used = 1;
      }
    } else if (tok.size() > 1 && !tok[1].quoted && tok[0].text == w.substr(0, sp) && tok[1].text == w.substr(sp + 1)) {
      syntax = &s;
      used = 2;
    }
    if (syntax) break;
  }
  if (!syntax || tok[0].quoted) {
    if (tok[0].text == "answer") return "answer needs save, open, cancel, yes, no or ok";
    return "unknown command " + quoted(tok[0].text);
  }
  cmd.op = syntax->op;
  // Set before the arguments are read so that an omitted optional number keeps the default: "wait
  // idle" gives 10000.
  cmd.number = syntax->defaultNumber;
  size_t given = tok.size() - used;
  size_t required = 0;
  for (Arg a : syntax->args) required += a == Arg::OptInt ? 0 : 1;
  if (given < required) return std::string(syntax->words) + ": missing argument";
  if (given > syntax->args.size()) return std::string(syntax->words) + ": too many arguments";
  // Arguments are matched by position; this works because an OptInt only ever appears last in the
  // table.
  for (size_t i = 0; i < given; ++i) {
    const std::string& v = tok[used + i].text;
    switch (syntax->args[i]) {
      case Arg::Name:
        if (v.empty()) return std::string(syntax->words) + ": empty name";
        // Only expect, print and page may contain a dot: the first two read NAME.PROPERTY, and
        // page takes a tab caption.
        if (!readsProperty(cmd.op) && cmd.op != Op::Page && v.find('.') != std::string::npos) {
          return std::string(syntax->words) + ": " + quoted(v) + " is not a control name";
        }
        cmd.name = v;
        break;
      case Arg::Text:
        cmd.text = v;
        break;
      case Arg::Int:
      case Arg::OptInt:
        // A number out of range counts as a bad number: "port 5" fails because port allows 1..4.
        if (!parseNumber(v, cmd.number) || cmd.number < syntax->minNumber || cmd.number > syntax->maxNumber) {
          return std::string(syntax->words) + ": bad number " + quoted(v);
        }
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0, n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          t.text += c;
          continue;
        }
        if (i >= n) break;
        char e = line[i++];
        if (e == '"' || e == '\\') {
          t.text += e;
        } else if (e == 'n') {
          t.text += '\n';
        } else {
          error = std::string("unknown escape \\") + e;
          return false;
        }
      }
      if (!closed) {
        error = "text not closed by \"";
        return false;
      }
      if (i < n && !blank(line[i])) {
        error = "a blank must follow a closing \"";
        return false;
      }
    } else {
      while (i < n && !blank(line[i])) {
        if (line[i] == '"') {
          error = "\" inside an argument";
          return false;
        }
        t.text += line[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return true;
}

ParsedScript parseScript(const std::string& text) {
  ParsedScript result;
  size_t pos = 0;
  int lineNo = 0;
  // A byte-order mark from an editor is not part of the first command.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) pos = 3;
  // Using <= also handles a last line with no newline. Text ending in a newline yields one more
  // empty line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Every line is counted, blank and comment lines included, so reported numbers match the file.
    ++lineNo;
    // Drops the carriage return of a Windows line ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<Token> tok;
    std::string error;
    ScriptCommand cmd;
    cmd.line = lineNo;
    if (!tokenize(line, tok, error)) {
      result.error = ScriptError{lineNo, error};
      return result;
    }
    if (auto e = parseLine(tok, cmd)) {
      result.error = ScriptError{lineNo, *e};
      return result;
    }
    result.commands.push_back(std::move(cmd));
  }
  return result;
}

// Escapes exactly what tokenize unescapes, so reading the result back as one token gives s again.
std::string quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (c == '\n') {
      q += "\\n";
    } else {
      q += c;
    }
  }
  return q + "\"";
}

}  // namespace velnor::automation
