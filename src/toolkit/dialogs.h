// File dialogs and message boxes. The application shows Qt dialogs; automation and tests
// answer them from a queue.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tk {

enum class Buttons { Ok, YesNo, OkCancel, YesNoCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class Icon { Information, Warning, Error, Question };

struct FileDialogSpec {
  std::string title;
  // Filter as "description|pattern|description|pattern".
  // Saving under a filter of one "*.ext" pattern adds ".ext" to a name typed without one; under
  // "every file" and in the open dialog the name is taken as typed.
  std::string filter = "データ(*.dat)|*.dat|すべてのファイル|*.*";
  // The name a save dialog offers (empty: none).
  std::string suggestedName;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // detail carries the operating system's reason where there is one.
  virtual Answer message(const std::string& caption, const std::string& text, Buttons buttons = Buttons::Ok,
                         Icon icon = Icon::Information, const std::string& detail = {}) = 0;
  virtual std::optional<std::string> openFile(const FileDialogSpec& spec) = 0;
  virtual std::optional<std::string> saveFile(const FileDialogSpec& spec) = 0;
  // A list of text rows under a header, with "Save..." and "Close"; true when the user asks to
  // save it. Shown as a plain box where no list dialog is implemented.
  virtual bool showList(const std::string& caption, const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header;
    for (const std::string& r : rows) text += "\n" + r;
    message(caption, text);
    return false;
  }
};

}  // namespace tk
