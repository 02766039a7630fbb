/*
 * Checks parseScript, which turns script text into commands holding an op, a name, a text, a
 * number and a line, or into one error with a line and a message. One table pins where each
 * command's words land, one test pins the line counting, and another table pins the first error
 * reported for malformed input.
 */
#include "automation/script.h"

#include <gtest/gtest.h>

using velnor::automation::Op;
using velnor::automation::parseScript;

TEST(ScriptParser, CommandsAndTheirArguments) {
  struct Row {
    const char* line;
    Op op;
    std::string name, text;
    int64_t number;
  };
  const Row rows[] = {
      {"port 3", Op::Port, "", "", 3},
      {"go", Op::Go, "", "", 0},
      {"page \"EASY2\"", Op::Page, "EASY2", "", 0},
      {"page Wadj", Op::Page, "Wadj", "", 0},
      {"click SW3", Op::Click, "SW3", "", 0},
      {"select CommMode 1", Op::Select, "CommMode", "", 1},
      {"slide AGCBar -3", Op::Slide, "AGCBar", "", -3},
      {"up IDUpDown", Op::Up, "IDUpDown", "", 0},
      {"down IDUpDown", Op::Down, "IDUpDown", "", 0},
      {"type CommID \"a \\\"b\\\" \\\\ c\\nd\"", Op::Type, "CommID", "a \"b\" \\ c\nd", 0},
      {"type CommID 12", Op::Type, "CommID", "12", 0},
      {"clear CommID", Op::Clear, "CommID", "", 0},
      {"enter ZoomDir", Op::Enter, "ZoomDir", "", 0},
      {"answer save \"/tmp/a b.dat\"", Op::AnswerSave, "", "/tmp/a b.dat", 0},
      {"answer open x.dat", Op::AnswerOpen, "", "x.dat", 0},
      {"answer cancel", Op::AnswerCancel, "", "", 0},
      {"answer yes", Op::AnswerYes, "", "", 0},
      {"answer no", Op::AnswerNo, "", "", 0},
      {"answer ok", Op::AnswerOk, "", "", 0},
      {"wait idle", Op::WaitIdle, "", "", 10000},
      {"wait idle 15000", Op::WaitIdle, "", "", 15000},
      {"wait 250", Op::Wait, "", "", 250},
      {"expect AGCBar \"3\"", Op::Expect, "AGCBar", "3", 0},
      {"expect StatusBar1.0 \"\"", Op::Expect, "StatusBar1.0", "", 0},
      {"expect message \"done\"", Op::ExpectMessage, "", "done", 0},
      {"print PageControl1.tabs", Op::Print, "PageControl1.tabs", "", 0},
      {"close", Op::Close, "", "", 0},
      {"\t  expect   Form1\t\"VELNOR Com1\"  \r", Op::Expect, "Form1", "VELNOR Com1", 0},
  };
  // The last row shows that tabs, runs of blanks and a trailing carriage return only separate or
  // end words.
  for (const Row& r : rows) {
    auto parsed = parseScript(r.line);
    // The streamed message reads error only when the assertion fails, that is, when it holds a
    // value.
    ASSERT_FALSE(parsed.error) << r.line << ": " << parsed.error->message;
    ASSERT_EQ(parsed.commands.size(), 1u) << r.line;
    const auto& c = parsed.commands[0];
    EXPECT_EQ(c.op, r.op) << r.line;
    EXPECT_EQ(c.name, r.name) << r.line;
    EXPECT_EQ(c.text, r.text) << r.line;
    EXPECT_EQ(c.number, r.number) << r.line;
  }
}

TEST(ScriptParser, LineNumbersSkipBlankAndCommentLines) {
  auto parsed = parseScript("\xEF\xBB\xBF# header\r\n\r\ngo\n   \n  # indented comment\nwait 5\n");
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.commands.size(), 2u);
  EXPECT_EQ(parsed.commands[0].line, 3);
  EXPECT_EQ(parsed.commands[1].line, 6);
}

TEST(ScriptParser, ErrorsNameTheFirstBadLine) {
  struct Row {
    const char* script;
    int line;
    const char* message;
  };
  const Row rows[] = {
      {"go\nfrobnicate\nbogus", 2, "unknown command \"frobnicate\""},
      {"\"go\"", 1, "unknown command \"go\""},
      {"go now", 1, "go: too many arguments"},
      {"port 5", 1, "port: bad number \"5\""},
      {"port", 1, "port: missing argument"},
      {"select CommMode", 1, "select: missing argument"},
      {"select CommMode one", 1, "select: bad number \"one\""},
      {"wait idle soon", 1, "wait idle: bad number \"soon\""},
      {"wait -1", 1, "wait: bad number \"-1\""},
      {"wait 99999999999999999999", 1, "wait: bad number \"99999999999999999999\""},
      {"wait", 1, "wait: missing argument"},
      {"answer maybe", 1, "answer needs save, open, cancel, yes, no or ok"},
      {"answer save", 1, "answer save: missing argument"},
      {"click IDset.caption", 1, "click: \"IDset.caption\" is not a control name"},
      {"click \"\"", 1, "click: empty name"},
      {"expect CommID \"abc", 1, "text not closed by \""},
      {"expect CommID \"a\\qb\"", 1, "unknown escape \\q"},
      {"expect CommID \"a\"b", 1, "a blank must follow a closing \""},
      {"expect CommID a\"b\"", 1, "\" inside an argument"},
      {"expect CommID", 1, "expect: missing argument"},
  };
  for (const Row& r : rows) {
    auto parsed = parseScript(r.script);
    ASSERT_TRUE(parsed.error) << r.script;
    EXPECT_EQ(parsed.error->line, r.line) << r.script;
    EXPECT_EQ(parsed.error->message, r.message) << r.script;
  }
}
