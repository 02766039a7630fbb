// The property test's own main: RapidCheck reads RC_PARAMS once, at its first use, so the
// bounded run of the test command and the long run of the soak are chosen here, before any
// property runs. Whatever RC_PARAMS sets itself wins.
//
//   (nothing)                       a bounded run with a fixed seed: the same cases every time
//   VELNOR_PROPERTY_RUNS=N          N cases of up to 60 steps, a new seed each run (the soak)
//   RC_PARAMS="seed=S ..."          RapidCheck's settings (seed, max_success, max_size, noshrink,
//                                   reproduce, verbose_progress)
//   VELNOR_PROPERTY_IGNORE="2,5"    invariants not reported, while a known fault is being fixed
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A case runs a few dozen steps on virtual time: a few milliseconds each.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBoundedRuns = 100;  // the sanitizers make each case several times slower
#else
constexpr int kBoundedRuns = 500;
#endif
constexpr int kBoundedSize = 60;
constexpr int kSoakSize = 60;

bool has(const std::string& params, const char* key) {
  return params.find(key) != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const char* given = std::getenv("RC_PARAMS");
  std::string params = given ? given : "";
  const char* runs = std::getenv("VELNOR_PROPERTY_RUNS");
  const bool soak = runs && std::atoi(runs) > 0;
  if (!has(params, "max_success"))
    params += " max_success=" + std::to_string(soak ? std::atoi(runs) : kBoundedRuns);
  if (!has(params, "max_size")) params += " max_size=" + std::to_string(soak ? kSoakSize : kBoundedSize);
  // The test command's run is repeatable; the soak looks at new cases each time.
  if (!soak && !has(params, "seed")) params += " seed=20240611";
  ::setenv("RC_PARAMS", params.c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
