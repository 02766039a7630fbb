// Runs an automation script against the application through the same user entry points the
// Qt view uses, so a script does exactly what a person does.
#pragma once

#include <ostream>
#include <string>

#include "automation/pump.h"
#include "automation/script_dialogs.h"
#include "shell/app.h"

namespace velnor::automation {

class ScriptRunner {
 public:
  ScriptRunner(App& app, ScriptDialogs& dialogs, Pump& pump, std::ostream& out, std::ostream& err);
  // Runs the script text; returns the exit status: 0 all passed, 1 a command failed,
  // 2 the script cannot be parsed or names an unknown control or property.
  // A failed command prints "FAIL line N: ..." on out; a status-2 error prints "line N: ..."
  // on err. Message boxes are printed by the dialogs.
  int run(const std::string& scriptText);

 private:
  App& app_;
  ScriptDialogs& dialogs_;
  Pump& pump_;
  std::ostream& out_;
  std::ostream& err_;
};

// Reads a script file, or standard input for "-". False with the reason when it cannot be read
// (the run then ends with status 2).
bool readScriptText(const std::string& path, std::string& text, std::string& error);

}  // namespace velnor::automation
