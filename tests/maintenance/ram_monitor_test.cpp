// The "RAM" page against the simulated camera's RAM: starting a block from the address, the
// size or "Repeat", the requests on the wire, the address column and the dump, and the blocks
// that end early.
#include <gtest/gtest.h>

#include <functional>

#include "camsim/sim_ram.h"
#include "maintenance/ram_monitor.h"
#include "toolkit/value_text.h"
#include "support/rig.h"

using camsim::Frame;
using testing_rig::frame;

namespace {

struct RamRig {
  testing_rig::Rig rig;
  RamRig() {
    rig.connect();
    rig.page("RAM");
  }
  tk::Edit& edit(const char* name) { return rig.get<tk::Edit>(name); }
  // A person empties the field and types the text.
  void retype(const char* name, const std::string& text) {
    edit(name).userClear();
    for (char c : text) edit(name).userType(c);
  }
  std::vector<Frame> act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
  uint8_t& ram(int address) { return rig.cam.mem.ram[static_cast<size_t>(address - 0xD000)]; }
  // The dump line the camera's bytes from `address` give, `n` of them shown.
  std::string line(int address, int n = 16) {
    std::string s;
    for (int i = 0; i < 16; ++i) s += i < n ? velnor::text::hex2(ram(address + i)) + " " : "   ";
    return s;
  }
  std::string value(const std::string& name) { return rig.value(name); }
  bool busy() const { return rig.mw->link->busy() != 0; }
};

std::vector<Frame> requests(int from, int n) {
  std::vector<Frame> out;
  for (int i = 0; i < n; ++i) {
    int a = from + 2 * i;
    out.push_back(frame(0x98, static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a & 0xFF), 0x01));
  }
  return out;
}

}  // namespace

TEST(RamMonitor, EnteringThePageSendsNothing) {
  testing_rig::Rig rig;
  rig.connect();
  rig.forget();
  rig.page("RAM");
  EXPECT_TRUE(rig.take().empty());
  EXPECT_EQ(rig.value("RamCount"), "10");
  EXPECT_EQ(rig.value("Label42.caption"), "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F");
}

// A lower-case, unaligned address is normalised, and the block goes out once.
TEST(RamMonitor, TypedAddressReadsTheBlockTwoBytesPerRequest) {
  RamRig r;
  auto sent = r.act([&] { r.retype("RAMRAdr", "d123"); });
  EXPECT_EQ(sent, requests(0xD120, 8));
  EXPECT_EQ(r.value("RAMRAdr"), "D120");
  EXPECT_EQ(r.value("RdAdr"), "D120");
  EXPECT_EQ(r.value("Memo1"), r.line(0xD120));
  EXPECT_FALSE(r.busy());
}

TEST(RamMonitor, SizeDecidesRequestsDumpLinesAndAddressLines) {
  struct Case {
    const char* count;
    int requests;
    std::vector<int> shown;  // bytes shown on each dump line
    std::string addresses;
  };
  const Case cases[] = {
      {"10", 8, {16}, "D200"},
      {"11", 8, {16, 0}, "D200"},  // the odd last byte is not read and stays blank
      {"20", 16, {16, 16}, "D200\nD210"},
      {"05", 2, {4}, ""},
      {"00", 1, {}, ""},
      {"FF", 127, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 14}, "D200\nD210\nD220\nD230\nD240\nD250\nD260\nD270\nD280\nD290\nD2A0\nD2B0\nD2C0\nD2D0\nD2E0"},
  };
  for (const Case& c : cases) {
    RamRig r;
    r.edit("RamCount").setText(c.count);  // from code, with no address yet: sends nothing
    auto sent = r.act([&] { r.retype("RAMRAdr", "D200"); });
    EXPECT_EQ(sent, requests(0xD200, c.requests)) << c.count;
    std::string dump;
    for (size_t i = 0; i < c.shown.size(); ++i) dump += (i ? "\n" : "") + r.line(0xD200 + 16 * static_cast<int>(i), c.shown[i]);
    EXPECT_EQ(r.value("Memo1"), dump) << c.count;
    EXPECT_EQ(r.value("RdAdr"), c.addresses) << c.count;
  }
}

// Entries past this block's bytes are blank, not what an earlier block left in the buffer.
TEST(RamMonitor, AShorterBlockDoesNotShowTheBytesOfAnEarlierOne) {
  RamRig r;
  r.retype("RamCount", "20");
  r.act([&] { r.retype("RAMRAdr", "D300"); });
  EXPECT_EQ(r.value("Memo1"), r.line(0xD300) + "\n" + r.line(0xD310));
  auto sent = r.act([&] { r.retype("RamCount", "13"); });  // the size starts the block again
  EXPECT_EQ(sent, requests(0xD300, 9));
  EXPECT_EQ(r.value("Memo1"), r.line(0xD300) + "\n" + r.line(0xD310, 2));
}

TEST(RamMonitor, AddressesOutsideTheRamSendNothingButFillTheColumn) {
  for (const char* typed : {"CFF0", "F000", "zzzz"}) {
    RamRig r;
    auto sent = r.act([&] { r.retype("RAMRAdr", typed); });
    EXPECT_TRUE(sent.empty()) << typed;
    EXPECT_EQ(r.value("RAMRAdr"), typed);
    EXPECT_EQ(r.value("RdAdr"), std::string(typed) == "zzzz" ? "FFF0" : typed) << typed;
  }
}

TEST(RamMonitor, ABlockRunningPastTheEndStopsUnshown) {
  RamRig r;
  r.act([&] { r.retype("RAMRAdr", "EF00"); });
  r.act([&] { r.retype("RamCount", "20"); });  // reads EF00 again, 32 bytes
  const std::string before = r.value("Memo1");
  ASSERT_FALSE(before.empty());
  auto sent = r.act([&] { r.retype("RAMRAdr", "EFF8"); });
  EXPECT_EQ(sent, requests(0xEFF0, 8));
  EXPECT_EQ(r.value("RAMRAdr"), "EFF0");
  EXPECT_EQ(r.value("Memo1"), before);
  EXPECT_FALSE(r.busy());
}

TEST(RamMonitor, AnErrorReplyEndsTheBlockUnshown) {
  RamRig r;
  r.act([&] { r.retype("RAMRAdr", "D400"); });
  const std::string before = r.value("Memo1");
  r.rig.cam.inject(camsim::Fault::ErrorReply);
  auto sent = r.act([&] { r.retype("RAMRAdr", "D500"); });
  EXPECT_EQ(sent, requests(0xD500, 1));
  EXPECT_EQ(r.value("Memo1"), before);
  EXPECT_FALSE(r.busy());
}

// "Repeat" reads the block again as soon as it is shown, so the dump follows the camera's RAM;
// clearing it lets the block in progress finish and stops.
TEST(RamMonitor, RepeatFollowsTheMemoryUntilCleared) {
  RamRig r;
  r.act([&] { r.retype("RAMRAdr", "D000"); });
  const std::string first = r.value("Memo1");
  r.rig.forget();
  r.rig.get<tk::CheckBox>("RamRepeat").userClick();
  r.rig.clock.advance(300);
  EXPECT_NE(r.value("Memo1"), first);  // the camera's frame counter moved
  r.rig.get<tk::CheckBox>("RamRepeat").userClick();  // clearing sends nothing itself
  r.rig.settle();
  auto sent = r.rig.take();
  ASSERT_GE(sent.size(), 16u);
  EXPECT_EQ(sent.size() % 8, 0u);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], requests(0xD000, 8)[i % 8]) << i;
  EXPECT_EQ(r.value("RdAdr"), "D000");
  EXPECT_FALSE(r.busy());
  EXPECT_TRUE(r.act([] {}).empty());
}

// While a request is on the line, typing starts nothing; the size is read at every reply, so a
// size typed meanwhile applies to the block being read.
TEST(RamMonitor, ASizeTypedWhileReadingAppliesToThatBlock) {
  RamRig r;
  r.rig.cam.lateMs = 500;
  r.rig.cam.inject(camsim::Fault::LateReply);
  r.rig.forget();
  r.retype("RAMRAdr", "D600");
  r.retype("RamCount", "2");
  r.rig.settle(3000);
  EXPECT_EQ(r.rig.take(), requests(0xD600, 1));
  EXPECT_EQ(r.value("Memo1"), r.line(0xD600, 2));
  EXPECT_FALSE(r.busy());
}
