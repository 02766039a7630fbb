// The camera's line goes away (an adapter pulled) in the middle of everything that keeps the
// line busy: a page chain, a dump, an upload and each repeat loop. The tool must tell the user
// once, let go of the device, stay idle, keep no partial file, and pick the line up again with
// "Cancel" once the device is back at the same path.
#include <gtest/gtest.h>

#include <functional>

#include "line_support.h"
#include "qt/qt_serial_port.h"
#include "window_rig.h"

namespace {

using window_rig::commandLine;
using window_rig::filesIn;
using window_rig::transferStopped;

struct UnplugRig : window_rig::WindowRig<velnor::qt::QtSerialPort> {
  camsim::Camera cam{9600, 1};
  line_rig::Plug plug{cam, dir + "/camera"};

  UnplugRig() : WindowRig("unplug") {
    camsim::installFaithfulHandlers(cam);
    cut = [this] { plug.pull(); };
  }
  ~UnplugRig() {
    closeWindow();
    plug.pull();
  }

  bool start() {
    std::string err;
    if (!plug.plugIn(&err)) return false;
    openWindow(std::make_unique<velnor::qt::QtSerialPort>(plug.link()));
    return waitConnected(8000);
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
    r.arm(3);
    a.begin(r);
    ASSERT_TRUE(r.pump.waitFor(8000, [&] { return !r.plug.pluggedIn(); }))
        << "the activity never reached its third frame; boxes: " << r.dialogs.shown.size()
        << (r.dialogs.shown.empty() ? "" : " " + r.dialogs.shown[0].text + " " + r.dialogs.shown[0].detail);
    ASSERT_TRUE(r.pump.waitFor(3000, [&] { return !r.dialogs.shown.empty(); }));
    std::string gone = r.plug.lastSlave();

    // A few seconds of the event loop with the device gone: nothing spins, nothing more is said
    // than the line's failure and, for a dump or an upload, where it stopped.
    EXPECT_LT(r.idleCpuSeconds(2000), 0.5) << "CPU seconds over 2 s after the unplug";
    const size_t boxes = transferStopped(r, a.name);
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
    EXPECT_EQ(r.dialogs.shown.size(), boxes);
    if (a.loopBox) r.get<tk::CheckBox>(a.loopBox).userClick();
  }
}

}  // namespace
