// The message boxes of the command files, shared by dumps and uploads.
#pragma once

#include <string>

namespace tk {
class Dialogs;
}

namespace velnor {

inline constexpr const char* kFileErrCaption = "File.ERR";
inline constexpr const char* kFileWriteErrorText = "File write Error occured";
inline constexpr const char* kFileReadErrorText = "File read Error occured";

// "Do you really want to over write NAME?" for a file that exists; true on Yes.
bool confirmOverwrite(tk::Dialogs& dialogs, const std::string& path);
// The box a failed write or read shows, with the operating system's reason in the detail. The
// answer changes nothing.
void showFileWriteError(tk::Dialogs& dialogs, const std::string& reason);
void showFileReadError(tk::Dialogs& dialogs, const std::string& reason);

}  // namespace velnor
