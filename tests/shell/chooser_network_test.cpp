// The port chooser's network field: an address there is what "GO" opens for the chosen port,
// a malformed one is refused under the field before anything connects, and the addresses used
// are remembered, most recent first.
#include <gtest/gtest.h>

#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "link/net_address.h"
#include "shell/app.h"
#include "support/rig.h"
#include "toolkit/control.h"

namespace {

struct ChooserRig {
  tk::VirtualClock clock;
  testing_rig::RecordingDialogs dialogs;
  tk::Screen screen;
  camsim::Camera cam;
  std::vector<std::string> opened;  // what "GO" opened: "ComN" or the address
  std::vector<std::vector<std::string>> saved;
  std::unique_ptr<velnor::App> app;

  explicit ChooserRig(std::vector<std::string> recent = {}) {
    camsim::installFaithfulHandlers(cam);
    velnor::AppOptions o;
    o.openPort = [this](int n) {
      opened.push_back("Com" + std::to_string(n));
      return std::make_unique<camsim::LoopbackPort>(cam, clock);
    };
    o.describePort = [](int n) { return "/dev/ttyS" + std::to_string(n - 1); };
    o.openAddress = [this](const std::string& a) {
      opened.push_back(a);
      return std::make_unique<camsim::LoopbackPort>(cam, clock, a);
    };
    o.recentAddresses = std::move(recent);
    o.saveRecentAddresses = [this](const std::vector<std::string>& r) { saved.push_back(r); };
    app = std::make_unique<velnor::App>(clock, dialogs, screen, std::move(o));
  }
  tk::Edit& field() { return app->form2().get<tk::Edit>("NetAddress"); }
  tk::ComboBox& recent() { return app->form2().get<tk::ComboBox>("NetRecent"); }
  std::string message() { return app->form2().get<tk::Label>("NetMessage").caption(); }
  std::string device() { return app->form2().get<tk::Label>("PortDevice").caption(); }
  void go() { app->form2().get<tk::Button>("Com_Port_Go").userClick(); }
  void exitMainWindow() { app->form1()->form.get<tk::Button>("Exit").userClick(); }
};

TEST(ChooserNetwork, AnAddressInTheFieldIsOpenedAndShownAndRemembered) {
  ChooserRig r({"tcp://10.0.0.9:2000"});
  EXPECT_EQ(r.recent().items(), std::vector<std::string>{"tcp://10.0.0.9:2000"});
  EXPECT_EQ(r.device(), "Com1 = /dev/ttyS0");
  r.app->form2().get<tk::RadioGroup>("Com_Port").userSelect(2);
  r.field().userEditText(" rfc2217://[fe80::2%eth0]:4001 ");
  EXPECT_EQ(r.device(), "Com3 = rfc2217://[fe80::2%eth0]:4001");
  EXPECT_EQ(r.message(), "");
  r.go();
  ASSERT_NE(r.app->form1(), nullptr);
  EXPECT_EQ(r.opened, std::vector<std::string>{"rfc2217://[fe80::2%eth0]:4001"});
  // The caption names the port as designed; the address is shown in the chooser.
  EXPECT_EQ(r.app->form1()->form.caption(), "VELNOR Com3");
  const std::vector<std::string> recent{"rfc2217://[fe80::2%eth0]:4001", "tcp://10.0.0.9:2000"};
  EXPECT_EQ(r.recent().items(), recent);
  ASSERT_EQ(r.saved.size(), 1u);
  EXPECT_EQ(r.saved[0], recent);

  // A recent address picked from the list fills the field; a used one moves to the front.
  r.exitMainWindow();
  r.recent().userSelect(1);
  EXPECT_EQ(r.field().text(), "tcp://10.0.0.9:2000");
  r.go();
  EXPECT_EQ(r.opened.back(), "tcp://10.0.0.9:2000");
  EXPECT_EQ(r.saved.back(), (std::vector<std::string>{"tcp://10.0.0.9:2000", "rfc2217://[fe80::2%eth0]:4001"}));

  // An empty field opens the port's device again.
  r.exitMainWindow();
  r.field().userClear();
  EXPECT_EQ(r.device(), "Com3 = /dev/ttyS2");
  r.go();
  EXPECT_EQ(r.opened.back(), "Com3");
}

TEST(ChooserNetwork, AMalformedAddressIsRefusedUnderTheFieldAndNothingOpens) {
  ChooserRig r;
  for (const char* bad : {"rfc2217://camera", "tcp://camera:0", "tcp://camera:70000", "ftp://camera:21", "tcp://ca mera:1"}) {
    SCOPED_TRACE(bad);
    r.field().userEditText(bad);
    EXPECT_EQ(r.message(), velnor::parseNetAddress(bad).error);
    EXPECT_FALSE(r.message().empty());
    EXPECT_EQ(r.device(), "Com1 = /dev/ttyS0");
    r.go();
    EXPECT_EQ(r.app->form1(), nullptr);
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(r.saved.empty());
    EXPECT_TRUE(r.dialogs.shown.empty());
  }
  r.field().userEditText("rfc2217://camera:4001");
  EXPECT_EQ(r.message(), "");
}

}  // namespace

// Enter in the address field presses "GO": with an address, as with the field left empty.
TEST(ChooserNetwork, EnterInTheFieldPressesGo) {
  ChooserRig r;
  r.field().userEditText("tcp://10.0.0.9:2000");
  r.field().userEnter();
  ASSERT_NE(r.app->form1(), nullptr);
  EXPECT_EQ(r.opened, std::vector<std::string>{"tcp://10.0.0.9:2000"});
  r.exitMainWindow();
  r.field().userClear();
  r.field().userEnter();
  ASSERT_NE(r.app->form1(), nullptr);
  EXPECT_EQ(r.opened.back(), "Com1");
}
