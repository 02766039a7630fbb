/*
 * Feeds raw bytes to camsim::Camera through receive, together with the rate the tool's line runs
 * at. It checks the Answer: the reply bytes, how many parts they arrive in and a delay. The
 * camera's commands list records each command it heard, whether answered or not. The tests cover
 * rate matching, one-shot faults from inject and their queue, silence, damaged and split commands,
 * and settings that wait for powerCycle.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "camsim/camera.h"

namespace {

std::vector<uint8_t> cmd(uint8_t c0, uint8_t c1, uint8_t c2 = 0) {
  camsim::Frame f{c0, c1, c2, 0, 0, 0, 0};
  camsim::seal(f);
  return {f.begin(), f.end()};
}

const std::vector<uint8_t> kLineRead = cmd(0x89, 0x11);

// The default tool rate of 38400 is the one a default-built camera answers at, as the clean
// replies below show.
camsim::Answer send(camsim::Camera& cam, const std::vector<uint8_t>& bytes, int toolBaud = 38400) {
  return cam.receive(bytes.data(), bytes.size(), toolBaud);
}

// Returns true when the bytes from "from" onward sum to a multiple of 256. For the clean reply,
// 0x89+0x11+0x02+0xCA+0x9A is 0x200, whose low byte is 0. Starting past stray bytes checks the
// frame behind them.
bool sumsToZero(const std::vector<uint8_t>& b, size_t from = 0) {
  return (std::accumulate(b.begin() + static_cast<long>(from), b.end(), 0u) & 0xFF) == 0;
}

}  // namespace

// A rate mismatch gives no reply and adds nothing to commands. At a match, the reply's third and
// fourth bytes follow the camera's rate and stop bits, as the rows pair them.
TEST(Camera, AnswersOnlyAtItsOwnRateWithItsLineSettings) {
  struct Row {
    int camBaud, camStop, toolBaud;
    std::vector<uint8_t> reply;  // empty: silence
  };
  const Row rows[] = {
      {19200, 1, 9600, {}},
      {19200, 1, 38400, {}},
      {19200, 1, 19200, {0x89, 0x11, 0x01, 0xCA, 0x00, 0x00, 0x9B}},
      {9600, 2, 9600, {0x89, 0x11, 0x00, 0xCE, 0x00, 0x00, 0x98}},
      {38400, 1, 38400, {0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A}},
  };
  for (const auto& r : rows) {
    camsim::Camera cam(r.camBaud, r.camStop);
    auto a = send(cam, kLineRead, r.toolBaud);
    EXPECT_EQ(a.bytes, r.reply) << r.camBaud << " camera, tool at " << r.toolBaud;
    EXPECT_EQ(cam.commands.size(), r.reply.empty() ? 0u : 1u);
  }
}

TEST(Camera, EachFaultSpoilsOnlyTheNextReplyTheWayItSays) {
  using camsim::Fault;
  for (Fault f : {Fault::DropReply, Fault::BadChecksum, Fault::ErrorReply, Fault::StrayBefore, Fault::SplitReply,
                  Fault::LateReply, Fault::Duplicate, Fault::DropByte}) {
    SCOPED_TRACE(static_cast<int>(f));
    camsim::Camera cam;
    // lateMs is set so that LateReply's delayMs can be compared against it.
    cam.lateMs = 1234;
    cam.inject(f);
    auto a = send(cam, kLineRead);
    switch (f) {
      case Fault::DropReply:
        EXPECT_TRUE(a.bytes.empty());
        break;
      case Fault::BadChecksum:
        ASSERT_EQ(a.bytes.size(), 7u);
        EXPECT_FALSE(sumsToZero(a.bytes));
        break;
      case Fault::ErrorReply:
        ASSERT_EQ(a.bytes.size(), 7u);
        EXPECT_EQ(a.bytes[0] & 0x60, 0x60);
        EXPECT_TRUE(sumsToZero(a.bytes));
        break;
      case Fault::StrayBefore:
        ASSERT_EQ(a.bytes.size(), 9u);
        EXPECT_EQ(a.bytes[0], 0x0A);
        EXPECT_EQ(a.bytes[1], 0x0D);
        EXPECT_EQ(a.bytes[2], 0x89);
        EXPECT_TRUE(sumsToZero(a.bytes, 2));
        break;
      case Fault::SplitReply:
        EXPECT_EQ(a.parts, 3);
        EXPECT_EQ(a.bytes.size(), 7u);
        break;
      case Fault::LateReply:
        EXPECT_EQ(a.delayMs, 1234);
        EXPECT_EQ(a.bytes.size(), 7u);
        break;
      // The reply is sent twice as two seven-byte copies. Each copy sums to zero, so all fourteen
      // bytes do too.
      case Fault::Duplicate:
        ASSERT_EQ(a.bytes.size(), 14u);
        EXPECT_EQ(std::vector<uint8_t>(a.bytes.begin(), a.bytes.begin() + 7),
                  std::vector<uint8_t>(a.bytes.begin() + 7, a.bytes.end()));
        EXPECT_TRUE(sumsToZero(a.bytes));
        break;
      case Fault::DropByte:
        EXPECT_EQ(a.bytes, (std::vector<uint8_t>{0x89, 0x11, 0x02, 0xCA, 0x00, 0x00}));
        break;
    }
    // The fault is used up: the next command is answered cleanly.
    auto next = send(cam, kLineRead);
    EXPECT_EQ(next.bytes, (std::vector<uint8_t>{0x89, 0x11, 0x02, 0xCA, 0x00, 0x00, 0x9A}));
    EXPECT_EQ(next.parts, 1);
    EXPECT_EQ(next.delayMs, 0);
  }
}

// Injected faults are used one per command, in the order given. silent suppresses the reply, but
// the command still counts as heard.
TEST(Camera, FaultsQueueInOrderAndSilenceAnswersNothing) {
  camsim::Camera cam;
  cam.inject(camsim::Fault::DropReply);
  cam.inject(camsim::Fault::ErrorReply);
  EXPECT_TRUE(send(cam, kLineRead).bytes.empty());
  EXPECT_EQ(send(cam, kLineRead).bytes.at(0), 0x89 | 0x60);
  cam.silent = true;
  EXPECT_TRUE(send(cam, kLineRead).bytes.empty());
  EXPECT_EQ(cam.commands.size(), 3u);  // heard, just not answered
}

// Changing one bit of the last byte breaks the frame, so it is neither answered nor recorded.
TEST(Camera, DamagedCommandGetsNoAnswerAndTheNextOneIsHeard) {
  camsim::Camera cam;
  auto bad = kLineRead;
  bad[6] ^= 0x01;
  EXPECT_TRUE(send(cam, bad).bytes.empty());
  EXPECT_TRUE(cam.commands.empty());
  // Noise before a command is skipped; a command split over deliveries is assembled.
  std::vector<uint8_t> noise = {0x0A, 0x0D};
  EXPECT_TRUE(send(cam, noise).bytes.empty());
  // Three bytes are sent, then four. The first delivery gets nothing back, and the second
  // completes the frame and is answered.
  std::vector<uint8_t> head(kLineRead.begin(), kLineRead.begin() + 3), tail(kLineRead.begin() + 3, kLineRead.end());
  EXPECT_TRUE(send(cam, head).bytes.empty());
  EXPECT_EQ(send(cam, tail).bytes.size(), 7u);
  ASSERT_EQ(cam.commands.size(), 1u);
  EXPECT_EQ(cam.commands[0][1], 0x11);
}

// Written rate and stop bits are stored, but the camera keeps listening at and reporting the old
// settings until powerCycle.
TEST(Camera, WrittenLineSettingsTakeEffectAfterPowerCycle) {
  camsim::Camera cam(38400, 1);
  send(cam, cmd(0x89, 0x93, 0x01));  // 19,200
  send(cam, cmd(0x89, 0x94, 0xCE));  // 2 stop bits
  EXPECT_EQ(send(cam, kLineRead).bytes.at(2), 0x02);  // still the rate in force
  cam.powerCycle();
  EXPECT_TRUE(send(cam, kLineRead, 38400).bytes.empty());
  auto a = send(cam, kLineRead, 19200);
  ASSERT_EQ(a.bytes.size(), 7u);
  EXPECT_EQ(a.bytes[2], 0x01);
  EXPECT_EQ(a.bytes[3], 0xCE);
}
