// The command line of velnor (see the README and the automation contract).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/levels.h"

namespace velnor::automation {

struct CommandLine {
  std::map<int, std::string> ports;  // --port N=DEVICE
  bool simulate = false;
  int simBaud = 38400;
  int simStop = 1;
  Level level = Level::User;
  std::optional<std::string> script;  // "-" reads standard input
  // --save-profile, --compare-profile, --apply-profile: which one ("save", "compare", "apply")
  // and the file.
  std::optional<std::string> profileOp, profilePath;
  bool levelGiven = false;
  std::optional<std::string> site;
  bool force = false;  // --force: apply a profile saved from another firmware version  // --site FILE: more cameras for a profile, a line each
  bool headless = false;
  std::optional<std::string> trace;
  // --ca, --cert, --key: TLS for rfc2217+tls:// and tcp+tls:// (PEM files).
  std::optional<std::string> caFile, certFile, keyFile;
  bool noResend = false;
  bool noVerify = false;
  bool noRemember = false;  // --no-remember: every "GO" searches for the camera's line
  std::optional<std::string> lang;  // --lang ja|en: the message boxes' language  // transfers wait for "Cancel" at a lost answer instead of resending
  bool help = false;
  bool version = false;
};

struct ParsedCommandLine {
  std::optional<CommandLine> commandLine;  // empty on a bad option or value
  std::string error;                       // one line, when commandLine is empty
};

// args: the arguments after the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace velnor::automation
