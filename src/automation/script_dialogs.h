// Dialogs answered by the script: queued answers, in order; with none queued a file dialog is
// cancelled, a Yes/No question answered No, any other box OK, and "unanswered CAPTION" printed.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/dialogs.h"

namespace velnor::automation {

class ScriptDialogs : public tk::Dialogs {
 public:
  explicit ScriptDialogs(std::ostream& out) : out_(out) {}

  struct Queued {
    enum Kind { Save, Open, Cancel, Yes, No, Ok } kind;
    std::string path;
  };
  void queue(Queued a) { answers_.push_back(std::move(a)); }

  tk::Answer message(const std::string& caption, const std::string& text, tk::Buttons buttons, tk::Icon icon,
                     const std::string& detail) override;
  std::optional<std::string> openFile(const tk::FileDialogSpec& spec) override;
  std::optional<std::string> saveFile(const tk::FileDialogSpec& spec) override;
  // Printed as `message CAPTION: HEADER` and one `list ROW` line per row. A queued `answer save`
  // is the "Save..." button (and the save dialog's answer); `answer ok` or `answer cancel` closes.
  bool showList(const std::string& caption, const std::string& header, const std::vector<std::string>& rows) override;

  // Texts of message boxes not yet checked by `expect message`, oldest first.
  std::deque<std::string> unchecked;

  // Set when the next queued answer did not fit the dialog that came (a save path for a message
  // box, "yes" for an OK box): that dialog got the default answer and the script should fail.
  std::optional<std::string> misfit;
  size_t queuedAnswers() const { return answers_.size(); }

 private:
  std::ostream& out_;
  std::deque<Queued> answers_;
};

}  // namespace velnor::automation
