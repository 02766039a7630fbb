// The camera's line goes away (an adapter pulled) in the middle of everything that keeps the
// line busy: a page chain, a dump, an upload and each repeat loop. The tool must tell the user
// once, let go of the device, stay idle, keep no partial file, and pick the line up again with
// "Cancel" once the device is back at the same path.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "line_support.h"
#include "link/link.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "shell/main_window.h"
#include "support/rig.h"
#include "support/small_disk.h"
#include "toolkit/control.h"

namespace {

std::string commandLine(uint8_t c0, int address, int word) {
  char b[16];
  std::snprintf(b, sizeof b, "%02X%04X%04X\r\n", c0, address, word);
  return b;
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct UnplugRig {
  std::string dir = testfs::makeTempDir("unplug");
  camsim::Camera cam{9600, 1};
  line_rig::Plug plug{cam, dir + "/camera"};
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler};
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  std::unique_ptr<velnor::qt::QtSerialPort> port;
  std::unique_ptr<velnor::MainWindow> mw;
  int lineErrors = 0;
  // Pulls the adapter as the Nth frame of an action goes on the line (0: never).
  int pullAtFrame = 0;
  int framesSinceArm = 0;

  UnplugRig() {
    std::filesystem::create_directory(dir + "/files");
    camsim::installFaithfulHandlers(cam);
  }
  ~UnplugRig() {
    mw.reset();
    port.reset();
    plug.pull();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string files() const { return dir + "/files"; }

  bool start() {
    std::string err;
    if (!plug.plugIn(&err)) return false;
    port = std::make_unique<velnor::qt::QtSerialPort>(plug.link());
    mw = std::make_unique<velnor::MainWindow>(scheduler, dialogs, screen, *port, velnor::Level::Debug);
    auto inner = port->onLineError;
    port->onLineError = [this, inner] {
      ++lineErrors;
      if (inner) inner();
    };
    mw->link->trace = [this](const char* dir, const std::string&) {
      if (std::string(dir) != "TX" || pullAtFrame == 0) return;
      if (++framesSinceArm == pullAtFrame) {
        pullAtFrame = 0;
        plug.pull();
      }
    };
    mw->FormCreate(0);
    mw->form.show();
    return waitConnected(8000);
  }
  bool timerRunning(const char* name) { return mw->form.get<tk::Timer>(name).running(); }
  // The probe found the camera and the active page's read chain came back.
  bool waitConnected(int ms) {
    uint64_t before = mw->link->repliesReceived;
    return pump.waitFor(ms, [&] {
      return mw->link->repliesReceived >= before + 2 && settled();
    });
  }
  bool settled() { return !timerRunning("PONTimer1") && !timerRunning("PONTimer2") && !timerRunning("BaudTimer1"); }
  bool waitIdle(int ms) {
    return pump.waitFor(ms, [&] { return mw->link->busy == 0 && settled(); });
  }
  void page(const std::string& caption) {
    mw->PageControl1->userSelect(mw->PageControl1->indexOfCaption(caption));
  }
  template <class T>
  T& get(const std::string& name) {
    return mw->form.get<T>(name);
  }
};

struct Activity {
  const char* name;
  const char* page;                        // shown and read before the action
  std::function<void(UnplugRig&)> begin;  // the action; the pull comes a few frames into it
  const char* loopBox;                     // the "Repeat" box that keeps it going, if any
};

TEST(Unplug, EveryBusyActivityFailsOnceStaysIdleAndCancelPicksTheLineUpAgain) {
  UnplugRig r;
  ASSERT_TRUE(r.start());
  std::string source = r.files() + "/upload.dat";
  std::string sourceBytes;
  for (int a = 0; a < 1023; ++a) sourceBytes += commandLine(0x92, a, 0x1000 + a);
  sourceBytes += "8F00000000\r\n";
  testfs::writeAll(source, sourceBytes);

  auto tickAndShow = [](const char* box, const char* page) {
    return [box, page](UnplugRig& r) {
      r.get<tk::CheckBox>(box).userClick();
      r.page(page);
    };
  };
  auto tickWithShortestInterval = [](const char* box, const char* interval) {
    return [box, interval](UnplugRig& r) {
      r.get<tk::RadioGroup>(interval).userSelect(0);
      r.get<tk::CheckBox>(box).userClick();
    };
  };
  const Activity activities[] = {
      {"page chain", "EASY", [](UnplugRig& r) { r.page("ALC"); }, nullptr},
      {"dump", "EEP",
       [](UnplugRig& r) {
         r.dialogs.files.push_back(r.files() + "/dump.dat");
         r.get<tk::Button>("CtoP").userClick();
       },
       nullptr},
      {"upload", "EEP",
       [&](UnplugRig& r) {
         r.dialogs.files.push_back(source);
         r.get<tk::Button>("PtoC0").userClick();
       },
       nullptr},
      {"ALC monitor loop", "EASY", tickAndShow("IRepeat", "ALC"), "IRepeat"},
      {"colour detection loop", "EASY", tickAndShow("IRRepeat", "Col"), "IRRepeat"},
      {"lens test cycle", "Len", tickWithShortestInterval("Lens_Repeat", "Lens_Repeat_Time"), "Lens_Repeat"},
      {"position test cycle", "Pos", tickWithShortestInterval("Pos_Repeat", "Pos_Repeat_time"), "Pos_Repeat"},
  };

  for (const Activity& a : activities) {
    SCOPED_TRACE(a.name);
    r.page(a.page);
    ASSERT_TRUE(r.waitIdle(5000));
    r.dialogs.shown.clear();
    r.lineErrors = 0;
    r.framesSinceArm = 0;
    r.pullAtFrame = 3;
    a.begin(r);
    ASSERT_TRUE(r.pump.waitFor(8000, [&] { return !r.plug.pluggedIn(); }))
        << "the activity never reached its third frame; boxes: " << r.dialogs.shown.size()
        << (r.dialogs.shown.empty() ? "" : " " + r.dialogs.shown[0].text + " " + r.dialogs.shown[0].detail);
    ASSERT_TRUE(r.pump.waitFor(3000, [&] { return !r.dialogs.shown.empty(); }));
    std::string gone = r.plug.lastSlave();

    // A few seconds of the event loop with the device gone: nothing spins, nothing more is said.
    double cpu0 = line_rig::processCpuSeconds();
    r.pump.waitFor(2000, [] { return false; });
    double cpu = line_rig::processCpuSeconds() - cpu0;
    EXPECT_LT(cpu, 0.5) << "CPU seconds over 2 s after the unplug";
    std::string said;
    for (const auto& d : r.dialogs.shown) said += d.text + " / " + d.detail + "\n";
    ASSERT_EQ(r.dialogs.shown.size(), 1u) << said;
    EXPECT_EQ(r.dialogs.shown[0].caption, "VELNOR");
    EXPECT_EQ(r.dialogs.shown[0].text.rfind("入出力エラー", 0), 0u) << r.dialogs.shown[0].text;
    // The adapter took its device with it: that is the reason, not what an earlier call left.
    EXPECT_EQ(r.dialogs.shown[0].detail, r.plug.link() + ": No such file or directory");
    EXPECT_EQ(r.lineErrors, 1);
    EXPECT_FALSE(r.port->isOpen());
    EXPECT_EQ(line_rig::openDescriptorsOn(gone), 0) << "the tool still holds " << gone;
    // Neither a partial dump nor a temporary file; the upload's source untouched.
    EXPECT_EQ(filesIn(r.files()), std::vector<std::string>{"upload.dat"});
    EXPECT_EQ(testfs::readAll(source), sourceBytes);

    // The adapter is back at the same path: "Cancel" finds the camera and the page is read.
    std::string err;
    ASSERT_TRUE(r.plug.plugIn(&err)) << err;
    r.get<tk::Button>("CancelPush").userClick();
    EXPECT_TRUE(r.waitConnected(6000));
    EXPECT_TRUE(r.port->isOpen());
    EXPECT_EQ(r.dialogs.shown.size(), 1u);
    if (a.loopBox) r.get<tk::CheckBox>(a.loopBox).userClick();
  }
}

}  // namespace
