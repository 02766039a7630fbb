// A peer that floods the line with replies and garbage as fast as the terminal takes them: the
// tool keeps handling user actions promptly, its memory stays bounded, and once the flood
// stops it works normally.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "camsim/faithful.h"
#include "line_support.h"
#include "link/link.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "support/rig.h"

namespace {

// The far end of the line: a simulated camera that answers every command, and while `flooding`
// also pours out valid replies mixed with random bytes without waiting for anything.
class FloodingPeer {
 public:
  FloodingPeer() {
    camsim::installFaithfulHandlers(cam_);
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave = ptsname(master_);
    // A reply the camera really gives (the line settings), to be repeated in the flood.
    const uint8_t probe[7] = {0x89, 0x11, 0, 0, 0, 0, 0x66};
    reply_ = cam_.receive(probe, 7, 9600).bytes;
    cam_.commands.clear();
  }
  ~FloodingPeer() {
    stop();
    if (master_ >= 0) ::close(master_);
  }
  void start() { thread_ = std::thread([this] { run(); }); }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::string slave;
  std::atomic<bool> flooding{false};
  std::atomic<uint64_t> floodBytes{0};
  // Called on the peer's thread now and then during the flood.
  std::function<void()> onFloodTick;

 private:
  void run() {
    std::mt19937 rng(7);
    std::vector<uint8_t> chunk;
    int ticks = 0;
    while (!stopping_) {
      uint8_t in[256];
      ssize_t n = ::read(master_, in, sizeof in);
      if (n > 0) {
        camsim::Answer a = cam_.receive(in, static_cast<size_t>(n), 9600);
        if (!a.bytes.empty()) writeAll(a.bytes);
      }
      if (!flooding) {
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 5);
        continue;
      }
      chunk.clear();
      for (int k = 0; k < 32; ++k) {
        if (rng() % 2) {
          chunk.insert(chunk.end(), reply_.begin(), reply_.end());
        } else {
          for (int g = 0; g < 7; ++g) chunk.push_back(static_cast<uint8_t>(rng()));
        }
      }
      ssize_t w = ::write(master_, chunk.data(), chunk.size());
      if (w > 0) floodBytes += static_cast<uint64_t>(w);
      if (w <= 0) {
        pollfd p{master_, POLLOUT | POLLIN, 0};
        ::poll(&p, 1, 5);
      }
      if (++ticks % 64 == 0 && onFloodTick) onFloodTick();
    }
  }
  void writeAll(const std::vector<uint8_t>& bytes) {
    size_t off = 0;
    for (int tries = 0; off < bytes.size() && tries < 1000; ++tries) {
      ssize_t w = ::write(master_, bytes.data() + off, bytes.size() - off);
      if (w > 0) {
        off += static_cast<size_t>(w);
      } else {
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 5);
      }
    }
  }

  camsim::Camera cam_{9600, 1};
  int master_ = -1;
  std::vector<uint8_t> reply_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

TEST(Flood, TheToolStaysResponsiveBoundedAndSaneUnderAFlood) {
  FloodingPeer peer;
  ASSERT_FALSE(peer.slave.empty());
  peer.start();
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump(scheduler);
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  velnor::qt::QtSerialPort port(peer.slave);
  velnor::MainWindow mw(scheduler, dialogs, screen, port, velnor::Level::Debug);
  mw.FormCreate(0);
  mw.form.show();
  auto timer = [&](const char* t) { return mw.form.get<tk::Timer>(t).running(); };
  auto idle = [&] { return mw.link->busy() == 0 && !timer("PONTimer1") && !timer("PONTimer2"); };
  ASSERT_TRUE(pump.waitFor(8000, [&] { return mw.link->repliesReceived >= 2 && idle(); }));

  // User actions queued from outside the loop while the flood runs: each must run promptly.
  std::mutex m;
  std::vector<int64_t> latenciesMs;
  std::atomic<int> queued{0};
  QObject* gui = QCoreApplication::instance();
  peer.onFloodTick = [&] {
    if (queued.load() > 0) return;  // one at a time, as a person clicks
    ++queued;
    auto posted = std::make_shared<QElapsedTimer>();
    posted->start();
    QMetaObject::invokeMethod(gui, [&, posted] {
      {
        std::lock_guard<std::mutex> lock(m);
        latenciesMs.push_back(posted->elapsed());
      }
      // The action itself: a person changes page during the flood.
      mw.PageControl1->userSelect(mw.PageControl1->activeIndex() == 0 ? 1 : 0);
      --queued;
    }, Qt::QueuedConnection);
  };

  long rssBefore = line_rig::residentKb();
  uint64_t repliesBefore = mw.link->repliesReceived;
  peer.flooding = true;
  pump.waitFor(3000, [] { return false; });
  peer.flooding = false;
  peer.onFloodTick = nullptr;
  pump.waitFor(300, [] { return false; });
  long rssAfter = line_rig::residentKb();

  std::vector<int64_t> lat;
  {
    std::lock_guard<std::mutex> lock(m);
    lat = latenciesMs;
  }
  ASSERT_GE(lat.size(), 5u) << "too few actions queued during the flood";
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer build runs the receive path two to three times slower; the plain build holds
  // the user's 100 ms.
  constexpr int64_t kResponseMs = 300;
#else
  constexpr int64_t kResponseMs = 100;
#endif
  EXPECT_LT(*std::max_element(lat.begin(), lat.end()), kResponseMs) << "slowest queued action (ms)";
  EXPECT_GT(peer.floodBytes.load(), 100000u);
  // Replies among the garbage are not read: after a spoiled frame nothing is until the line
  // falls quiet, and a flood never does. What matters is that the tool answers its user meanwhile
  // and reads the line normally once the flood stops (below).
  (void)repliesBefore;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in quarantine (up to 256 MB), so resident memory here
  // grows with what was freed, not with what is held; the plain build makes this check.
  (void)rssAfter;
  (void)rssBefore;
#else
  EXPECT_LT(rssAfter - rssBefore, 32 * 1024) << "kB grown during the flood";
#endif
  EXPECT_TRUE(port.isOpen());
  EXPECT_TRUE(dialogs.shown.empty());

  // Afterwards "Cancel" starts the link again and the page is read as usual.
  mw.form.get<tk::Button>("CancelPush").userClick();
  uint64_t afterFlood = mw.link->repliesReceived;
  EXPECT_TRUE(pump.waitFor(5000, [&] { return mw.link->repliesReceived >= afterFlood + 2 && idle(); }));
  EXPECT_EQ(screen.cursor(), tk::Cursor::Default);
}

}  // namespace
