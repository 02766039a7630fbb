// The main window Form1: the controls around the pages, the link, the routing, the connection
// start-up and the topic modules, composed. It holds no topic logic itself.
#pragma once

#include <memory>
#include <string>

#include "link/connection.h"
#include "link/line_monitor.h"
#include "link/resend.h"
#include "link/link.h"
#include "link/router.h"
#include "link/session.h"
#include "shell/levels.h"
#include "link/module.h"
#include "link/pages.h"
#include "toolkit/control.h"

namespace tk {
class Dialogs;
class Screen;
class Scheduler;
}  // namespace tk

namespace velnor {

class MainWindow {
 public:
  MainWindow(tk::Scheduler& scheduler, tk::Dialogs& dialogs, tk::Screen& screen, SerialPort& port, Level level);
  ~MainWindow();

  // The create event: level rules, what every level hides, top left corner, link start-up.
  void FormCreate(int portIndex);
  void FormClose();
  // "Exit" and the window's close: asks first while work runs, then closes.
  void ExitClick();
  // "Cancel" (and Esc): asks first while work runs, then runs the connection start-up again.
  void CancelClick();
  // Work that stopping would leave half done (a dump, upload, compare, verify or profile run)
  // asks first: true when nothing runs or the person answered Yes. closing: the window goes.
  bool confirmStop(bool closing);
  // A profile run reads or writes the pages (set by the application).
  std::function<bool()> profileRuns;
  // A key of the push-switch panel.
  void SW_Push(uint8_t key);

  tk::Form form;
  tk::TabControl* PageControl1;
  tk::StatusBar* StatusBar1;
  tk::UpDown* IDUpDown;
  tk::Edit* IDEdit;
  tk::RadioGroup* FormType;
  Pages pages;

  Session session;
  std::unique_ptr<Link> link;
  std::unique_ptr<Router> router;
  std::unique_ptr<Connection> connection;
  Modules modules;
  // Every frame on the line, for the line monitor window (menu "Option" / "Line Monitor").
  std::unique_ptr<LineMonitor> monitor;
  // Resends of the dumps, uploads and compare (menu "Option" / "Resend Lost Words").
  std::unique_ptr<Resender> resender;
  tk::MenuItem* ResendLostWords = nullptr;
  // "GO" tries the line the camera at this port answered on last before searching.
  tk::MenuItem* RememberCameras = nullptr;
  void setResends(bool on) {
    ResendLostWords->setChecked(on);
    resender->setEnabled(on);
  }
  // Transfers keep only what the camera confirmed (menu "Option" / "Verify Transfers").
  tk::MenuItem* VerifyTransfers = nullptr;
  void setVerify(bool on) {
    VerifyTransfers->setChecked(on);
    resender->setVerify(on);
  }

  // Shows the push-switch panel (menu "Option" / "SW").
  std::function<void()> onShowSwitchPanel;
  // Opens the line monitor window.
  std::function<void()> onShowLineMonitor;
  // "Save Profile..." (0), "Compare with Profile..." (1), "Apply Profile..." (2).
  std::function<void(int op)> onProfile;
  // Asks for a file and writes the lines the line monitor window shows into it, whole or not at
  // all; false when cancelled or failed (a failure is reported with the reason).
  bool saveLineMonitor(const std::string& lines);

 private:
  void declareFrame();
  void declareTimers();
  tk::Dialogs& dialogs_;
  tk::Screen& screen_;
  SerialPort& port_;
  Level level_;
};

}  // namespace velnor
