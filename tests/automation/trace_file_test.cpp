/*
 * Checks TraceFile, which writes one line per frame: milliseconds since the trace was opened, a
 * kind (TX, RX, STRAY or BAD) and the bytes in hex. One test attaches it to a connected rig's link
 * and injects camera faults. Another opens one path twice to show appending and a restarted clock,
 * and a third uses a missing folder.
 */
#include "automation/trace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/rig.h"

using velnor::automation::TraceFile;

namespace {

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The name comes from the run's seed and the test's name, and the file is removed before use and
// again afterwards.
struct TempPath {
  std::string path;
  TempPath() {
    path = (std::filesystem::temp_directory_path() /
            ("velnor_trace_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove(path);
  }
  ~TempPath() { std::filesystem::remove(path); }
};

}  // namespace

TEST(TraceFile, RecordsEveryFrameOfTheLinkWithItsTime) {
  TempPath tmp;
  testing_rig::Rig rig(velnor::Level::User);
  {
    TraceFile trace(tmp.path, [&] { return rig.clock.nowMs(); });
    ASSERT_TRUE(trace.ok()) << trace.error();
    trace.attach(*rig.mw->link);
    rig.connect();
    auto& idSet = rig.mw->form.get<tk::Button>("IDset");
    rig.cam.inject(camsim::Fault::StrayBefore);
    idSet.userClick();
    rig.settle();
    rig.cam.inject(camsim::Fault::BadChecksum);
    idSet.userClick();
    rig.settle();
    EXPECT_TRUE(trace.ok());
  }
  auto got = lines(tmp.path);
  // The four probe lines plus the five tail lines are the least the file can hold.
  ASSERT_GE(got.size(), 9u);
  // The probe: one frame a second until the third rate is answered.
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
            (std::vector<std::string>{"1000 TX 8911 0000 0000 66", "2000 TX 8911 0000 0000 66",
                                      "3000 TX 8911 0000 0000 66", "3003 RX 8911 02CA 0000 9A"}));  // 14 bytes of line time at 38,400
  const std::regex line("[0-9]+ (TX|RX|STRAY|BAD) [0-9A-F ]+");
  for (const auto& l : got) EXPECT_TRUE(std::regex_match(l, line)) << l;
  // The two writes at the end: stray bytes before the first reply, a wrong checksum on the second.
  const char* tail[] = {" TX 8990 0100 0000 E6", " STRAY 0A0D", " RX 8990 0100 0000 E6", " TX 8990 0100 0000 E6",
                        " BAD 8990 0100 0000 E7"};
  // The test uses find rather than equality because each tail line starts with a time the test
  // does not fix.
  for (size_t i = 0; i < 5; ++i) {
    const std::string& l = got[got.size() - 5 + i];
    EXPECT_NE(l.find(tail[i]), std::string::npos) << l;
  }
}

// The first trace opens at 5000 and writes at 5007, giving 7. The second opens at 5007, since now
// is not reset, and writes at 5010, giving 3. Both lines remain, so the second open appended.
TEST(TraceFile, AppendsAndCountsFromItsOwnStart) {
  TempPath tmp;
  int64_t now = 5000;
  {
    TraceFile t(tmp.path, [&] { return now; });
    now = 5007;
    t.write("TX", "8100 0000 0000 7F");
  }
  {
    TraceFile t(tmp.path, [&] { return now; });
    now = 5010;
    t.write("RX", "8100 0004 0300 78");
  }
  EXPECT_EQ(lines(tmp.path), (std::vector<std::string>{"7 TX 8100 0000 0000 7F", "3 RX 8100 0004 0300 78"}));
}

TEST(TraceFile, ReportsAFileItCannotOpen) {
  TraceFile t("/nonexistent-dir/trace.log", [] { return int64_t{0}; });
  EXPECT_FALSE(t.ok());
  EXPECT_EQ(t.error(), "/nonexistent-dir/trace.log: No such file or directory");
  t.write("TX", "8100 0000 0000 7F");  // harmless
}
