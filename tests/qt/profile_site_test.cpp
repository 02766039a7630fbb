// A profile applied to a site on real lines at once: a camera on a pseudo-terminal, one behind
// ser2net over RFC 2217, and one that does not answer; the report has a line for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/offline_window.h"
#include "camsim/faithful.h"
#include "camsim/pty_server.h"
#include "link/net_address.h"
#include "net_support.h"
#include "profiles/profile_command.h"
#include "qt/net_serial_port.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "window_rig.h"

using namespace velnor::profiles;

// Each of three simulated cameras serves its own pseudo-terminal. The second is reached only
// through ser2net on a local TCP port.
TEST(ProfileSite, APseudoTerminalASer2netCameraAndASilentOneAtOnce) {
  const std::string dir = testfs::makeTempDir("profile-site");
  struct Served {
    camsim::Camera cam{19200, 1};
    camsim::PtyServer line{cam};
  };
  Served direct, behindServer, silent;
  for (Served* s : {&direct, &behindServer, &silent}) {
    camsim::installFaithfulHandlers(s->cam);
    std::string err;
    ASSERT_TRUE(s->line.open(&err)) << err;
  }
  // The silent flag is set after the line opens but before it starts serving, so that camera never
  // replies.
  silent.cam.silent = true;
  for (Served* s : {&direct, &behindServer, &silent}) s->line.start();
  // ser2net bridges behindServer's pseudo-terminal at 9600n81 to RFC 2217 on a free TCP port.
  net_rig::Ser2net server{dir};
  const int tcpPort = net_rig::freePort();
  std::string err;
  ASSERT_TRUE(server.start(tcpPort, "telnet(rfc2217),tcp,127.0.0.1," + std::to_string(tcpPort),
                           "serialdev," + behindServer.line.slavePath() + ",9600n81,local", &err))
      << err;
  const std::string url = "rfc2217://127.0.0.1:" + std::to_string(tcpPort);

  const std::string profile = dir + "/site.vpr";
  // The profile sets two settings, which every answering camera should change from 0.
  std::ofstream(profile) << "# a site's profile\nEASY/SENSBar = 4\nOth/Gamma = 1\n";
  ProfileRun run;
  run.op = ProfileOp::Apply;
  run.path = profile;
  const std::string directPath = direct.line.slavePath(), silentPath = silent.line.slavePath();
  // Each camera gets a factory for its own port type: QtSerialPort for pseudo-terminals and
  // NetSerialPort for the rfc2217 URL.
  run.cameras.push_back({directPath, 1, [directPath] { return std::make_unique<velnor::qt::QtSerialPort>(directPath); }});
  run.cameras.push_back({url, 2, [url] { return std::make_unique<velnor::qt::NetSerialPort>(*velnor::parseNetAddress(url).address); }});
  run.cameras.push_back({silentPath, 3, [silentPath] { return std::make_unique<velnor::qt::QtSerialPort>(silentPath); }});
  velnor::qt::QtScheduler scheduler;
  velnor::qt::QtPump pump{scheduler, 1};
  velnor::automation::NoDialogs dialogs;
  std::ostringstream out, errors;
  // The overall result is kProfileNoCamera because one camera stays silent, even though the other
  // two are written.
  EXPECT_EQ(runProfile({scheduler, dialogs, pump}, run, out, errors), kProfileNoCamera) << out.str() << errors.str();
  const std::string o = out.str();
  // Both answering cameras must report each change as written and verified, plus a summary line
  // with the camera's padded name and the count of settings changed.
  for (const std::string& cam : {directPath, url}) {
    EXPECT_NE(o.find(cam + "\tEASY/SENSBar\t0 -> 4\twritten, verified\n"), std::string::npos) << o;
    EXPECT_NE(o.find(cam + "\tOth/Gamma\t0 -> 1\twritten, verified\n"), std::string::npos) << o;
    EXPECT_NE(o.find("camera\t" + cam + "\t\"FRONT GATE          \"\t2 settings changed, all verified\n"), std::string::npos) << o;
  }
  // The silent camera still gets a summary line, with "-" in place of its name.
  EXPECT_NE(o.find("camera\t" + silentPath + "\t-\tno camera answered\n"), std::string::npos) << o;
  // The bridge is killed before the pseudo-terminals it holds open are stopped, and the temporary
  // folder is removed last.
  server.kill();
  for (Served* s : {&direct, &behindServer, &silent}) s->line.stop();
  std::filesystem::remove_all(dir);
}
