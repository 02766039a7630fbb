// Folders where writing fails for real: a read-only folder, and a tiny tmpfs that fills up
// (mounting needs root; tests skip with a visible reason otherwise).
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testfs {

inline std::string makeTempDir(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("velnor-" + tag + "-XXXXXX")).string();
  std::string buf = pattern;
  char* made = ::mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Entries of a folder other than the ones named (to catch temporary files left behind).
inline int countEntries(const std::string& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++n;
  }
  return n;
}

// A tmpfs of `bytes` size mounted on a fresh folder for the life of the object.
class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes = 8192) {
    dir_ = makeTempDir("full");
    if (::geteuid() != 0) {
      why_ = "needs root to mount a small tmpfs";
      return;
    }
    std::string opts = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
      why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& dir() const { return dir_; }
  // Fills the disk so that only `leave` bytes (roughly) stay free.
  void fill(const std::string& name = "filler") {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

 private:
  std::string dir_;
  std::string why_;
  bool mounted_ = false;
};

// A folder whose permissions forbid creating files. Root ignores permissions, so for root the
// folder is made unwritable by mounting a read-only tmpfs on it.
class ReadOnlyDir {
 public:
  ReadOnlyDir() {
    dir_ = makeTempDir("ro");
    if (::geteuid() == 0) {
      if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_RDONLY, "size=4096") == 0) {
        mounted_ = true;
      } else {
        why_ = std::string("cannot mount a read-only tmpfs: ") + std::strerror(errno);
      }
    } else {
      ::chmod(dir_.c_str(), 0555);
    }
  }
  ~ReadOnlyDir() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    ::chmod(dir_.c_str(), 0755);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace testfs
