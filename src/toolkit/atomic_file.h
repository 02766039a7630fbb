// Writing a whole file so that it is either complete or not there at all: the bytes go to a
// temporary file in the target's folder, every write and the final sync and close are checked,
// and only then is the temporary file renamed over the target. On any failure the temporary
// file is removed and a file already at the target path stays exactly as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tk {

// Returns std::nullopt on success, otherwise the operating system's reason (for the detail
// line of the error box), for example "No space left on device".
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tk
