/*
 * Runs scripts end to end through ScriptRig, which drives the application against a simulated
 * camera on a virtual clock and collects what a script prints. A run returns 0 when every line
 * passes. It returns 1 after a FAIL line written to out, or 2 for a script error written to err,
 * and nothing after the failing line runs. The rig keeps its state between run calls, so tests
 * connect once with kConnect and run further lines in the same session. Line numbers count from
 * the start of each run. Tests check the exit status, the exact output and the state left in
 * camera, port and windows.
 */
#include <gtest/gtest.h>

#include <functional>

#include "automation/script.h"
#include "script_rig.h"

using testing_rig::kConnect;
using testing_rig::ScriptRig;
using velnor::Level;
using velnor::automation::quoted;

TEST(ScriptRunner, HomeScriptConnectsAtUserLevel) {
  // At User level the tab list has three pages, against the full list the default rig shows in the
  // next test.
  ScriptRig rig(Level::User);
  int status = rig.run(
      "# connect on Com1, check the home page\n"
      "go\n"
      "wait idle 15000\n"
      "expect Form1 \"VELNOR Com1\"\n"
      "expect StatusBar1.0 \"Comm. Connecting\"\n"
      "expect PageControl1.tabs \"EASY,EASY2,RM\"\n");
  EXPECT_EQ(status, 0) << rig.out.str() << rig.err.str();
  // A passing expect prints nothing.
  EXPECT_EQ(rig.out.str(), "");
  EXPECT_EQ(rig.err.str(), "");
  // The probe found the camera on its third rate; idle came long before the limit.
  EXPECT_LT(rig.clock.nowMs(), 6000);
  // The port is left at the rate where the probe found the camera.
  EXPECT_EQ(rig.port->baud(), 38400);
}

TEST(ScriptRunner, ValuesAndPropertiesAfterConnecting) {
  ScriptRig rig;
  // Each later row runs as a separate script in the same connected session.
  ASSERT_EQ(rig.run(kConnect), 0) << rig.out.str();
  struct Row {
    const char* ref;
    const char* value;
  };
  const Row rows[] = {
      {"Form1", "VELNOR Com1"},
      {"Form1.visible", "1"},
      {"Form2", "VELNOR"},
      {"Form3.visible", "0"},
      {"Com_Port", "0"},
      {"Com_Port_Go", "GO"},
      {"Com1_OPEN", "0"},
      {"Com1_OPEN.enabled", "0"},
      {"PageControl1", "EASY"},
      {"PageControl1.tabs", "EASY,EASY2,ALC,BLC,Col,Fac,Len,Mot,Pos,Oth,Kiz,DSP,EEP,Tool,RM,MDP,Wadj"},
      {"MASKSheet.visible", "0"},
      {"FormType.visible", "0"},
      {"CommUpDown", "1"},
      {"CommUpDown.min", "1"},
      {"CommUpDown.max", "239"},
      {"CommID", "1"},
      {"IDset.caption", "Set"},
      {"Label15", "Transmit COMM_ID"},
      {"StatusBar1.0", "Comm. Connecting"},
      {"Screen.cursor", "default"},
      {"PONTimer1.enabled", "0"},
  };
  for (const Row& r : rows) {
    // quoted() turns the expected value into script text for the expect line.
    std::string line = std::string("expect ") + r.ref + " " + quoted(r.value) + "\n";
    // takeOut hands back the collected output and clears it, so each failing row shows only its
    // own lines.
    EXPECT_EQ(rig.run(line), 0) << line << rig.takeOut() << rig.err.str();
  }
  // print writes NAME=VALUE as the script names it.
  EXPECT_EQ(rig.run("print CommUpDown\nprint StatusBar1.0\nprint Form1.visible\n"), 0);
  EXPECT_EQ(rig.takeOut(), "CommUpDown=1\nStatusBar1.0=Comm. Connecting\nForm1.visible=1\n");
}

TEST(ScriptRunner, RepliesAreHandledBetweenCommands) {
  ScriptRig rig;
  rig.cam.lateMs = 500;
  ASSERT_EQ(rig.run(kConnect), 0);
  // A reply that has arrived is handled before the next command looks.
  EXPECT_EQ(rig.run("click IDset\nexpect Screen.cursor \"default\"\n"), 0) << rig.out.str();
  // One still on its way leaves the hourglass up until it comes.
  rig.cam.inject(camsim::Fault::LateReply);
  // No virtual time passes between the click and the first expect, so the late reply is still out;
  // wait idle lets time run until it arrives.
  EXPECT_EQ(rig.run("click IDset\nexpect Screen.cursor \"hourglass\"\nwait idle\nexpect Screen.cursor \"default\"\n"),
            0)
      << rig.out.str();
}

TEST(ScriptRunner, ChoosesThePortAndPressesGo) {
  ScriptRig rig;
  // Port 2 shows as item 1 in Com_Port, whose items count from 0, and Form1's caption follows the
  // chosen port.
  EXPECT_EQ(rig.run("port 2\nexpect Com_Port \"1\"\ngo\nwait idle 15000\nexpect Form1 \"VELNOR Com2\"\n"), 0)
      << rig.out.str();
  // openedPort records which port number the application opened.
  EXPECT_EQ(rig.openedPort, 2);
}

TEST(ScriptRunner, ActsOnEachKindOfControlAsAPersonDoes) {
  ScriptRig rig;
  ASSERT_EQ(rig.run(kConnect), 0);
  // Controls of every kind the commands act on, where a person can reach them.
  auto& bar = rig.mw().form.get<tk::Panel>("TopBar");
  bar.add<tk::CheckBox>("TestCheck", "Check");
  bar.add<tk::TrackBar>("TestBar", 0, 10, 0);
  bar.add<tk::ComboBox>("TestCombo", std::vector<std::string>{"a", "b", "c"});
  auto& spin = bar.add<tk::SpinButton>("TestSpin");
  auto& memo = bar.add<tk::Memo>("TestMemo");
  memo.setLines({"first", "second"});
  std::string spun;
  // Each arrow click appends a letter, so "UDU" at the end shows that up, down and up each fired
  // once.
  spin.onUpClick = [&] { spun += "U"; };
  spin.onDownClick = [&] { spun += "D"; };
  // Every change the edit sees, to show that typing is one change a character; each change
  // sends a read, whose reply comes before the next keystroke as it would for a person.
  auto& commId = rig.mw().form.get<tk::Edit>("CommID");
  std::vector<std::string> changes;
  std::vector<bool> sent;
  commId.onChange = [&] {
    changes.push_back(commId.text());
    sent.push_back(rig.mw().link->send(0x86, 0x05));  // a read whose answer the home page leaves alone
  };

  // Worked values: down from CommUpDown's minimum 1 wraps to its maximum 239, and two ups from
  // there give 1, then 2. Typing "42" into CommID moves the up-down to 42. A combo's value is the
  // selected index, so selecting 2 reads "2". select CommMode needs wait idle because it writes to
  // the camera.
  int status = rig.run(
      "click TestCheck\nexpect TestCheck \"1\"\nclick TestCheck\nexpect TestCheck \"0\"\n"
      "slide TestBar 7\nexpect TestBar \"7\"\nexpect TestBar.max \"10\"\n"
      "select TestCombo 2\nexpect TestCombo \"2\"\n"
      "select CommMode 1\nwait idle\nexpect CommMode \"1\"\n"
      "up TestSpin\ndown TestSpin\nup TestSpin\n"
      "down CommUpDown\nexpect CommUpDown \"239\"\nup CommUpDown\nup CommUpDown\nexpect CommUpDown \"2\"\n"
      "clear CommID\ntype CommID \"42\"\nexpect CommUpDown \"42\"\n"
      "expect TestMemo \"first\\nsecond\"\n");
  EXPECT_EQ(status, 0) << rig.out.str() << rig.err.str();
  EXPECT_EQ(spun, "UDU");
  // clear gives one change to the empty text, then each typed character gives one more: "", "4",
  // "42".
  EXPECT_EQ(std::vector<std::string>(changes.end() - 3, changes.end()), (std::vector<std::string>{"", "4", "42"}));
  EXPECT_EQ(std::vector<bool>(sent.end() - 3, sent.end()), (std::vector<bool>{true, true, true}));
  // The radio group's click wrote the mode to the camera, as a person's click does.
  EXPECT_EQ(rig.cam.commMode, 1);
}

TEST(ScriptRunner, PageSelectsAShownTab) {
  ScriptRig rig;
  // page takes a tab caption and fails unless that tab is shown.
  EXPECT_EQ(rig.run(std::string(kConnect) + "page EASY2\nwait idle\nexpect PageControl1 \"EASY2\"\n"), 0)
      << rig.out.str();
}

TEST(ScriptRunner, CloseClosesTheMainWindowAndItsPort) {
  ScriptRig rig;
  EXPECT_EQ(rig.run(std::string(kConnect) + "close\nexpect Form1.visible \"0\"\n"), 0) << rig.out.str();
  // Closing the main window also closes the serial port.
  EXPECT_FALSE(rig.port->isOpen());
}

// A failing command prints FAIL with its line and stops the script (exit 1).
TEST(ScriptRunner, FailuresStopWithTheFailingLine) {
  struct Row {
    std::string script;
    std::string fail;
    std::function<void(ScriptRig&)> setup = nullptr;
  };
  const std::string c = kConnect;  // lines 1 and 2
  // Each message names what blocked the command: an unknown tab versus a hidden one, a page that
  // is not active, a form not shown, a disabled control or ancestor. For type it also gives the
  // count of characters accepted before the refusal.
  const std::vector<Row> rows = {
      {c + "expect Form1 \"VELNOR Com2\"", "FAIL line 3: Form1 is \"VELNOR Com1\", expected \"VELNOR Com2\""},
      {"expect message \"x\"", "FAIL line 1: no message box was shown, expected \"x\""},
      {c + "page RAM", "FAIL line 3: the tab \"RAM\" is not shown"},
      {c + "page Nope", "FAIL line 3: there is no tab \"Nope\""},
      {"page EASY", "FAIL line 1: the main window is not open"},
      {"click IDset", "FAIL line 1: IDset: the main window is not open"},
      {c + "select FormType 2", "FAIL line 3: FormType is hidden"},
      {c + "page EASY2\nclick IDset", "FAIL line 4: IDset is on the page \"EASY\", which is not the active page"},
      {c + "click push_pre", "FAIL line 3: push_pre is on Form3, which is not shown"},
      {c + "click CommUpDown", "FAIL line 3: cannot click CommUpDown, an up-down"},
      {c + "select CommMode 2", "FAIL line 3: CommMode has no item 2 (2 items)"},
      {c + "close\nclose", "FAIL line 4: the main window is not open"},
      {c + "click Reset", "FAIL line 3: Reset is disabled",
       [](ScriptRig& r) { r.mw().form.get<tk::Button>("Reset").setEnabled(false); }},
      {c + "click Reset", "FAIL line 3: Reset is inside TopBar, which is disabled",
       [](ScriptRig& r) { r.mw().form.get<tk::Panel>("TopBar").setEnabled(false); }},
      {c + "type CommID \"7\"", "FAIL line 3: CommID refused \"7\" after 0 characters (read-only)",
       [](ScriptRig& r) { r.mw().form.get<tk::Edit>("CommID").setReadOnly(true); }},
      {c + "clear CommID\ntype CommID \"1234\"", "FAIL line 4: CommID refused \"4\" after 3 characters (full)",
       [](ScriptRig& r) { r.mw().form.get<tk::Edit>("CommID").setMaxLength(3); }},
  };
  // Rows with setup connect in a separate run first, so the setup has the main window to change;
  // their script then starts with kConnect again.
  for (const Row& row : rows) {
    ScriptRig rig;
    if (row.setup) {
      ASSERT_EQ(rig.run(kConnect), 0);
      row.setup(rig);
    }
    // The line after the failing one must not run.
    EXPECT_EQ(rig.run(row.script + "\nprint Form2\n"), 1) << row.script;
    // out must hold exactly the FAIL line; the appended print Form2 would have added a Form2= line
    // had it run.
    EXPECT_EQ(rig.out.str(), row.fail + "\n") << row.script;
  }
}

TEST(ScriptRunner, ScriptErrorsExitTwo) {
  struct Row {
    std::string script;
    std::string error;
  };
  const std::string c = kConnect;
  // Script errors name the line. An unknown property message names the control's kind, and reading
  // a control that has no value points to its properties.
  const std::vector<Row> rows = {
      {c + "expect Bogus \"1\"", "line 3: unknown control Bogus"},
      {"click Bogus", "line 1: unknown control Bogus"},
      {c + "expect CommID.caption \"x\"", "line 3: unknown property CommID.caption of an edit"},
      {c + "expect StatusBar1.3 \"x\"", "line 3: unknown property StatusBar1.3 of a status bar"},
      {c + "expect StatusBar1 \"x\"", "line 3: StatusBar1, a status bar, has no value; read one of its properties"},
      {"print Screen", "line 1: Screen has no value; read Screen.cursor"},
      {"print Screen.colour", "line 1: unknown property Screen.colour"},
      {"go\nwait idle\nfrobnicate", "line 3: unknown command \"frobnicate\""},
  };
  for (const Row& row : rows) {
    ScriptRig rig;
    EXPECT_EQ(rig.run(row.script + "\nprint Form2\n"), 2) << row.script;
    EXPECT_EQ(rig.err.str(), row.error + "\n") << row.script;
    // Form2= never appears, so the command after the error did not run.
    EXPECT_EQ(rig.out.str().find("Form2="), std::string::npos) << row.script;
  }
}

TEST(ScriptRunner, ParseErrorRunsNothing) {
  ScriptRig rig;
  EXPECT_EQ(rig.run("go\nwait idle 15000\ntype CommID \"12\n"), 2);
  EXPECT_EQ(rig.err.str(), "line 3: text not closed by \"\n");
  EXPECT_EQ(rig.app.form1(), nullptr);
}

TEST(ScriptRunner, WaitIdleFailsAfterItsLimit) {
  ScriptRig rig;
  // A silent camera never answers, so the session never goes idle.
  rig.cam.silent = true;
  EXPECT_EQ(rig.run("go\nwait idle 2000\n"), 1);
  EXPECT_EQ(rig.out.str(), "FAIL line 2: not idle after 2000 ms: a command is outstanding, PONTimer1 is running\n");
  // wait idle gives up at exactly its limit, leaving the clock at 2000 ms.
  EXPECT_EQ(rig.clock.nowMs(), 2000);
  // A plain wait lets exactly its time pass.
  EXPECT_EQ(rig.run("wait 1234\n"), 0);
  // 2000 + 1234 = 3234.
  EXPECT_EQ(rig.clock.nowMs(), 3234);
}

TEST(ScriptRunner, MessageBoxesArePrintedAndAnsweredInOrder) {
  const std::string openError = "オープンエラー ErrorCode = 16";
  {
    ScriptRig rig;
    // failOpen makes opening the port fail with this text, and the application then shows the
    // message box checked below.
    rig.failOpen = "Device or resource busy";
    EXPECT_EQ(rig.run("answer ok\ngo\nwait 1000\nexpect message " + quoted(openError) + "\n"), 0) << rig.out.str();
    // Each box is printed as "message TITLE: text" when it appears; a queued answer that fits adds
    // nothing more.
    EXPECT_EQ(rig.out.str(), "message VELNOR: " + openError + "\n");
  }
  {
    ScriptRig rig;
    rig.failOpen = "Device or resource busy";
    EXPECT_EQ(rig.run("go\nwait 1000\n"), 0);
    // With no answer queued the box still takes its default and the run passes, but "unanswered
    // TITLE" is printed.
    EXPECT_EQ(rig.out.str(), "message VELNOR: " + openError + "\nunanswered VELNOR\n");
  }
  {
    // An answer that does not fit the box that came fails the command during which it came.
    ScriptRig rig;
    rig.failOpen = "Device or resource busy";
    EXPECT_EQ(rig.run("answer yes\ngo\nwait 1000\n"), 1);
    EXPECT_EQ(rig.out.str(), "message VELNOR: " + openError + "\nFAIL line 3: answer yes does not fit the message box VELNOR: " +
                                 openError + "\n");
  }
  {
    // expect message checks the oldest box not yet checked.
    ScriptRig rig;
    // These boxes are shown straight through rig.dialogs; takeOut drops their printed lines, so
    // the check below sees only the FAIL line.
    rig.dialogs.message("VELNOR", "first", tk::Buttons::Ok, tk::Icon::Information, "");
    rig.dialogs.message("VELNOR", "second", tk::Buttons::Ok, tk::Icon::Information, "");
    rig.takeOut();
    // Each expect message uses up one box, so the third finds none left.
    EXPECT_EQ(rig.run("expect message \"first\"\nexpect message \"second\"\nexpect message \"second\"\n"), 1);
    EXPECT_EQ(rig.out.str(), "FAIL line 3: no message box was shown, expected \"second\"\n");
  }
}
