// The scripts of tests/scripts, which the application runs headless against the simulated
// camera, run here on virtual time through the same runner.
#include <gtest/gtest.h>

#include <filesystem>

#include "script_rig.h"
#include "support/small_disk.h"

namespace {

// The folder a script runs in, as tests/scripts/run-in-temp makes it for the test command: a
// temporary one holding a copy of the command files beside the scripts, so that what a script
// saves (its files are named without a folder) lands there and goes with it.
struct ScriptFolder {
  std::filesystem::path before = std::filesystem::current_path();
  std::string dir = testfs::makeTempDir("script");
  explicit ScriptFolder(const std::filesystem::path& scripts) {
    for (const auto& entry : std::filesystem::directory_iterator(scripts)) {
      if (entry.path().extension() != ".dat") continue;
      std::filesystem::copy_file(entry.path(), std::filesystem::path(dir) / entry.path().filename());
    }
    std::filesystem::current_path(dir);
  }
  ~ScriptFolder() {
    std::error_code ec;
    std::filesystem::current_path(before, ec);
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

TEST(ScriptFiles, EachScriptPassesAtLevelAll) {
  auto dir =
      std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path().parent_path() / "scripts");
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".vsc") continue;
    ++count;
    std::string text, error;
    ASSERT_TRUE(velnor::automation::readScriptText(entry.path().string(), text, error)) << error;
    // NAME.debug.vsc scripts are for the pages only the level "debug" shows.
    bool debug = entry.path().stem().extension() == ".debug";
    ScriptFolder folder(dir);
    testing_rig::ScriptRig rig(debug ? velnor::Level::Debug : velnor::Level::All);
    EXPECT_EQ(rig.run(text), 0) << entry.path() << "\n" << rig.out.str() << rig.err.str();
  }
  EXPECT_GT(count, 0);
}

TEST(ScriptFiles, AnUnreadableScriptIsReported) {
  std::string text, error;
  EXPECT_FALSE(velnor::automation::readScriptText("/nonexistent/x.vsc", text, error));
  EXPECT_EQ(error, "/nonexistent/x.vsc: No such file or directory");
  EXPECT_FALSE(velnor::automation::readScriptText("/", text, error));
  EXPECT_EQ(error, "/: Is a directory");
}
