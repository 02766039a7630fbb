/*
 * Checks the random faults a camera applies after setFaultRates, which takes per-fault chances and
 * a seed. First, each fault is forced at certainty and its effect on one reply is checked. Next,
 * 500 seeded replies must repeat for the same seed, differ for another and stay clean at zero.
 * Last, faultsPaused must give intact replies and leave the seeded sequence untouched.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "camsim/camera.h"

namespace {

std::vector<uint8_t> lineRead() {
  camsim::Frame f{0x89, 0x11, 0, 0, 0, 0, 0};
  camsim::seal(f);
  return {f.begin(), f.end()};
}

// This is the clean reply a default camera gives to lineRead at 38400, and every faulted reply is
// compared against it.
const std::vector<uint8_t> kIntact = {0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A};

camsim::Answer ask(camsim::Camera& cam) {
  auto c = lineRead();
  return cam.receive(c.data(), c.size(), 38400);
}

TEST(CameraFaultRates, EachFaultAtCertaintyDoesWhatItsNameSays) {
  using R = camsim::FaultRates;
  // rate points to the FaultRates member to raise, and check tests the reply that fault should
  // produce.
  struct Row {
    const char* name;
    double R::*rate;
    void (*check)(const camsim::Answer&);
  };
  const Row rows[] = {
      {"drop reply", &R::dropReply, [](const camsim::Answer& a) { EXPECT_TRUE(a.bytes.empty()); }},
      {"drop byte", &R::dropByte, [](const camsim::Answer& a) { EXPECT_EQ(a.bytes.size(), 6u); }},
      {"flip bit",
       &R::flipBit,
       [](const camsim::Answer& a) {
         ASSERT_EQ(a.bytes.size(), 7u);
         int bits = 0;
         // XOR with the intact reply leaves only the changed bits, and exactly one bit must differ
         // across all seven bytes.
         for (size_t i = 0; i < 7; ++i) bits += __builtin_popcount(a.bytes[i] ^ kIntact[i]);
         EXPECT_EQ(bits, 1);
       }},
      {"stray",
       &R::stray,
       [](const camsim::Answer& a) {
         // Expects one to three stray bytes, each with the top bit clear, ahead of an intact
         // reply.
         ASSERT_GE(a.bytes.size(), 8u);
         ASSERT_LE(a.bytes.size(), 10u);
         size_t n = a.bytes.size() - 7;
         for (size_t i = 0; i < n; ++i) EXPECT_EQ(a.bytes[i] & 0x80, 0);
         EXPECT_EQ(std::vector<uint8_t>(a.bytes.begin() + static_cast<long>(n), a.bytes.end()), kIntact);
       }},
      {"duplicate",
       &R::duplicate,
       [](const camsim::Answer& a) {
         std::vector<uint8_t> twice = kIntact;
         twice.insert(twice.end(), kIntact.begin(), kIntact.end());
         EXPECT_EQ(a.bytes, twice);
       }},
      {"late",
       &R::late,
       [](const camsim::Answer& a) {
         EXPECT_EQ(a.bytes, kIntact);
         EXPECT_EQ(a.delayMs, 777);
       }},
      {"error reply",
       &R::errorReply,
       [](const camsim::Answer& a) {
         ASSERT_EQ(a.bytes.size(), 7u);
         EXPECT_EQ(a.bytes[0], 0x89 | 0x60);
         EXPECT_EQ(std::accumulate(a.bytes.begin(), a.bytes.end(), 0u) & 0xFF, 0u);
       }},
      {"garbage burst",
       &R::garbageBurst,
       [](const camsim::Answer& a) {
         ASSERT_EQ(a.bytes.size(), 40u + 7u);
         EXPECT_EQ(std::vector<uint8_t>(a.bytes.end() - 7, a.bytes.end()), kIntact);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    camsim::Camera cam;
    cam.lateMs = 777;
    camsim::FaultRates rates;
    // burstBytes is set to 40, so a garbage burst is expected to put 40 bytes before the
    // seven-byte reply.
    rates.burstBytes = 40;
    // Only the row's rate is raised to certainty, and each check expects that one fault alone.
    rates.*row.rate = 1.0;
    cam.setFaultRates(rates, 7);
    row.check(ask(cam));
    EXPECT_EQ(cam.faultCounts().replies, 1u);
  }
}

TEST(CameraFaultRates, TheSameSeedRepeatsTheSameLineAndNoRatesLeaveItClean) {
  auto run = [](uint64_t seed, double rate) {
    camsim::Camera cam;
    cam.setFaultRates(camsim::FaultRates::all(rate), seed);
    std::vector<uint8_t> line;
    for (int i = 0; i < 500; ++i) {
      auto a = ask(cam);
      line.insert(line.end(), a.bytes.begin(), a.bytes.end());
    }
    return line;
  };
  // The same seed and chance give the same 500 replies byte for byte, while another seed does not.
  EXPECT_EQ(run(42, 0.05), run(42, 0.05));
  EXPECT_NE(run(42, 0.05), run(43, 0.05));
  auto clean = run(42, 0.0);
  ASSERT_EQ(clean.size(), 500u * 7u);
  for (size_t i = 0; i < clean.size(); i += 7) {
    ASSERT_EQ(std::vector<uint8_t>(clean.begin() + static_cast<long>(i), clean.begin() + static_cast<long>(i) + 7), kIntact);
  }
}

// A pause (the soak's clean re-reads) sends intact replies and leaves the seeded run as it was.
TEST(CameraFaultRates, APauseSendsIntactRepliesAndKeepsTheRunsSequence) {
  auto line = [](camsim::Camera& cam, int replies) {
    std::vector<uint8_t> out;
    for (int i = 0; i < replies; ++i) {
      auto a = ask(cam);
      out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    }
    return out;
  };
  camsim::Camera straight, paused;
  straight.setFaultRates(camsim::FaultRates::all(0.3), 5);
  paused.setFaultRates(camsim::FaultRates::all(0.3), 5);
  // straight's 200 replies are the sequence the paused camera must reproduce outside its pause.
  auto expected = line(straight, 200);

  auto before = line(paused, 100);
  paused.faultsPaused = true;
  auto during = line(paused, 50);
  paused.faultsPaused = false;
  auto after = line(paused, 100);

  // 250 replies were asked for, but the 50 during the pause are not counted, leaving 200.
  EXPECT_EQ(paused.faultCounts().replies, 200u);
  ASSERT_EQ(during.size(), 50u * 7u);
  for (size_t i = 0; i < during.size(); i += 7) {
    ASSERT_EQ(std::vector<uint8_t>(during.begin() + static_cast<long>(i), during.begin() + static_cast<long>(i) + 7), kIntact);
  }
  before.insert(before.end(), after.begin(), after.end());
  // Joined together, the replies before and after the pause equal straight's, so the pause leaves
  // the seeded sequence where it was.
  EXPECT_EQ(before, expected);
}

}  // namespace
