// Message boxes and file dialogs of the application, shown with Qt.
#pragma once

#include <QString>

#include "toolkit/dialogs.h"

namespace velnor::qt {

// "description|pattern|description|pattern" as a Qt name filter ("description (pattern);;...").
QString qtNameFilter(const std::string& filter);

class QtDialogs : public tk::Dialogs {
 public:
  tk::Answer message(const std::string& caption, const std::string& text, tk::Buttons buttons = tk::Buttons::Ok,
                     tk::Icon icon = tk::Icon::Information, const std::string& detail = {}) override;
  std::optional<std::string> openFile(const tk::FileDialogSpec& spec) override;
  std::optional<std::string> saveFile(const tk::FileDialogSpec& spec) override;
  bool showList(const std::string& caption, const std::string& header, const std::vector<std::string>& rows) override;

 private:
  std::optional<std::string> runFileDialog(const tk::FileDialogSpec& spec, bool save);
  QString lastFolder_;  // where the last file dialog was left
};

}  // namespace velnor::qt
