/*
 * Tests tk::writeFileAtomically, which returns no value on success and the system's error text on
 * failure. A success must replace the contents and leave no temporary file behind. A failure must
 * keep the old file intact. The disk tests skip, giving the reason, when the small disk or
 * read-only folder cannot be made.
 */
#include "toolkit/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/small_disk.h"

namespace {

TEST(AtomicFile, WritesNewFileAndReplacesOldOne) {
  std::string dir = testfs::makeTempDir("atomic");
  std::string path = dir + "/a.dat";
  EXPECT_EQ(tk::writeFileAtomically(path, "first\r\n"), std::nullopt);
  EXPECT_EQ(testfs::readAll(path), "first\r\n");
  EXPECT_EQ(tk::writeFileAtomically(path, "second"), std::nullopt);
  EXPECT_EQ(testfs::readAll(path), "second");
  // countEntries counts every entry in the folder, so 1 means only a.dat remains.
  EXPECT_EQ(testfs::countEntries(dir), 1);  // no temporary file left
  std::filesystem::remove_all(dir);
}

TEST(AtomicFile, FullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  testfs::SmallDisk disk(16384);
  if (!disk.ok()) GTEST_SKIP() << disk.why();
  std::string path = disk.dir() + "/eeprom1.dat";
  testfs::writeAll(path, "old contents");
  // After filling, the 12288-byte write cannot fit in the 16384-byte tmpfs.
  disk.fill();
  auto err = tk::writeFileAtomically(path, std::string(12288, 'A'));
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "No space left on device");
  EXPECT_EQ(testfs::readAll(path), "old contents");
  EXPECT_EQ(testfs::countEntries(disk.dir()), 2);  // the old file and the filler only
}

TEST(AtomicFile, ReadOnlyAndVanishedFoldersReportTheReason) {
  testfs::ReadOnlyDir ro;
  if (!ro.ok()) GTEST_SKIP() << ro.why();
  auto err = tk::writeFileAtomically(ro.dir() + "/x.dat", "data");
  ASSERT_TRUE(err.has_value());
  // Root gets a read-only tmpfs, which fails with the read-only error; other users get a chmod
  // 0555 folder, which fails with permission denied.
  EXPECT_TRUE(*err == "Read-only file system" || *err == "Permission denied") << *err;

  std::string gone = testfs::makeTempDir("gone");
  // Removing the folder at once leaves a path whose parent does not exist.
  std::filesystem::remove_all(gone);
  err = tk::writeFileAtomically(gone + "/x.dat", "data");
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(*err, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(gone));
}

}  // namespace
