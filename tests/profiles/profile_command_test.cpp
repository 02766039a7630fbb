// The command line's profile operations on one camera and on a site of cameras, one per port.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/idle.h"
#include "automation/script_dialogs.h"
#include "automation/virtual_pump.h"
#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "profiles/profile_command.h"
#include "shell/app.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace fs = std::filesystem;
using namespace velnor::profiles;

namespace {

// Cameras on Com1..Com3, each behind its own port.
struct Site {
  tk::VirtualClock clock;
  std::ostringstream out, err;
  velnor::automation::ScriptDialogs dialogs{out};
  tk::Screen screen;
  std::array<camsim::Camera, 3> cams;
  velnor::automation::VirtualPump pump{clock};
  // Members are built in declaration order; app comes after clock, dialogs, screen, cams and pump,
  // which its constructor and options() use, so moving app above them would hand it unbuilt
  // objects.
  velnor::App app;
  fs::path dir;

  // Each camera gets the faithful handlers; dir is a fresh directory under the system temp path
  // named from the gtest random seed and the running test's name, so tests do not share files.
  Site() : app(clock, dialogs, screen, options()) {
    for (auto& c : cams) camsim::installFaithfulHandlers(c);
    dir = fs::temp_directory_path() / ("velnor-profile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  // Removes the directory together with every file the test wrote into it.
  ~Site() { fs::remove_all(dir); }

  // The output streams are emptied first so each call's text is checked alone. Port n maps to
  // cams[n-1], so the default {1} means the first camera, and each camera gets a factory that
  // opens a new loopback port when asked. The fixed tool version and date make the saved header
  // predictable for the prefix check.
  int run(ProfileOp op, const std::string& file, std::vector<int> ports = {1}) {
    out.str({});
    err.str({});
    ProfileRun r;
    r.op = op;
    r.path = (dir / file).string();
    for (int n : ports) {
      r.cameras.push_back({"Com" + std::to_string(n), n, [this, n] {
                             return std::make_unique<camsim::LoopbackPort>(cams[static_cast<size_t>(n - 1)], clock);
                           }});
    }
    r.toolVersion = "test";
    r.date = "2026-12-13 12:00";
    return runProfile({clock, dialogs, pump}, r, out, err);
  }
  std::string read(const std::string& file) {
    std::ifstream in(dir / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream truncates any earlier file and is flushed and closed at the end of the
  // statement.
  void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }

 private:
  // The window's own connections use the same port-to-camera mapping as run, at level All.
  velnor::AppOptions options() {
    velnor::AppOptions o;
    o.level = velnor::Level::All;
    o.pump = &pump;
    o.toolVersion = "test";
    o.openPort = [this](int n) { return std::make_unique<camsim::LoopbackPort>(cams[static_cast<size_t>(n - 1)], clock); };
    return o;
  }
};

// Replaces only the first match; when the text is absent it records a non-fatal failure naming it
// and returns the text unchanged. Callers wrap each setting in newlines so a whole line matches
// rather than a longer key that ends the same way.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// Save, compare unchanged (0), compare changed (1, listing each), apply (0, each verified), a
// refused file (2, naming the line, nothing sent).
TEST(ProfileCommand, SaveCompareApplyAndARefusedFile) {
  // Exit codes seen here: kProfileDone for save, an unchanged compare and a successful apply;
  // kProfileDiffers for the edited file; kProfileRefused for a file with a calibration setting and
  // for one that does not exist.
  Site s;
  ASSERT_EQ(s.run(ProfileOp::Save, "cam.vpr"), kProfileDone) << s.out.str() << s.err.str();
  const std::string saved = s.read("cam.vpr");
  // rfind from position 0 can only match at the start, so this checks that the three header lines
  // open the file.
  EXPECT_EQ(saved.rfind("# VELNOR camera profile\n# tool test\n# saved 2026-12-13 12:00\n", 0), 0u) << saved;
  EXPECT_NE(s.out.str().find("settings saved to"), std::string::npos) << s.out.str();
  EXPECT_EQ(s.run(ProfileOp::Compare, "cam.vpr"), kProfileDone) << s.out.str();
  EXPECT_NE(s.out.str().find("no differences"), std::string::npos);

  // Two lines edited, AGCBar 0 to 6 and Gamma 0 to 1, which is why the messages below count 2.
  s.write("new.vpr", replaced(replaced(saved, "\nEASY/AGCBar = 0\n", "\nEASY/AGCBar = 6\n"), "\nOth/Gamma = 0\n", "\nOth/Gamma = 1\n"));
  EXPECT_EQ(s.run(ProfileOp::Compare, "new.vpr"), kProfileDiffers);
  EXPECT_NE(s.out.str().find("EASY/AGCBar\tprofile 6, camera 0\n"), std::string::npos) << s.out.str();
  EXPECT_NE(s.out.str().find("2 settings differ"), std::string::npos) << s.out.str();
  EXPECT_EQ(s.run(ProfileOp::Apply, "new.vpr"), kProfileDone) << s.out.str();
  EXPECT_NE(s.out.str().find("Oth/Gamma\t0 -> 1\twritten, verified"), std::string::npos) << s.out.str();
  EXPECT_NE(s.out.str().find("2 settings changed, all verified"), std::string::npos) << s.out.str();
  EXPECT_EQ(s.run(ProfileOp::Compare, "new.vpr"), kProfileDone) << s.out.str();

  // The camera's command count before the refused apply; the same count afterwards shows nothing
  // was sent.
  const size_t sent = s.cams[0].commands.size();
  s.write("bad.vpr", saved + "Fac/FAES = 1\n");
  EXPECT_EQ(s.run(ProfileOp::Apply, "bad.vpr"), kProfileRefused);
  EXPECT_NE(s.err.str().find("holds calibration"), std::string::npos) << s.err.str();
  EXPECT_NE(s.err.str().find("line "), std::string::npos) << s.err.str();
  EXPECT_EQ(s.cams[0].commands.size(), sent);
  EXPECT_EQ(s.run(ProfileOp::Apply, "missing.vpr"), kProfileRefused);
}

// A site: the cameras get the profile at once, each on its own link, and the table at the end has
// a line per camera; one that does not answer makes the run fail without stopping the others.
TEST(ProfileCommand, ASiteIsAppliedCameraByCameraWithALineEach) {
  Site s;
  ASSERT_EQ(s.run(ProfileOp::Save, "site.vpr"), kProfileDone) << s.out.str();
  s.write("site.vpr", replaced(s.read("site.vpr"), "\nEASY/SENSBar = 0\n", "\nEASY/SENSBar = 2\n"));
  // Com2's camera stops answering; the run returns kProfileNoCamera, yet Com1 and Com3 still get
  // their own lines.
  s.cams[1].silent = true;
  EXPECT_EQ(s.run(ProfileOp::Apply, "site.vpr", {1, 2, 3}), kProfileNoCamera);
  const std::string o = s.out.str();
  EXPECT_NE(o.find("camera\tCom1"), std::string::npos) << o;
  EXPECT_NE(o.find("camera\tCom2\t-\tno camera answered"), std::string::npos) << o;
  EXPECT_NE(o.find("camera\tCom3"), std::string::npos) << o;
  // Three cameras, so the table needs at least three lines.
  EXPECT_EQ(std::count(o.begin(), o.end(), '\n') >= 3, true);
  s.cams[1].silent = false;
  // A compare on the two that answered returns kProfileDone, so both took SENSBar 2 despite Com2's
  // failure.
  EXPECT_EQ(s.run(ProfileOp::Compare, "site.vpr", {1, 3}), kProfileDone) << s.out.str();
}

// The same from the window's menu "Camera": the file dialogs, a question before anything is
// written, and the result as a list.
TEST(ProfileCommand, TheMenuSavesComparesAndAppliesTheConnectedCamera) {
  Site s;
  // Connects through the port form, then waits, up to 20000 on the virtual pump, until the main
  // form exists and reports no busy reason.
  s.app.form2().get<tk::Button>("Com_Port_Go").userClick();
  ASSERT_TRUE(s.pump.waitFor(20000, [&] { return s.app.form1() && velnor::automation::busyReason(*s.app.form1()).empty(); }));
  tk::Form& form = s.app.form1()->form;
  const std::string path = (s.dir / "menu.vpr").string();
  // Dialog answers are queued in the order each menu action asks for them: a save path here; for
  // compare an open path then Ok; for apply an open path, the Yes or No question, then Ok.
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Save, path});
  form.get<tk::MenuItem>("ProfileSave1").userClick();
  EXPECT_NE(s.out.str().find("message Save Profile: "), std::string::npos) << s.out.str();
  EXPECT_NE(s.out.str().find("settings saved to " + path), std::string::npos) << s.out.str();
  ASSERT_NE(s.read("menu.vpr").find("\nEASY/SENSBar = 0\n"), std::string::npos);

  s.write("menu.vpr", replaced(s.read("menu.vpr"), "\nEASY/SENSBar = 0\n", "\nEASY/SENSBar = 3\n"));
  s.out.str({});
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Open, path});
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Ok, {}});
  form.get<tk::MenuItem>("ProfileCompare1").userClick();
  EXPECT_NE(s.out.str().find("message Compare with Profile: 1 settings differ from " + path), std::string::npos) << s.out.str();
  EXPECT_NE(s.out.str().find("list EASY/SENSBar\tprofile 3\tcamera 0"), std::string::npos) << s.out.str();

  // "No" to the question writes nothing.
  const size_t sent = s.cams[0].commands.size();
  // With No as the answer, every command sent after the count taken above must have bit 0x80 of
  // byte 1 clear, the read form used throughout these tests.
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Open, path});
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::No, {}});
  form.get<tk::MenuItem>("ProfileApply1").userClick();
  // Reads only: the camera's version, asked before the question.
  for (size_t i = sent; i < s.cams[0].commands.size(); ++i) EXPECT_EQ(s.cams[0].commands[i][1] & 0x80, 0) << i;

  s.out.str({});
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Open, path});
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Yes, {}});
  s.dialogs.queue({velnor::automation::ScriptDialogs::Queued::Ok, {}});
  form.get<tk::MenuItem>("ProfileApply1").userClick();
  EXPECT_NE(s.out.str().find("message Apply Profile: 1 settings changed, all verified"), std::string::npos) << s.out.str();
  EXPECT_NE(s.out.str().find("list EASY/SENSBar\t0 -> 3\twritten, verified"), std::string::npos) << s.out.str();
  // After a fully verified apply the status bar carries no note.
  EXPECT_EQ(s.app.form1()->StatusBar1->note(), "");
}

// A site file names a camera per line; a line that is neither a device nor an address refuses it.
TEST(ProfileCommand, ASiteFileNamesACameraPerLine) {
  // Comment and blank lines are skipped and surrounding spaces trimmed; the remaining devices and
  // addresses are kept in file order.
  const SiteFile good = parseSiteFile(
      "# the gate\n/dev/ttyUSB0\n\n  rfc2217://10.0.0.5:4001  \ntcp://cam-7:2000\nrfc2217+tls://cam-8.site.example:4003\n");
  EXPECT_EQ(good.error, "");
  EXPECT_EQ(good.devices, (std::vector<std::string>{"/dev/ttyUSB0", "rfc2217://10.0.0.5:4001", "tcp://cam-7:2000",
                                                    "rfc2217+tls://cam-8.site.example:4003"}));
  // Each bad text must yield an error containing the expected part: a bare name that is neither
  // device nor address, addresses without a port, and a file of comments alone.
  const std::pair<const char*, const char*> bad[] = {
      {"/dev/ttyUSB0\nttyUSB1\n", "line 2: \"ttyUSB1\" is neither"},
      {"rfc2217://camera\n", "line 1: "},
      {"tcp+tls://camera\n", "line 1: no port in \"tcp+tls://camera\": write tcp+tls://HOST:PORT"},
      {"# nothing\n", "no camera"},
  };
  for (const auto& [text, says] : bad) {
    const SiteFile f = parseSiteFile(text);
    EXPECT_NE(f.error.find(says), std::string::npos) << text << " -> " << f.error;
  }
}

// A profile saved from a camera of another firmware version is not applied unless forced.
TEST(ProfileCommand, AnotherFirmwareVersionNeedsForce) {
  Site s;
  ASSERT_EQ(s.run(ProfileOp::Save, "v.vpr"), kProfileDone) << s.out.str();
  const std::string saved = s.read("v.vpr");
  // The saved file records the camera's version on a comment line, which the apply compares
  // against the connected camera.
  ASSERT_NE(saved.find("# camera version \"ZARTIN SAMPLE 2005.05\"\n"), std::string::npos) << saved;
  // The version and one setting are both changed, so the refused apply has something it would
  // otherwise write.
  s.write("v.vpr", replaced(replaced(saved, "ZARTIN SAMPLE 2005.05", "ZARTIN V-02 R-01 2005.09"), "\nEASY/SENSBar = 0\n",
                            "\nEASY/SENSBar = 2\n"));
  const size_t sent = s.cams[0].commands.size();
  EXPECT_EQ(s.run(ProfileOp::Apply, "v.vpr"), kProfileRefused);
  EXPECT_NE(s.out.str().find("nothing written (--force applies it)"), std::string::npos) << s.out.str();
  // Reads only: the status read and the pages the connection start-up reads.
  for (size_t i = sent; i < s.cams[0].commands.size(); ++i) EXPECT_EQ(s.cams[0].commands[i][1] & 0x80, 0) << i;
  // Built by hand because run has no force option; Com1 is mapped to the first camera as run does.
  ProfileRun forced;
  forced.op = ProfileOp::Apply;
  forced.path = (s.dir / "v.vpr").string();
  forced.force = true;
  forced.cameras.push_back({"Com1", 1, [&s] { return std::make_unique<camsim::LoopbackPort>(s.cams[0], s.clock); }});
  EXPECT_EQ(runProfile({s.clock, s.dialogs, s.pump}, forced, s.out, s.err), kProfileDone) << s.out.str();
}
