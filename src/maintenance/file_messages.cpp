/*
 * Shows the command files' message boxes through the given dialogs: a Yes/No question before an
 * existing file is overwritten, and the error boxes for a failed write or read.
 */
#include "maintenance/file_messages.h"

#include "toolkit/dialogs.h"
#include "toolkit/paths.h"

namespace velnor {

// Only Yes returns true; No or any other answer returns false.
bool confirmOverwrite(tk::Dialogs& dialogs, const std::string& path) {
  return dialogs.message("Confirm", "Do you really want to over write " + tk::fileName(path) + "?",
                         tk::Buttons::YesNo, tk::Icon::Question) == tk::Answer::Yes;
}

void showFileWriteError(tk::Dialogs& dialogs, const std::string& reason) {
  dialogs.message(kFileErrCaption, kFileWriteErrorText, tk::Buttons::AbortRetryIgnore, tk::Icon::Error, reason);
}

void showFileReadError(tk::Dialogs& dialogs, const std::string& reason) {
  dialogs.message(kFileErrCaption, kFileReadErrorText, tk::Buttons::AbortRetryIgnore, tk::Icon::Error, reason);
}

}  // namespace velnor
