#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "link/command_names.h"
#include "link/connection.h"
#include "link/line_monitor.h"
#include "support/rig.h"
#include "support/small_disk.h"

using testing_rig::frame;
using testing_rig::Rig;
using velnor::LineEvent;
using velnor::LineKind;
using velnor::LineMonitor;

namespace {

std::vector<std::string> lines(const LineMonitor& m, int filter = -1) {
  std::vector<std::string> out;
  std::string t = m.text(filter), cur;
  for (char c : t) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

void feed(LineMonitor& m, LineKind kind, std::vector<uint8_t> bytes) {
  m.record(LineEvent{kind, bytes.data(), bytes.size()});
}

}  // namespace

TEST(LineMonitor, ShowsEveryKindOfLineEventWithItsMeaningAndRoute) {
  Rig rig;
  rig.connect();
  const LineMonitor& m = *rig.mw->monitor;
  std::vector<std::string> all;  // the frames: the port's own lines are tested on their own
  for (const std::string& l : lines(m)) {
    if (l.find("\tPORT\t") == std::string::npos) all.push_back(l);
  }
  ASSERT_GE(all.size(), 6u);
  // The probe's line-settings read at each rate until the camera's answers, which the start-up
  // keeps for itself; then the home page read routed to the home page's handler.
  EXPECT_EQ(all[0], "00:00:01.000\tTX\t8911 0000 0000 66\tComm read 11");
  EXPECT_EQ(all[2], "00:00:03.000\tTX\t8911 0000 0000 66\tComm read 11");
  EXPECT_EQ(all[3].substr(12), "\tRX\t8911 02CA 0000 9A\treply to Comm read 11: first contact: the connection start-up keeps its line settings");
  EXPECT_EQ(all[4].substr(12), "\tTX\t8000 0100 0000 7F\tTitle read 00 CidRead");
  EXPECT_EQ(all[5].substr(12), "\tRX\t8000 0100 0F00 70\treply to Title read 00 CidRead -> Trans_end_Cid");

  size_t before = m.size();
  // Acknowledge bytes, a stray run, and a reply whose checksum is wrong, between frames.
  rig.port.inject({0x06, 0x15, 0x0A, 0x0D, 0x80, 0x00, 0x41, 0x42, 0x00, 0x00, 0xFE});
  rig.settle();
  std::vector<std::string> now = lines(m);
  ASSERT_EQ(m.size(), before + 4);
  auto tail = [&](size_t i) { return now[before + i].substr(13); };
  EXPECT_EQ(tail(0), "ACK\t06\tacknowledge: ignored");
  EXPECT_EQ(tail(1), "NAK\t15\tnegative acknowledge: ignored");
  EXPECT_EQ(tail(2), "STRAY\t0A0D\tstray bytes");
  EXPECT_EQ(tail(3), "BAD\t8000 4142 0000 FE\tchecksum wrong: reply dropped, and what follows until the line is quiet");

  // Until the line is quiet, what follows a spoiled frame is stray, a whole frame included.
  rig.port.inject({0x81, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7E});
  rig.clock.runDue();
  ASSERT_EQ(m.size(), before + 5);
  EXPECT_EQ(lines(m)[before + 4].substr(13), "STRAY\t8100010000007E\tstray bytes");
}

TEST(LineMonitor, ReplyOnAPageWithNoHandlerAndErrorRepliesAreNamedSo) {
  Rig rig;
  rig.connect();
  rig.page("Wadj");
  rig.port.inject({0x81, 0x00, 0x01, 0x02, 0x03, 0x04, 0x75});
  rig.settle();
  rig.mw->connection->CancelPushClick();
  rig.connect();
  rig.mw->setResends(false);  // with resends on the read goes out again (AnswerForms)
  rig.cam.inject(camsim::Fault::ErrorReply);
  rig.page("ALC");
  std::string all = rig.mw->monitor->text(-1);
  EXPECT_NE(all.find("RX\t8100 0102 0304 75\treply to Exposure read 00 AGCRead -> no handler: the command stays outstanding"),
            std::string::npos) << all;
  EXPECT_NE(all.find("error reply to Exposure read 10 ALCRead -> Trans_end_ALC"), std::string::npos) << all;
}

TEST(LineMonitor, RingKeepsTheNewestEntriesUnderTheirNumbers) {
  int64_t now = 0;
  LineMonitor m([&] { return now; }, 3);
  for (int i = 0; i < 5; ++i) {
    now = i * 10;
    feed(m, LineKind::Sent, {0x81, static_cast<uint8_t>(i), 0, 0, 0, 0, 0});
  }
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(m.total(), 5u);
  EXPECT_EQ(m.at(0).bytes[1], 2);
  EXPECT_EQ(m.at(2).bytes[1], 4);
  EXPECT_EQ(m.at(2).ms, 40);
  // An entry keeps its number while the ring holds it.
  EXPECT_EQ(m.firstNumber(), 2u);
  EXPECT_EQ(m.find(1), nullptr);
  ASSERT_NE(m.find(3), nullptr);
  EXPECT_EQ(m.find(3)->bytes[1], 3);
  EXPECT_EQ(m.find(5), nullptr);

  // A reply that pushes the oldest entry out still learns where it was routed.
  feed(m, LineKind::Reply, {0x81, 0x04, 0, 0, 0, 0, 0x7B});
  m.routed("Trans_end_AGC");
  EXPECT_EQ(m.at(2).kind, LineKind::Reply);
  EXPECT_STREQ(m.at(2).handler, "Trans_end_AGC");
  EXPECT_TRUE(m.at(2).routed);
  EXPECT_EQ(m.find(5), &m.at(2));
}

// The link reports stray bytes read by read; a run is one entry with its first bytes and its
// length however long it goes on, so a burst of garbage leaves the frames before it in the ring.
TEST(LineMonitor, AStrayRunIsOneEntryWithItsLength) {
  int64_t now = 0;
  LineMonitor m([&] { return now; }, 10);
  feed(m, LineKind::Sent, {0x81, 0x10, 0, 0, 0, 0, 0x6F});
  feed(m, LineKind::Reply, {0x81, 0x10, 0, 0, 0, 0, 0x6F});
  now = 5;
  feed(m, LineKind::Stray, {0x0A, 0x0D});
  EXPECT_EQ(LineMonitor::line(m.at(2)), "00:00:00.005\tSTRAY\t0A0D\tstray bytes");
  std::vector<uint8_t> chunk(256);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i & 0x7F);
  for (int i = 0; i < 4000; ++i) {
    now = 10 + i;
    feed(m, LineKind::Stray, chunk);
  }
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m.at(0).kind, LineKind::Sent);
  EXPECT_EQ(m.at(1).kind, LineKind::Reply);
  EXPECT_EQ(m.at(2).length, 2u + 4000u * 256u);
  EXPECT_EQ(LineMonitor::line(m.at(2)),
            "00:00:00.005\tSTRAY\t0A0D000102030405...\t1024002 stray bytes, the first 8 shown");

  // Anything else between stray bytes ends the run; a released busy flag is no line traffic.
  feed(m, LineKind::Ack, {0x06});
  feed(m, LineKind::Stray, {0x41});
  feed(m, LineKind::Released, {});
  feed(m, LineKind::Stray, {0x42});
  feed(m, LineKind::BadChecksum, {0x81, 0x10, 0, 0, 0, 0, 0x00});
  feed(m, LineKind::Stray, {0x43});
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(LineMonitor::hexText(m.at(4)), "4142");
  EXPECT_EQ(LineMonitor::hexText(m.at(6)), "43");
}

TEST(LineMonitor, MemoryStaysFlatOverManyFrames) {
  LineMonitor m(nullptr);
  std::vector<uint8_t> f = {0x81, 0x00, 0, 0, 0, 0, 0x7F};
  for (int i = 0; i < 250000; ++i) feed(m, LineKind::Sent, f);
  EXPECT_EQ(m.size(), LineMonitor::kCapacity);
  EXPECT_EQ(m.capacity(), 100000u);
  EXPECT_EQ(m.total(), 250000u);
}

TEST(LineMonitor, ClassFilterKeepsAClassWithItsErrorRepliesOnly) {
  LineMonitor m(nullptr);
  feed(m, LineKind::Sent, {0x81, 0x10, 0, 0, 0, 0, 0x6F});
  feed(m, LineKind::Reply, {0xE1, 0x10, 0, 0, 0, 0, 0x0F});  // error reply to 0x81
  feed(m, LineKind::Sent, {0x82, 0x00, 0, 0, 0, 0, 0x7E});
  feed(m, LineKind::BadChecksum, {0x82, 0x00, 0, 0, 0, 0, 0x00});
  feed(m, LineKind::Stray, {0x0A});
  feed(m, LineKind::Ack, {0x06});
  struct Case {
    int filter;
    size_t count;
  } cases[] = {{-1, 6}, {0x81, 2}, {0x82, 2}, {0x90, 0}};
  for (const Case& c : cases) EXPECT_EQ(lines(m, c.filter).size(), c.count) << c.filter;
}

TEST(LineMonitor, SaveWritesTheFilteredLinesAndReportsAFailure) {
  Rig rig;
  rig.connect();
  std::string path = ::testing::TempDir() + "line_monitor_save.txt";
  rig.dialogs.files.push_back(path);
  ASSERT_TRUE(rig.mw->saveLineMonitor(rig.mw->monitor->text(0x80)));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[4096];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), rig.mw->monitor->text(0x80));
  EXPECT_NE(std::string(buf, n).find("Title read 00 CidRead"), std::string::npos);
  std::remove(path.c_str());

  rig.dialogs.files.push_back(std::string("/nonexistent-folder/monitor.txt"));
  EXPECT_FALSE(rig.mw->saveLineMonitor("x\n"));
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, velnor::kLineMonitorSaveError);
  EXPECT_FALSE(rig.dialogs.shown[0].detail.empty());

  EXPECT_FALSE(rig.mw->saveLineMonitor("x\n"));  // cancelled: nothing written, nothing said
  EXPECT_EQ(rig.dialogs.shown.size(), 1u);
}

// Every frame the tool sends must have a name in the monitor: every page's read chain and a
// change of every radio group and check box of every page, and the dumps, against the simulated
// camera.
TEST(LineMonitor, EveryCommandTheToolSendsHasAName) {
  Rig rig;
  rig.connect();
  // The dumps' reads, each run to its end into a scratch folder.
  std::string dir = testfs::makeTempDir("monitor");
  ASSERT_FALSE(dir.empty());
  rig.page("EEP");
  for (const char* dump : {"CtoP", "CDSPtoP", "Button8", "CDSPSendR"}) {
    rig.dialogs.files.push_back(dir + "/" + dump + ".dat");
    rig.get<tk::Button>(dump).userClick();
    rig.settle(30000);
    EXPECT_EQ(rig.mw->link->busy(), 0) << dump;
  }
  std::filesystem::remove_all(dir);
  auto& tabs = *rig.mw->PageControl1;
  for (tk::TabPage* p : tabs.pages()) {
    if (!p->tabVisible()) continue;
    rig.page(p->caption());
    for (auto& c : rig.mw->form.all()) {
      if (!c->reachable()) continue;
      if (auto* g = dynamic_cast<tk::RadioGroup*>(c.get()); g && g->items().size() > 1) {
        g->userSelect((g->itemIndex() + 1) % static_cast<int>(g->items().size()));
      } else if (auto* b = dynamic_cast<tk::CheckBox*>(c.get())) {
        b->userClick();
      } else {
        continue;
      }
      rig.settle();
      if (rig.mw->link->busy()) {
        rig.mw->connection->CancelPushClick();
        rig.connect();
      }
    }
  }
  std::set<int> classes;
  for (const camsim::Frame& f : rig.cam.commands) {
    EXPECT_FALSE(velnor::commandName(f[0], f[1], f[2]).empty()) << std::hex << int(f[0]) << " " << int(f[1]);
    classes.insert(f[0]);
  }
  EXPECT_GE(classes.size(), 12u);
  const LineMonitor& m = *rig.mw->monitor;
  for (size_t i = 0; i < m.size(); ++i) {
    EXPECT_NE(LineMonitor::meaning(m.at(i)).find("unknown"), 0u) << LineMonitor::line(m.at(i));
  }
}

// A memory's word is named by its address (C1..C2), as the register pages show it; a register
// class keeps its register byte.
TEST(LineMonitor, AMemoryWordIsNamedByItsAddress) {
  struct Case {
    uint8_t c0, c1, c2;
    const char* name;
  } cases[] = {
      {0x90, 0x01, 0xA3, "EEPROM 1 read word 01A3"},   {0x91, 0x00, 0x00, "EEPROM 1 read word 0000"},
      {0x92, 0x03, 0xFF, "EEPROM 1 write word 03FF"},  {0x93, 0x02, 0x10, "EEPROM 1 write word 0210"},
      {0x9B, 0x00, 0x10, "EEPROM 2 read word 0010"},   {0x9C, 0x02, 0x00, "EEPROM 2 write word 0200"},
      {0x9D, 0x00, 0xFE, "DSP EEPROM read word 00FE"}, {0x9E, 0x00, 0x01, "DSP EEPROM write word 0001"},
      {0x94, 0x12, 0x34, "DSP register read 12"},      {0x81, 0x10, 0x00, "Exposure read 10 ALCRead"},
  };
  for (const Case& c : cases) EXPECT_EQ(velnor::commandName(c.c0, c.c1, c.c2), c.name);

  // A reply echoes the address: it is named by it too.
  LineMonitor m(nullptr);
  feed(m, LineKind::Reply, {0x91, 0x01, 0xA3, 0x12, 0x34, 0, 0});
  m.routed("Trans_end_EEP");
  EXPECT_EQ(LineMonitor::meaning(m.at(0)), "reply to EEPROM 1 read word 01A3 -> Trans_end_EEP");
}

std::vector<std::string> lines(const LineMonitor& m, const LineMonitor::Filter& f) {
  std::vector<std::string> out;
  std::string t = m.text(f);
  for (size_t at = 0, end; (end = t.find('\n', at)) != std::string::npos; at = end + 1) out.push_back(t.substr(at, end - at));
  return out;
}

TEST(LineMonitor, ErrorsOnlyAndSearchPickTheLinesAskedFor) {
  LineMonitor m(nullptr);
  feed(m, LineKind::Sent, {0x81, 0x10, 0, 0, 0, 0, 0x6F});
  feed(m, LineKind::Reply, {0x81, 0x10, 0, 0, 0, 0, 0x6F});
  m.routed("Trans_end_ALC");
  feed(m, LineKind::Sent, {0x82, 0x00, 0, 0, 0, 0, 0x7E});
  m.notedSent("resent, try 2");
  feed(m, LineKind::Reply, {0xE2, 0x00, 0, 0, 0, 0, 0x1E});  // an error reply
  m.routed("Trans_end_Color");
  feed(m, LineKind::Reply, {0x82, 0x00, 0, 0, 0, 0, 0x7E});
  m.fated("repeats the answer already taken");
  feed(m, LineKind::Reply, {0x89, 0x11, 0x02, 0xCA, 0, 0, 0x9A});
  m.fated(velnor::kFirstContactFate);  // taken by the start-up: no trouble
  feed(m, LineKind::Reply, {0x81, 0x00, 0x01, 0x02, 0x03, 0x04, 0x75});
  m.routed(nullptr);  // no handler: the command stays outstanding
  feed(m, LineKind::BadChecksum, {0x82, 0x00, 0, 0, 0, 0, 0x00});
  feed(m, LineKind::Stray, {0x0A});
  feed(m, LineKind::Ack, {0x06});
  feed(m, LineKind::Ack, {0x15});

  auto directions = [&](const LineMonitor::Filter& f) {
    std::string d;
    for (const std::string& l : lines(m, f)) d += l.substr(13, l.find('\t', 13) - 13) + " ";
    return d;
  };
  struct Case {
    LineMonitor::Filter filter;
    std::string shown;
  } cases[] = {
      {{-1, true, ""}, "TX RX RX RX BAD STRAY NAK "},
      {{0x82, true, ""}, "TX RX RX BAD "},
      {{-1, false, "alc"}, "TX RX "},          // the meaning, case aside
      {{-1, false, "8200 0000 00"}, "TX RX BAD "},  // the frame
      {{-1, true, "TRY 2"}, "TX "},
      {{-1, false, "nothing like it"}, ""},
      {{-1, false, ""}, "TX RX TX RX RX RX RX BAD STRAY ACK NAK "},
  };
  for (const Case& c : cases) EXPECT_EQ(directions(c.filter), c.shown) << c.filter.search << " " << c.filter.errorsOnly;
}

// The port's opening, its line settings as the probe tries them, its closing and a line failure
// are entries of their own, between the frames they came between; the --trace file keeps frames
// only.
TEST(LineMonitor, PortOpenCloseAndLineSettingsAreRecorded) {
  Rig rig;
  rig.connect();
  const LineMonitor& m = *rig.mw->monitor;
  std::vector<std::string> port;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m.at(i).kind == LineKind::Port) port.push_back(LineMonitor::line(m.at(i)).substr(13));
  }
  ASSERT_GE(port.size(), 3u);
  EXPECT_EQ(port[0], "PORT\t\tport opened at 9,600 bps, 1 stop bit");
  EXPECT_EQ(port[1], "PORT\t\tline settings now 19,200 bps, 1 stop bit");
  EXPECT_EQ(port[2], "PORT\t\tline settings now 38,400 bps, 1 stop bit");
  for (const std::string& l : lines(m, 0x89)) EXPECT_EQ(l.find("PORT"), std::string::npos);  // no class

  struct Case {
    std::function<void()> act;
    std::string meaning;
    bool error;
  } cases[] = {
      {[&] { rig.mw->link->closePort(); }, "port closed", false},
      {[&] {
         rig.port.failNextOpen = "No such file or directory";
         rig.mw->link->CnctDataLink(0, 38400, 0);
       },
       "port could not be opened", true},
      {[&] { rig.mw->link->CnctDataLink(0, 38400, 1); }, "port opened at 38,400 bps, 2 stop bits", false},
      {[&] {
         rig.port.unplug();
         rig.settle();
       },
       "port closed: the line failed", true},
  };
  for (const Case& c : cases) {
    c.act();
    size_t last = m.size() - 1;
    while (last > 0 && m.at(last).kind != LineKind::Port) --last;
    EXPECT_EQ(LineMonitor::meaning(m.at(last)), c.meaning);
    EXPECT_EQ(LineMonitor::isError(m.at(last)), c.error) << c.meaning;
  }
}

// In the technician's words: a reply says which settings it showed, and a frame sent for a
// person's change says which setting it was.
TEST(LineMonitor, NamesTheSettingsAReplyShowsAndThePersonsChange) {
  Rig rig(velnor::Level::All);
  rig.connect();
  // The home page's read of the aperture gains names the first setting it shows and counts the
  // rest: the gains' radio groups and the two track bars.
  const LineMonitor& m = *rig.mw->monitor;
  std::string gains;
  for (const std::string& l : lines(m)) {
    if (l.find("\tRX\t8608 ") != std::string::npos) gains = l;
  }
  EXPECT_NE(gains.find("reply to System read 08 -> Trans_end_Cid: shows H-Gain and 3 more"), std::string::npos) << gains;

  auto& bar = rig.get<tk::TrackBar>("VGainBar");
  bar.userSlide(bar.position() == bar.max() ? bar.min() : bar.max());
  rig.settle();
  std::string sent;
  for (const std::string& l : lines(m)) {
    if (l.find("\tTX\t") != std::string::npos) sent = l;
  }
  EXPECT_NE(sent.find(", for APC \u2014 V-GAIN"), std::string::npos) << sent;
}
