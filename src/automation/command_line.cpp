/*
 * Turns the program's arguments into a CommandLine, or into the first error met. Each argument is
 * matched by name, first against the flag table, then against the value-option table, whose
 * setters check and store a value and return an error text or "". Rules that join several options
 * are checked only after every argument is consumed.
 */
#include "automation/command_line.h"

#include <charconv>
#include <set>

#include "link/net_address.h"

namespace velnor::automation {
namespace {

// Succeeds only when the whole string is a decimal int: "12x", " 12" and values out of int range
// all fail.
bool parseInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

using Setter = std::string (*)(CommandLine&, const std::string& value);  // returns an error, or ""

// Splits at the first '=', so "2=ttyS0" gives port 2 and device "ttyS0", and the device may itself
// hold '='. A missing or non-numeric port, one outside 1..4, or an empty device is refused.
std::string setPort(CommandLine& c, const std::string& v) {
  auto eq = v.find('=');
  int n = 0;
  if (eq == std::string::npos || !parseInt(v.substr(0, eq), n) || n < 1 || n > 4 || eq + 1 == v.size()) {
    return "--port needs N=DEVICE with N from 1 to 4, not \"" + v + "\"";
  }
  // --port is repeatable, so a duplicate is caught here per port number rather than by the seen
  // set in parseCommandLine.
  if (c.ports.count(n)) return "--port " + std::to_string(n) + " is given twice";
  std::string device = v.substr(eq + 1);
  // A serial device server's address is checked now, before anything connects.
  if (looksLikeNetAddress(device)) {
    auto parsed = parseNetAddress(device);
    if (!parsed.address) return "--port " + std::to_string(n) + ": " + parsed.error;
  }
  c.ports[n] = device;
  return {};
}

std::string setSimBaud(CommandLine& c, const std::string& v) {
  int b = 0;
  if (!parseInt(v, b) || (b != 9600 && b != 19200 && b != 38400)) {
    return "--sim-baud must be 9600, 19200 or 38400, not \"" + v + "\"";
  }
  c.simBaud = b;
  return {};
}

std::string setSimStop(CommandLine& c, const std::string& v) {
  int s = 0;
  if (!parseInt(v, s) || (s != 1 && s != 2)) return "--sim-stop must be 1 or 2, not \"" + v + "\"";
  c.simStop = s;
  return {};
}

std::string setLevel(CommandLine& c, const std::string& v) {
  auto l = levelFromName(v);
  if (!l) return "--level must be all, user, factory, tool or debug, not \"" + v + "\"";
  c.level = *l;
  c.levelGiven = true;
  return {};
}

// The three profile options share the one profileOp slot ("save", "compare" or "apply"), so any
// two of them together fail here, which the per-name seen set would not catch.
std::string setProfile(CommandLine& c, const std::string& op, const std::string& v) {
  if (c.profileOp) return "only one of --save-profile, --compare-profile and --apply-profile may be given";
  c.profileOp = op;
  c.profilePath = v;
  return {};
}
std::string setLang(CommandLine& c, const std::string& v) {
  if (v != "ja" && v != "en") return "--lang must be ja or en, not \"" + v + "\"";
  c.lang = v;
  return {};
}
std::string setSite(CommandLine& c, const std::string& v) {
  c.site = v;
  return {};
}
std::string setSaveProfile(CommandLine& c, const std::string& v) { return setProfile(c, "save", v); }
std::string setCompareProfile(CommandLine& c, const std::string& v) { return setProfile(c, "compare", v); }
std::string setApplyProfile(CommandLine& c, const std::string& v) { return setProfile(c, "apply", v); }

std::string setScript(CommandLine& c, const std::string& v) {
  c.script = v;
  return {};
}

std::string setTrace(CommandLine& c, const std::string& v) {
  c.trace = v;
  return {};
}

std::string setCa(CommandLine& c, const std::string& v) {
  c.caFile = v;
  return {};
}
std::string setCert(CommandLine& c, const std::string& v) {
  c.certFile = v;
  return {};
}
std::string setKey(CommandLine& c, const std::string& v) {
  c.keyFile = v;
  return {};
}

// A repeatable option skips the seen-name check, so its setter must refuse duplicates itself, as
// setPort does.
struct ValueOption {
  const char* name;
  Setter set;
  bool repeatable;
};

const ValueOption kValueOptions[] = {
    {"--port", setPort, true},      {"--sim-baud", setSimBaud, false}, {"--sim-stop", setSimStop, false},
    {"--level", setLevel, false},   {"--script", setScript, false},    {"--trace", setTrace, false},
    {"--save-profile", setSaveProfile, false}, {"--compare-profile", setCompareProfile, false},
    {"--apply-profile", setApplyProfile, false}, {"--site", setSite, false},
    {"--lang", setLang, false},
    {"--ca", setCa, false}, {"--cert", setCert, false}, {"--key", setKey, false},
};

// flag is a pointer to a bool member of CommandLine, so one loop can set whichever flag matched.
struct FlagOption {
  const char* name;
  bool CommandLine::*flag;
};

const FlagOption kFlags[] = {
    {"--simulate", &CommandLine::simulate},
    {"--headless", &CommandLine::headless},
    {"--no-resend", &CommandLine::noResend},
    {"--no-verify", &CommandLine::noVerify},
    {"--force", &CommandLine::force},
    {"--no-remember", &CommandLine::noRemember},
    {"--help", &CommandLine::help},
    {"--version", &CommandLine::version},
};

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  std::set<std::string> seen;
  auto fail = [](std::string e) { return ParsedCommandLine{std::nullopt, std::move(e)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--name=value" is the same as "--name value".
    std::string name = a;
    std::optional<std::string> inlineValue;
    // Only arguments starting with "--" are split at the first '=': "--sim-baud=9600" gives the
    // name "--sim-baud" and the value "9600". A single-dash argument keeps its '=' and ends as an
    // unknown option.
    if (a.rfind("--", 0) == 0) {
      auto eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        inlineValue = a.substr(eq + 1);
      }
    }

    bool known = false;
    for (const FlagOption& f : kFlags) {
      if (name != f.name) continue;
      // "--headless=" is refused too, even though its value is empty.
      if (inlineValue) return fail(name + " takes no value");
      c.*f.flag = true;
      known = true;
    }
    if (known) continue;

    for (const ValueOption& o : kValueOptions) {
      if (name != o.name) continue;
      std::string value;
      // Without an inline value, the next argument is taken unless it starts with "--". So
      // "--script --headless" fails as a missing value, while "-" for standard input is still
      // taken.
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        value = args[++i];
      } else {
        return fail(name + " needs a value");
      }
      // An explicit empty value, as in "--trace=", is refused like a missing one.
      if (value.empty()) return fail(name + " needs a value");
      // seen is keyed by the name alone, so "--trace a" followed by "--trace=b" counts as the same
      // option given twice.
      if (!o.repeatable && !seen.insert(name).second) return fail(name + " is given twice");
      std::string error = o.set(c, value);
      if (!error.empty()) return fail(error);
      known = true;
    }
    if (known) continue;

    // Anything left starting with '-' counts as an option, "-" alone included; every bare word is
    // refused, since no positional argument exists.
    if (a.rfind("-", 0) == 0) return fail("unknown option \"" + a + "\"");
    return fail("unexpected argument \"" + a + "\"");
  }
  // These checks run after the loop, so the order of options does not matter: "--force
  // --apply-profile x" passes.
  if (c.profileOp && c.script) return fail("--" + *c.profileOp + "-profile and --script cannot be given together");
  if (c.site && !c.profileOp) return fail("--site needs --save-profile, --compare-profile or --apply-profile");
  // This also fails when no profile option was given at all, because an empty optional never
  // equals "apply".
  if (c.force && c.profileOp != "apply") return fail("--force goes with --apply-profile");
  if (c.certFile.has_value() != c.keyFile.has_value()) return fail("--cert and --key go together");
  return ParsedCommandLine{c, {}};
}

// The help text is a plain literal, not built from kValueOptions and kFlags, so an option added to
// a table needs its line here as well.
std::string usageText() {
  return "usage: velnor [options]\n"
         "  --port N=DEVICE     ComN (N = 1..4) opens DEVICE, or a serial device server at\n"
         "                      rfc2217://HOST:PORT or tcp://HOST:PORT (rfc2217+tls:// and tcp+tls://\n"
         "                      inside TLS); repeatable\n"
         "  --simulate          every ComN not mapped by --port talks to the built-in simulated camera\n"
         "  --sim-baud RATE     the simulated camera's line rate: 9600, 19200 or 38400 (default 38400)\n"
         "  --sim-stop BITS     the simulated camera's stop bits: 1 or 2 (default 1)\n"
         "  --level NAME        user level: all, user, factory, tool, debug (default user)\n"
         "  --script FILE       run the automation script FILE ('-' reads standard input), then exit\n"
         "  --save-profile FILE     read the camera's settings into the profile FILE, then exit\n"
         "  --compare-profile FILE  list the settings that differ from the profile FILE, then exit\n"
         "  --apply-profile FILE    change the settings that differ from FILE and verify them, then exit\n"
         "                      (on every camera --port and --site give, all at once; Com1 when none)\n"
         "  --site FILE         more cameras for a profile: a device path or address per line\n"
         "  --force             apply a profile saved from a camera of another firmware version\n"
         "  --headless          show no window and need no display; meant for --script and the profiles\n"
         "  --ca FILE           trust only the CA certificates in FILE (PEM) for rfc2217+tls:// and\n"
         "                      tcp+tls:// servers, instead of the system's\n"
         "  --cert FILE --key FILE  a client certificate and its key (PEM), for a TLS server that asks\n"
         "                      for one\n"
         "  --trace FILE        append every frame sent and received to FILE\n"
         "  --lang ja|en        the language of the port's message boxes and the file dialogs' filter\n"
         "                      (default: Japanese in a Japanese locale, English in any other)\n"
         "  --no-resend         a dump, upload or compare waits for \"Cancel\" at a lost answer\n"
         "                      instead of sending the word again\n"
         "  --no-verify         a dump keeps a word on one read and an upload counts a write on its\n"
         "                      answer, without reading it back (faster, framing alone decides)\n"
         "  --no-remember       \"GO\" always searches for the camera's line rate, as on a first meeting\n"
         "  --help              print this help and exit\n"
         "  --version           print the version and exit\n";
}

}  // namespace velnor::automation
