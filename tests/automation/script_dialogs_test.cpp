/*
 * Tests ScriptDialogs, which answers message boxes and file dialogs from a queue of scripted
 * answers instead of a person. Each dialog shown takes the next queued answer in order. An answer
 * that fits decides the result. One that does not fit leaves the default result and sets misfit.
 * An empty queue gives the default. Boxes are printed to the given stream, and a dialog met with
 * no queued answer prints an unanswered line.
 */
#include "automation/script_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

using velnor::automation::ScriptDialogs;
using Q = ScriptDialogs::Queued;

namespace {

// What one dialog returned, as text: the answer of a box or the path of a file dialog.
enum class Dialog { Ok, YesNo, OkCancel, YesNoCancel, AbortRetryIgnore, Open, Save };

// Shows one dialog of the given kind and turns its result into text, so table rows compare plain
// strings.
std::string show(ScriptDialogs& d, Dialog kind) {
  tk::FileDialogSpec spec;
  spec.title = "Dump";
  auto path = [](const std::optional<std::string>& p) { return p ? "path " + *p : std::string("cancelled"); };
  auto box = [&](tk::Buttons b) {
    switch (d.message("VELNOR", "text", b, tk::Icon::Question, "")) {
      case tk::Answer::Ok: return std::string("ok");
      case tk::Answer::Cancel: return std::string("cancel");
      case tk::Answer::Yes: return std::string("yes");
      case tk::Answer::No: return std::string("no");
      case tk::Answer::Abort: return std::string("abort");
      case tk::Answer::Retry: return std::string("retry");
      case tk::Answer::Ignore: return std::string("ignore");
    }
    // Reached only for an Answer outside the listed cases.
    return std::string();
  };
  switch (kind) {
    case Dialog::Ok: return box(tk::Buttons::Ok);
    case Dialog::YesNo: return box(tk::Buttons::YesNo);
    case Dialog::OkCancel: return box(tk::Buttons::OkCancel);
    case Dialog::YesNoCancel: return box(tk::Buttons::YesNoCancel);
    case Dialog::AbortRetryIgnore: return box(tk::Buttons::AbortRetryIgnore);
    case Dialog::Open: return path(d.openFile(spec));
    case Dialog::Save: return path(d.saveFile(spec));
  }
  return {};
}

}  // namespace

TEST(ScriptDialogs, AnswersFitOrFailAndDefaultsWhenNoneIsQueued) {
  struct Row {
    std::optional<Q> answer;
    Dialog dialog;
    std::string result;
    bool misfit;
  };
  // Defaults, traced from the rows: an Ok or OkCancel box gives ok, YesNo and YesNoCancel give no,
  // AbortRetryIgnore gives abort, and file dialogs are cancelled. On AbortRetryIgnore a queued Ok
  // maps to ignore and Cancel to abort. Cancel fits a save dialog and cancels it.
  const Row rows[] = {
      // No queued answer: the safe default.
      {std::nullopt, Dialog::Ok, "ok", false},
      {std::nullopt, Dialog::YesNo, "no", false},
      {std::nullopt, Dialog::OkCancel, "ok", false},
      {std::nullopt, Dialog::YesNoCancel, "no", false},
      {std::nullopt, Dialog::AbortRetryIgnore, "abort", false},
      {std::nullopt, Dialog::Open, "cancelled", false},
      {std::nullopt, Dialog::Save, "cancelled", false},
      // Answers that fit.
      {Q{Q::Ok, {}}, Dialog::Ok, "ok", false},
      {Q{Q::Yes, {}}, Dialog::YesNo, "yes", false},
      {Q{Q::No, {}}, Dialog::YesNoCancel, "no", false},
      {Q{Q::Cancel, {}}, Dialog::OkCancel, "cancel", false},
      {Q{Q::Cancel, {}}, Dialog::YesNoCancel, "cancel", false},
      {Q{Q::Ok, {}}, Dialog::AbortRetryIgnore, "ignore", false},
      {Q{Q::Cancel, {}}, Dialog::AbortRetryIgnore, "abort", false},
      {Q{Q::Open, "/tmp/in.dat"}, Dialog::Open, "path /tmp/in.dat", false},
      {Q{Q::Save, "/tmp/out.dat"}, Dialog::Save, "path /tmp/out.dat", false},
      {Q{Q::Cancel, {}}, Dialog::Save, "cancelled", false},
      // Answers that do not fit: the default, and the script is told.
      {Q{Q::Yes, {}}, Dialog::Ok, "ok", true},
      {Q{Q::Ok, {}}, Dialog::YesNo, "no", true},
      {Q{Q::Cancel, {}}, Dialog::Ok, "ok", true},
      {Q{Q::Yes, {}}, Dialog::AbortRetryIgnore, "abort", true},
      {Q{Q::Save, "/tmp/x"}, Dialog::YesNo, "no", true},
      {Q{Q::Save, "/tmp/x"}, Dialog::Open, "cancelled", true},
      {Q{Q::Open, "/tmp/x"}, Dialog::Save, "cancelled", true},
      {Q{Q::Yes, {}}, Dialog::Save, "cancelled", true},
  };
  for (const Row& r : rows) {
    std::ostringstream out;
    ScriptDialogs d(out);
    if (r.answer) d.queue(*r.answer);
    // The row's index, taken from its address within the array.
    std::string label = std::to_string(&r - rows);
    EXPECT_EQ(show(d, r.dialog), r.result) << "row " << label;
    EXPECT_EQ(d.misfit.has_value(), r.misfit) << "row " << label;
    // The queued answer is used up even when it does not fit.
    EXPECT_EQ(d.queuedAnswers(), 0u) << "row " << label;
    bool isBox = r.dialog != Dialog::Open && r.dialog != Dialog::Save;
    // Only boxes are printed; a file dialog prints a line only when unanswered, and that line
    // names the spec's title.
    std::string printed = isBox ? "message VELNOR: text\n" : "";
    if (!r.answer) printed += isBox ? "unanswered VELNOR\n" : "unanswered Dump\n";
    EXPECT_EQ(out.str(), printed) << "row " << label;
  }
}

TEST(ScriptDialogs, QueuedAnswersAreUsedInOrder) {
  std::ostringstream out;
  ScriptDialogs d(out);
  d.queue({Q::Save, "/tmp/a.dat"});
  d.queue({Q::Yes, {}});
  d.queue({Q::Open, "/tmp/b.dat"});
  EXPECT_EQ(show(d, Dialog::Save), "path /tmp/a.dat");
  EXPECT_EQ(show(d, Dialog::YesNo), "yes");
  EXPECT_EQ(show(d, Dialog::Open), "path /tmp/b.dat");
  // The queue is empty by now, so this YesNo box falls back to no without a misfit.
  EXPECT_EQ(show(d, Dialog::YesNo), "no");
  EXPECT_FALSE(d.misfit);
  // unchecked keeps the text of each box shown and not yet checked, here the two YesNo boxes; file
  // dialogs add nothing.
  EXPECT_EQ(d.unchecked, (std::deque<std::string>{"text", "text"}));
}
