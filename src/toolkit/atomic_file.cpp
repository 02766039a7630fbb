/*
 * Writes a whole file through a temporary file in the target's folder. Permissions are set first,
 * then the bytes are written and synced, and the file is closed. Only then is it renamed over the
 * target. Any failed step closes and unlinks the temporary file and returns strerror's text.
 */
#include "toolkit/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "toolkit/paths.h"

namespace tk {
namespace {

std::string reason(int err) { return std::strerror(err); }

}  // namespace

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) return reason(ENOENT);
  // The temporary file lives in the same folder so that the rename stays within one filesystem.
  std::string pattern = folderOf(path) + "/.velnor-XXXXXX";
  // mkstemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return reason(errno);
  std::string tmp(name.data());

  auto fail = [&](int err) -> std::optional<std::string> {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return reason(err);
  };

  // A replaced file keeps the permissions it had; a new one gets the usual ones.
  struct stat st {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once. For example, a
    // mask of 022 gives mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(0666 & ~mask);
  }
  if (::fchmod(fd, mode) != 0) return fail(errno);

  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A write that returns 0 would loop forever, so it is reported as no space.
    if (n == 0) return fail(ENOSPC);
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename makes the target name point at it.
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  // Setting fd to -1 keeps fail from closing the descriptor a second time.
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  return std::nullopt;
}

}  // namespace tk
