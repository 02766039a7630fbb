// "GO" to a camera met before tries the line it answered on last, with the start-up's own first
// frame, and goes on at once when it answers; otherwise the search runs as on a first meeting.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "automation/idle.h"
#include "automation/script_dialogs.h"
#include "automation/virtual_pump.h"
#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "shell/app.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace {

struct Reconnect {
  tk::VirtualClock clock;
  std::ostringstream out;
  velnor::automation::ScriptDialogs dialogs{out};
  tk::Screen screen;
  camsim::Camera cam;
  std::map<std::string, velnor::RememberedLine> remembered;
  velnor::App app;
  velnor::automation::VirtualPump pump{clock};

  explicit Reconnect(int camBaud) : cam(camBaud, 1), app(clock, dialogs, screen, options()) {
    camsim::installFaithfulHandlers(cam);
  }

  // "GO" until the home page's read has run (the start-up's timers done, no command outstanding):
  // how long it took.
  int64_t go() {
    if (app.form1()) app.form1()->ExitClick();
    const int64_t start = clock.nowMs();
    app.form2().get<tk::Button>("Com_Port_Go").userClick();
    pump.waitFor(20000, [&] { return readDone(); });
    const int64_t took = clock.nowMs() - start;
    pump.waitFor(20000, [&] { return velnor::automation::busyReason(*app.form1()).empty(); });
    return took;
  }
  bool readDone() {
    auto& c = *mw().connection;
    return mw().link->busy() == 0 && !c.PONTimer1->running() && !c.PONTimer2->running() && !c.QuickTimer->running();
  }
  std::string key() const { return remembered.empty() ? std::string("<none>") : remembered.begin()->first; }
  velnor::MainWindow& mw() { return *app.form1(); }
  std::string rate() { return std::to_string(mw().connection->T_baud_rate->itemIndex()); }

 private:
  velnor::AppOptions options() {
    velnor::AppOptions o;
    o.level = velnor::Level::User;
    o.openPort = [this](int) { return std::make_unique<camsim::LoopbackPort>(cam, clock); };
    o.recallLine = [this](const std::string& port) -> std::optional<velnor::RememberedLine> {
      auto it = remembered.find(port);
      if (it == remembered.end()) return std::nullopt;
      return it->second;
    };
    o.rememberLine = [this](const std::string& port, const velnor::RememberedLine& l) { remembered[port] = l; };
    return o;
  }
};

}  // namespace

// At each rate: the first meeting searches (a tick and a settle, two seconds and more), and the
// next "GO" finds the camera with its one frame and reads the home page within a second.
TEST(Reconnect, ACameraMetBeforeIsReachedAtOnceAtEachRate) {
  for (int baud : {9600, 19200, 38400}) {
    Reconnect r(baud);
    const int64_t first = r.go();
    EXPECT_GE(first, 2000) << baud;
    ASSERT_EQ(r.remembered.size(), 1u) << baud;
    EXPECT_EQ(r.remembered.begin()->second.baud, baud);
    const size_t before = r.cam.commands.size();
    const int64_t again = r.go();
    EXPECT_LT(again, 1000) << baud;
    EXPECT_EQ(r.mw().StatusBar1->panel(0), "Comm. Connecting");
    ASSERT_GT(r.cam.commands.size(), before);
    // The start-up's own first frame, then the home page's chain.
    EXPECT_EQ(r.cam.commands[before][0], 0x89);
    EXPECT_EQ(r.cam.commands[before][1], 0x11);
    EXPECT_EQ(r.cam.commands[before + 1][0], 0x80);
  }
}

// A camera whose rate changed since, one that is gone, remembering turned off, and "Cancel".
TEST(Reconnect, AChangedGoneOrForgottenCameraIsSearchedFor) {
  {
    Reconnect r(9600);
    r.go();
    r.remembered[r.key()] = {38400, 1};
    EXPECT_GE(r.go(), 2000);
    EXPECT_EQ(r.rate(), "0");
    EXPECT_EQ(r.remembered[r.key()].baud, 9600);
  }
  {
    Reconnect r(38400);
    r.go();
    r.cam.silent = true;
    r.go();
    r.pump.waitFor(6000, [] { return false; });
    EXPECT_EQ(r.mw().StatusBar1->panel(0), velnor::kNotConnect);
  }
  {
    Reconnect r(38400);
    r.go();
    r.mw().RememberCameras->userClick();
    EXPECT_FALSE(r.mw().RememberCameras->checked());
    EXPECT_GE(r.go(), 2000) << "remembering is off: the search runs";
    r.mw().RememberCameras->userClick();
    EXPECT_LT(r.go(), 1000);
    // "Cancel" keeps the full start-up.
    const int64_t start = r.clock.nowMs();
    r.mw().form.get<tk::Button>("CancelPush").userClick();
    r.pump.waitFor(20000, [&] { return r.readDone(); });
    EXPECT_GE(r.clock.nowMs() - start, 2000);
  }
}

// The remembered line's one frame answered in any form the camera may use: an error reply of
// each form proves the rate as it does for the search, and the start-up goes on at that rate; a
// repeated answer is passed over; a late one leaves it to the search, which still finds the camera.
TEST(Reconnect, TheQuickFrameAnsweredInEveryFormTheCameraMayUse) {
  for (camsim::ErrorForm form : camsim::kErrorForms) {
    Reconnect r(19200);
    r.go();
    camsim::AnswerForms forms;
    forms.errorForm = form;
    r.cam.setForms(forms);
    r.cam.inject(camsim::Fault::ErrorReply);
    EXPECT_LT(r.go(), 1000) << static_cast<int>(form);
    EXPECT_EQ(r.rate(), "1");
    EXPECT_EQ(r.mw().link->busy(), 0);
  }
  {
    Reconnect r(19200);
    r.go();
    r.cam.inject(camsim::Fault::Duplicate);
    EXPECT_LT(r.go(), 1000);
    EXPECT_EQ(r.rate(), "1");
  }
  {
    Reconnect r(19200);
    r.go();
    r.cam.lateMs = 400;
    r.cam.inject(camsim::Fault::LateReply);
    r.go();
    EXPECT_EQ(r.rate(), "1");
    EXPECT_EQ(r.remembered[r.key()].baud, 19200);
  }
}
