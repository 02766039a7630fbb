/*
 * Answers the toolkit's dialogs from the queue the script fills. Each message box, list or file
 * dialog prints what it shows, takes the front queued answer and maps it onto the dialog's
 * choices. With the queue empty it prints "unanswered" and returns the default. An answer that
 * does not fit still leaves the queue, so the next dialog gets the next answer; the dialog then
 * gets its default, and only the first such misfit is kept for the run. Message and list texts go
 * to unchecked whether or not an answer was queued.
 */
#include "automation/script_dialogs.h"

#include <vector>

namespace velnor::automation {
namespace {

using K = ScriptDialogs::Queued::Kind;

// The script's word for an answer, used only to build misfit messages; a value outside the enum
// gives "?".
const char* answerWord(K k) {
  switch (k) {
    case K::Save: return "save";
    case K::Open: return "open";
    case K::Cancel: return "cancel";
    case K::Yes: return "yes";
    case K::No: return "no";
    case K::Ok: return "ok";
  }
  return "?";
}

struct Fit {
  K kind;
  tk::Answer answer;
};

// The answers each kind of message box takes.
std::vector<Fit> fitsFor(tk::Buttons b) {
  switch (b) {
    case tk::Buttons::Ok: return {{K::Ok, tk::Answer::Ok}};
    case tk::Buttons::YesNo: return {{K::Yes, tk::Answer::Yes}, {K::No, tk::Answer::No}};
    case tk::Buttons::OkCancel: return {{K::Ok, tk::Answer::Ok}, {K::Cancel, tk::Answer::Cancel}};
    case tk::Buttons::YesNoCancel:
      return {{K::Yes, tk::Answer::Yes}, {K::No, tk::Answer::No}, {K::Cancel, tk::Answer::Cancel}};
    // Ok maps to Ignore and Cancel to Abort, so Retry is never chosen, and yes or no is a misfit
    // here.
    case tk::Buttons::AbortRetryIgnore: return {{K::Ok, tk::Answer::Ignore}, {K::Cancel, tk::Answer::Abort}};
  }
  // A buttons value outside the switch fits nothing, so any answer queued for it becomes a misfit.
  return {};
}

// For example, OkCancel defaults to Ok, not Cancel, and YesNoCancel to No.
tk::Answer defaultAnswer(tk::Buttons b) {
  if (b == tk::Buttons::AbortRetryIgnore) return tk::Answer::Abort;
  return b == tk::Buttons::YesNo || b == tk::Buttons::YesNoCancel ? tk::Answer::No : tk::Answer::Ok;
}

}  // namespace

tk::Answer ScriptDialogs::message(const std::string& caption, const std::string& text, tk::Buttons buttons,
                                  tk::Icon, const std::string&) {
  out_ << "message " << caption << ": " << text << '\n' << std::flush;
  // Recorded before the queue is looked at, so `expect message` also sees boxes that went
  // unanswered.
  unchecked.push_back(text);
  if (answers_.empty()) {
    out_ << "unanswered " << caption << '\n' << std::flush;
    return defaultAnswer(buttons);
  }
  Queued a = answers_.front();
  answers_.pop_front();
  for (const Fit& f : fitsFor(buttons)) {
    if (f.kind == a.kind) return f.answer;
  }
  // The first misfit wins; later ones leave the message naming the earliest bad answer.
  if (!misfit) misfit = std::string("answer ") + answerWord(a.kind) + " does not fit the message box " + caption + ": " + text;
  return defaultAnswer(buttons);
}

namespace {

// Shared by open and save: an answer of the wanted kind yields its path, while any other answer
// leaves the dialog cancelled.
std::optional<std::string> fileAnswer(std::deque<ScriptDialogs::Queued>& answers, std::ostream& out,
                                      std::optional<std::string>& misfit, K wanted, const char* what,
                                      const tk::FileDialogSpec& spec) {
  // A dialog without a title of its own shows the system's.
  std::string title = !spec.title.empty() ? spec.title : wanted == K::Save ? "Save As" : "Open";
  if (answers.empty()) {
    out << "unanswered " << title << '\n' << std::flush;
    return std::nullopt;
  }
  ScriptDialogs::Queued a = answers.front();
  answers.pop_front();
  if (a.kind == wanted) return a.path;
  // Cancel fits both file dialogs, so it cancels without a misfit.
  if (a.kind == K::Cancel) return std::nullopt;
  if (!misfit) misfit = std::string("answer ") + answerWord(a.kind) + " does not fit the " + what + " dialog " + title;
  return std::nullopt;
}

}  // namespace

bool ScriptDialogs::showList(const std::string& caption, const std::string& header,
                             const std::vector<std::string>& rows) {
  out_ << "message " << caption << ": " << header << '\n';
  for (const std::string& r : rows) out_ << "list " << r << '\n';
  out_ << std::flush;
  unchecked.push_back(header);
  if (answers_.empty()) {
    out_ << "unanswered " << caption << '\n' << std::flush;
    return false;
  }
  // The save answer stays queued for the save dialog that "Save..." opens.
  if (answers_.front().kind == K::Save) return true;
  Queued a = answers_.front();
  answers_.pop_front();
  // Ok and cancel both just close the list; the answer is consumed either way.
  if (a.kind != K::Ok && a.kind != K::Cancel && !misfit) {
    misfit = std::string("answer ") + answerWord(a.kind) + " does not fit the list " + caption;
  }
  return false;
}

std::optional<std::string> ScriptDialogs::openFile(const tk::FileDialogSpec& spec) {
  return fileAnswer(answers_, out_, misfit, K::Open, "open", spec);
}

std::optional<std::string> ScriptDialogs::saveFile(const tk::FileDialogSpec& spec) {
  return fileAnswer(answers_, out_, misfit, K::Save, "save", spec);
}

}  // namespace velnor::automation
