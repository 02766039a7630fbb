// velnor: the port chooser, the main window and the push-switch panel on Qt, or an automation
// script run against them (see the command-line contract).
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QSettings>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/command_line.h"
#include "automation/runner.h"
#include "automation/script_dialogs.h"
#include "automation/trace_file.h"
#include "automation/virtual_pump.h"
#include "profiles/profile_command.h"
#include "camsim/camera.h"
#include "camsim/faithful.h"
#include "camsim/loopback_port.h"
#include "link/net_address.h"
#include "qt/language.h"
#include "qt/net_serial_port.h"
#include "qt/port_map.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_pump.h"
#include "qt/qt_scheduler.h"
#include "qt/qt_serial_port.h"
#include "qt/view.h"
#include "shell/app.h"
#include "toolkit/paths.h"
#include "toolkit/screen.h"
#include "toolkit/virtual_clock.h"

namespace {

using velnor::automation::CommandLine;

constexpr const char* kVersion = "velnor 0.1.0";

// The serial ports behind Com1..Com4: real devices, or a simulated camera each.
class Ports {
 public:
  Ports(const CommandLine& cl, tk::Scheduler& scheduler)
      : cl_(cl), scheduler_(scheduler), devices_(velnor::qt::listSerialDevices()) {}

  bool simulated(int n) const { return cl_.simulate && !cl_.ports.count(n); }

  std::string describe(int n) const {
    return simulated(n) ? "simulated camera" : velnor::qt::comDevice(n, devices_, cl_.ports);
  }

  std::unique_ptr<velnor::SerialPort> open(int n) {
    if (!simulated(n)) return openDevice(velnor::qt::comDevice(n, devices_, cl_.ports));
    auto& cam = cameras_[n];
    if (!cam) {
      cam = std::make_unique<camsim::Camera>(cl_.simBaud, cl_.simStop);
      camsim::installFaithfulHandlers(*cam);
    }
    return std::make_unique<camsim::LoopbackPort>(*cam, scheduler_);
  }

  // A device path, or a serial device server's address (checked before it gets here).
  static std::unique_ptr<velnor::SerialPort> openDevice(const std::string& device) {
    if (velnor::looksLikeNetAddress(device)) {
      if (auto parsed = velnor::parseNetAddress(device); parsed.address) {
        return std::make_unique<velnor::qt::NetSerialPort>(*parsed.address, velnor::qt::NetSerialPort::kConnectTimeoutMs,
                                                           tls);
      }
    }
    return std::make_unique<velnor::qt::QtSerialPort>(device);
  }

  // --ca, --cert and --key, for every rfc2217+tls:// and tcp+tls:// address of the run.
  static inline velnor::qt::TlsFiles tls;

 private:
  const CommandLine& cl_;
  tk::Scheduler& scheduler_;
  std::vector<std::string> devices_;
  // One camera per port for the whole run: a second "GO" finds it as the first left it.
  std::map<int, std::unique_ptr<camsim::Camera>> cameras_;
};

int usageError(const std::string& error) {
  std::cerr << "velnor: " << error << '\n' << velnor::automation::usageText();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = velnor::automation::parseCommandLine(args);
  if (!parsed.commandLine) return usageError(parsed.error);
  CommandLine cl = *parsed.commandLine;
  // Every settings page shows at the level "all", unless a level is asked for.
  if (cl.profileOp && !cl.levelGiven) cl.level = velnor::Level::All;
  if (cl.help) {
    std::cout << velnor::automation::usageText();
    return 0;
  }
  if (cl.version) {
    std::cout << kVersion << '\n';
    return 0;
  }
  // Without a script nothing could ever drive a window that is not shown.
  if (cl.headless && !cl.script && !cl.profileOp) return usageError("--headless needs --script or a profile");
  Ports::tls = {cl.caFile.value_or(""), cl.certFile.value_or(""), cl.keyFile.value_or("")};

  std::string scriptText;
  if (cl.script) {
    std::string error;
    if (!velnor::automation::readScriptText(*cl.script, scriptText, error)) {
      std::cerr << "velnor: " << error << '\n';
      return 2;
    }
  }

  if (cl.headless) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A headless run (a CI job, a production-line script) often has no session runtime folder;
    // give Qt a private one instead of a warning on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
      QByteArray dir = QByteArray("/tmp/velnor-runtime-") + QByteArray::number(static_cast<qulonglong>(getuid()));
      ::mkdir(dir.constData(), 0700);
      qputenv("XDG_RUNTIME_DIR", dir);
    }
  }
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("velnor");
  QApplication::setApplicationVersion("0.1.0");
  velnor::qt::useLanguage(cl.lang ? *cl.lang : velnor::qt::languageOf(QLocale::system()));
  // Closing the port chooser ends the run, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
  // TLS files that cannot serve are a bad value, refused before anything connects.
  if (std::string why = velnor::qt::tlsFilesError(Ports::tls); !why.empty()) return usageError(why);

  // A script whose every port is simulated runs on virtual time: as fast as the work allows.
  bool virtualTime = cl.headless && (cl.script || cl.profileOp) && cl.simulate && cl.ports.empty() && !cl.site;
  std::unique_ptr<tk::Scheduler> scheduler;
  std::unique_ptr<velnor::automation::Pump> pump;
  if (virtualTime) {
    auto clock = std::make_unique<tk::VirtualClock>();
    pump = std::make_unique<velnor::automation::VirtualPump>(*clock);
    scheduler = std::move(clock);
  } else {
    scheduler = std::make_unique<velnor::qt::QtScheduler>();
    pump = std::make_unique<velnor::qt::QtPump>(*scheduler);
  }

  std::unique_ptr<velnor::automation::TraceFile> trace;
  if (cl.trace) {
    tk::Scheduler* s = scheduler.get();
    trace = std::make_unique<velnor::automation::TraceFile>(*cl.trace, [s] { return s->nowMs(); });
    if (!trace->ok()) {
      std::cerr << "velnor: " << trace->error() << '\n';
      return 2;
    }
  }

  std::unique_ptr<tk::Dialogs> dialogs;
  velnor::automation::ScriptDialogs* scriptDialogs = nullptr;
  if (cl.script || cl.profileOp) {
    auto d = std::make_unique<velnor::automation::ScriptDialogs>(std::cout);
    scriptDialogs = d.get();
    dialogs = std::move(d);
  } else {
    dialogs = std::make_unique<velnor::qt::QtDialogs>();
  }

  tk::Screen screen;
  Ports ports(cl, *scheduler);
  velnor::AppOptions options;
  options.level = cl.level;
  options.openPort = [&ports](int n) { return ports.open(n); };
  options.describePort = [&ports](int n) { return ports.describe(n); };
  options.openAddress = [](const std::string& address) { return Ports::openDevice(address); };
  // The recent network addresses live in the user's settings file (~/.config/velnor/velnor.conf).
  QSettings settings("velnor", "velnor");
  for (const QString& a : settings.value("network/recent").toStringList()) options.recentAddresses.push_back(a.toStdString());
  options.saveRecentAddresses = [&settings](const std::vector<std::string>& recent) {
    QStringList list;
    for (const std::string& a : recent) list << QString::fromStdString(a);
    settings.setValue("network/recent", list);
    settings.sync();
  };
  // The line each port's camera answered on last, kept in the same settings file. Scripts and
  // profile runs start up the same way every time: they never try a remembered line.
  const bool scripted = cl.script || cl.profileOp;
  options.rememberLines = !cl.noRemember && !scripted && settings.value("lines/remember", true).toBool();
  options.saveRememberLines = [&settings](bool on) {
    settings.setValue("lines/remember", on);
    settings.sync();
  };
  options.recallLine = [&settings](const std::string& port) -> std::optional<velnor::RememberedLine> {
    const QStringList v = settings.value("lines/" + QString::fromStdString(port).toUtf8().toBase64()).toStringList();
    if (v.size() != 2) return std::nullopt;
    return velnor::RememberedLine{v[0].toInt(), v[1].toInt()};
  };
  options.rememberLine = [&settings](const std::string& port, const velnor::RememberedLine& line) {
    settings.setValue("lines/" + QString::fromStdString(port).toUtf8().toBase64(),
                      QStringList{QString::number(line.baud), QString::number(line.stopBits)});
    settings.sync();
  };
  options.pump = pump.get();
  options.toolVersion = kVersion;
  velnor::App app(*scheduler, *dialogs, screen, options);

  app.onMainWindowCreated = [t = trace.get(), resend = !cl.noResend, verify = !cl.noVerify](velnor::MainWindow& mw) {
    if (t) t->attach(*mw.link);
    if (!resend) mw.setResends(false);
    if (!verify) mw.setVerify(false);
  };
  auto form2Closed = app.form2().onClose;
  app.form2().onClose = [form2Closed] {
    if (form2Closed) form2Closed();
    QCoreApplication::quit();
  };

  std::unique_ptr<velnor::qt::View> view;
  if (!cl.headless) view = std::make_unique<velnor::qt::View>(app);

  int status;
  if (cl.script) {
    velnor::automation::ScriptRunner runner(app, *scriptDialogs, *pump, std::cout, std::cerr);
    status = runner.run(scriptText);
  } else if (cl.profileOp) {
    velnor::profiles::ProfileRun run;
    run.op = *cl.profileOp == "save"      ? velnor::profiles::ProfileOp::Save
             : *cl.profileOp == "compare" ? velnor::profiles::ProfileOp::Compare
                                          : velnor::profiles::ProfileOp::Apply;
    run.path = *cl.profilePath;
    run.level = cl.level;
    run.toolVersion = kVersion;
    run.date = tk::localTimeText();
    run.force = cl.force;
    for (const auto& [n, device] : cl.ports) {
      run.cameras.push_back({"Com" + std::to_string(n) + " " + ports.describe(n), n, [&ports, n = n] { return ports.open(n); }});
    }
    if (cl.site) {
      std::string error, text;
      if (!velnor::automation::readScriptText(*cl.site, text, error)) {
        std::cerr << "velnor: " << error << '\n';
        return 2;
      }
      velnor::profiles::SiteFile site = velnor::profiles::parseSiteFile(text);
      if (!site.error.empty()) {
        std::cerr << "velnor: " << *cl.site << ": " << site.error << '\n';
        return 2;
      }
      for (const std::string& device : site.devices) {
        // Each camera of a site has a main window of its own; its number only names it.
        const int n = static_cast<int>(run.cameras.size()) + 1;
        run.cameras.push_back({device, n, [device] { return Ports::openDevice(device); }});
      }
    }
    if (run.cameras.empty()) run.cameras.push_back({"Com1 " + ports.describe(1), 1, [&ports] { return ports.open(1); }});
    status = velnor::profiles::runProfile({*scheduler, *dialogs, *pump, app.onMainWindowCreated}, run, std::cout, std::cerr);
  } else {
    status = QApplication::exec();
  }
  view.reset();
  return status;
}
