/*
 * Builds the main window and wires its link, router, connection, line monitor, resender and topic
 * modules together in the constructor, then runs the level rules and the link start-up in
 * FormCreate. Closing, Cancel and Exit go through confirmStop, which asks before stopping a
 * resend-backed transfer or a profile run. FormClose and the destructor stop every timer and
 * detach the line so that nothing of the window reaches the port afterwards. The menu's profile,
 * switch panel and line monitor entries only call the std::function hooks the application sets.
 */
#include "shell/main_window.h"

#include "shell/tool_inputs.h"
#include "toolkit/atomic_file.h"
#include "toolkit/dialogs.h"
#include "toolkit/paths.h"
#include "toolkit/scheduler.h"
#include "toolkit/screen.h"

namespace velnor {
namespace {

struct TimerDecl {
  const char* name;
  int interval;
};

// The main window's timers; each belongs to the topic that handles it.
const TimerDecl kTimers[] = {
    {"PONTimer1", 1000},      {"PONTimer2", 1000},     {"BaudTimer1", 1000},   {"TrackTimer", 500},
    {"LensTimer1", 10000},    {"Lens_TestTimer1", 5000}, {"Pos_TestTimer1", 5000}, {"LensADJTimer", 2000},
    {"AutoKizuTimer", 1000},  {"WCLIPTimer", 1000},    {"BurstTimer", 1000},   {"Lens_adj_Timer", 1000},
    {"MASKTimer1", 1000},
};

}  // namespace

MainWindow::MainWindow(tk::Scheduler& scheduler, tk::Dialogs& dialogs, tk::Screen& screen, SerialPort& port,
                       Level level)
    : form("Form1", "VELNOR", 760, 618, &scheduler), dialogs_(dialogs), screen_(screen), port_(port), level_(level) {
  // The order matters: declareFrame creates PageControl1, StatusBar1 and IDUpDown, which
  // declarePages and the link below need, and the groups must exist before the modules fill them.
  declareFrame();
  declareTimers();
  pages = declarePages(*PageControl1);
  declareWadjPage(*pages.Wadj);
  declareLevelGroups(form);

  // The link is built before the router, connection and resender, which all take it by reference.
  link = std::make_unique<Link>(port, LinkUi{StatusBar1, &screen, IDUpDown, nullptr, &dialogs, &scheduler});
  router = std::make_unique<Router>(*link, session, *PageControl1, *StatusBar1);
  connection = std::make_unique<Connection>(*link, session, *router, form, *StatusBar1, *pages.TitleSheet,
                                            *pages.MotPara);
  // The receive mode selection lives on the home page.
  link->setCommMode(connection->CommMode);
  link->onValidReply = [this] { connection->onValidReply(); };
  PageControl1->onChange = [this] { router->PageControl1Change(); };
  monitor = std::make_unique<LineMonitor>([&scheduler] { return scheduler.nowMs(); });
  monitor->attach(*link, *router, &form);

  resender = std::make_unique<Resender>(*link, *PageControl1, *StatusBar1);
  ResendLostWords->setChecked(true);
  ResendLostWords->onClick = [this] { resender->setEnabled(ResendLostWords->checked()); };
  VerifyTransfers->setChecked(true);
  VerifyTransfers->onClick = [this] { resender->setVerify(VerifyTransfers->checked()); };
  // Each connection event stops a running resend with its own reason: start-up, cancel, reset or
  // the rate search.
  connection->startupResets.push_back([this] { resender->stop(Resender::Stop::StartUp); });
  connection->cancelHooks.push_back([this] { resender->stop(Resender::Stop::Cancel); });
  connection->resetHooks.push_back([this] { resender->stop(Resender::Stop::Reset); });
  // A transfer started while the rate search still runs: its next tick drops the word outstanding.
  connection->probeHooks.push_back([this] { resender->stop(Resender::Stop::Probe); });

  // Installed last, so every module receives a context in which the link, connection, pages and
  // resender already exist.
  ModuleContext ctx{*link, session, *router, *connection, form, pages, dialogs, screen, scheduler, modules, *resender};
  installModules(ctx);
}

MainWindow::~MainWindow() {
  // Stops the timers first and then clears the port's three handlers, so a port that outlives the
  // window calls none of them.
  for (auto& c : form.all()) {
    if (c->kind() == tk::Kind::Timer) static_cast<tk::Timer*>(c.get())->stop();
  }
  port_.onReceive = nullptr;
  port_.onLineError = nullptr;
  port_.onReady = nullptr;
}

void MainWindow::declareFrame() {
  auto& menu = form.add<tk::MenuItem>("MainMenu1");
  auto& camera = menu.add<tk::MenuItem>("camera1", "Camera");
  // The design's three items without caption or action: kept by name, never drawn, so the menu
  // holds no blank line that highlights and does nothing.
  camera.add<tk::MenuItem>("SW1").hide();
  camera.add<tk::MenuItem>("Reset1").hide();
  // The tool's own entries: a profile of the connected camera's settings.
  const std::pair<const char*, const char*> profileItems[] = {
      {"ProfileSave1", "Save Profile..."}, {"ProfileCompare1", "Compare with Profile..."}, {"ProfileApply1", "Apply Profile..."}};
  for (int op = 0; op < 3; ++op) {
    // op is the item's index, 0 save, 1 compare, 2 apply; a click does nothing while onProfile is
    // unset.
    camera.add<tk::MenuItem>(profileItems[op].first, profileItems[op].second).onClick = [this, op] {
      if (onProfile) onProfile(op);
    };
  }
  camera.add<tk::MenuItem>("Exit1").hide();
  auto& option = menu.add<tk::MenuItem>("SW2", "Option");
  auto& sw3 = option.add<tk::MenuItem>("SW3", "SW");
  sw3.onClick = [this] {
    if (onShowSwitchPanel) onShowSwitchPanel();
  };
  auto& lineMonitor = option.add<tk::MenuItem>("LineMonitor1", "Line Monitor");
  lineMonitor.onClick = [this] {
    if (onShowLineMonitor) onShowLineMonitor();
  };
  ResendLostWords = &option.add<tk::MenuItem>("ResendLostWords", "Resend Lost Words");
  ResendLostWords->checkable = true;
  VerifyTransfers = &option.add<tk::MenuItem>("VerifyTransfers", "Verify Transfers");
  VerifyTransfers->checkable = true;
  RememberCameras = &option.add<tk::MenuItem>("RememberCameras", "Remember Cameras");
  RememberCameras->checkable = true;
  RememberCameras->setChecked(true);

  auto& top = form.add<tk::Panel>("TopBar");
  top.add<tk::Label>("Label15", "Transmit COMM_ID");
  IDEdit = &top.add<tk::Edit>("IDEdit", "0");
  IDEdit->layout.newRow = false;
  IDEdit->layout.width = 48;
  // Ranges over 0 to 255 and wraps past either end, showing its value in IDEdit.
  IDUpDown = &top.add<tk::UpDown>("IDUpDown", 0, 255, 0, IDEdit);
  IDUpDown->wrap = true;
  IDUpDown->layout.newRow = false;
  auto& cancel = top.add<tk::Button>("CancelPush", "Cancel");
  cancel.layout.newRow = false;
  cancel.onClick = [this] { CancelClick(); };
  auto& reset = top.add<tk::Button>("Reset", "Reset");
  reset.layout.newRow = false;
  reset.onClick = [this] { connection->ResetClick(); };
  auto& exit = top.add<tk::Button>("Exit", "Exit");
  exit.layout.newRow = false;
  exit.onClick = [this] { ExitClick(); };
  // Its selected index is the level's enum value, so the five items must keep Level's order; the
  // group is kept but hidden.
  FormType = &top.add<tk::RadioGroup>("FormType", "Form Type",
                                      std::vector<std::string>{"All Function", "User", "Factory", "Tool", "Debug"}, 5,
                                      static_cast<int>(level_));
  FormType->hide();

  auto& panel = form.add<tk::Panel>("Panel1");
  PageControl1 = &panel.add<tk::TabControl>("PageControl1");
  StatusBar1 = &form.add<tk::StatusBar>("StatusBar1", std::vector<int>{110, 280, 288});
  form.onClose = [this] { FormClose(); };
}

void MainWindow::declareTimers() {
  for (const TimerDecl& t : kTimers) form.add<tk::Timer>(t.name, t.interval);
}

void MainWindow::FormCreate(int portIndex) {
  // The level rules run before markToolInputs and the link start-up, once the whole form and every
  // module exist.
  applyLevel(level_, form, *PageControl1);
  markToolInputs(form);
  form.left = 0;
  form.top = 0;
  connection->Trans_Create(portIndex);
}

void MainWindow::FormClose() {
  // The person chose to close: a transfer still running ends as after "Cancel", quietly, and
  // nothing of this window goes on the line or comes up in a box afterwards (its timers, the
  // resend of a word, a frame held back while the line settles).
  resender->stop(Resender::Stop::Exit);
  for (auto& c : form.all()) {
    if (c->kind() == tk::Kind::Timer) static_cast<tk::Timer*>(c.get())->stop();
  }
  link->setResends(false);
  link->resetParser();
  link->clearBusy();
  link->closePort();
}

bool MainWindow::confirmStop(bool closing) {
  std::string what = resender->running();
  // The resender's running work takes precedence; the profile run is asked about only when no
  // transfer runs and profileRuns is set.
  if (what.empty() && profileRuns && profileRuns()) what = "The profile run";
  if (what.empty()) return true;
  std::string text = what + " is still running. Stop it" + (closing ? " and close the window?" : "?");
  // Example: an upload running while closing gives "The upload is still running. Stop it and close
  // the window?" followed by the note that the camera keeps the lines already sent.
  if (what == "The upload") {
    text += closing ? " The camera keeps the lines sent so far and is not restarted."
                    : " The camera keeps the lines sent so far and is not restarted; the upload can be finished later.";
  }
  return dialogs_.message(kAppTitle, text, tk::Buttons::YesNo, tk::Icon::Question) == tk::Answer::Yes;
}

void MainWindow::CancelClick() {
  if (!confirmStop(false)) return;
  connection->CancelPushClick();
}

void MainWindow::ExitClick() {
  // Does nothing while the window is not shown, so a repeated Exit cannot ask or close twice.
  if (!form.shown()) return;
  if (!confirmStop(true)) return;
  form.userClose();
}

bool MainWindow::saveLineMonitor(const std::string& lines) {
  std::optional<std::string> path =
      dialogs_.saveFile(tk::FileDialogSpec{"Line Monitor", "Text (*.txt)|*.txt|All files|*.*",
                                           tk::datedFileName("line monitor", "txt")});
  // A cancelled dialog returns false without a message; only a failed write reports its reason.
  if (!path) return false;
  if (auto reason = tk::writeFileAtomically(*path, lines)) {
    dialogs_.message(kAppTitle, kLineMonitorSaveError, tk::Buttons::Ok, tk::Icon::Error, *reason);
    return false;
  }
  return true;
}

// The key goes out as C2 of command 0x89 0x80, the command whose reply the home page hands to the
// push-switch key row.
void MainWindow::SW_Push(uint8_t key) { link->send(0x89, 0x80, key, 0, 0, 2); }

}  // namespace velnor
