/*
 * Checks parseCommandLine against two tables. One holds accepted argument lists, each paired with
 * a predicate on the parsed fields. The other holds rejected lists, each paired with the exact
 * one-line error text. Each row checks whether the parse yields a command line or an error.
 */
#include "automation/command_line.h"

#include <gtest/gtest.h>

using velnor::Level;
using velnor::automation::CommandLine;
using velnor::automation::parseCommandLine;

TEST(CommandLine, GoodArguments) {
  // A row's predicate checks only the fields its arguments touch, except the empty row, which pins
  // the defaults.
  struct Row {
    std::vector<std::string> args;
    std::function<bool(const CommandLine&)> check;
  };
  const std::vector<Row> rows = {
      {{},
       [](const CommandLine& c) {
         // With no arguments every field keeps its default: 38400 baud, one stop bit, User level,
         // no ports and every flag off.
         return c.ports.empty() && !c.simulate && c.simBaud == 38400 && c.simStop == 1 && c.level == Level::User &&
                !c.script && !c.headless && !c.trace && !c.noResend && !c.help && !c.version;
       }},
      {{"--no-resend"}, [](const CommandLine& c) { return c.noResend; }},
      {{"--port", "1=/dev/ttyUSB0", "--port", "4=/dev/pts/7"},
       [](const CommandLine& c) {
         // Repeated --port options accumulate into a map keyed by the number before the first '='.
         return c.ports == std::map<int, std::string>{{1, "/dev/ttyUSB0"}, {4, "/dev/pts/7"}};
       }},
      {{"--port=2=/dev/pts/3"}, [](const CommandLine& c) { return c.ports.at(2) == "/dev/pts/3"; }},
      {{"--simulate", "--sim-baud", "9600", "--sim-stop", "2"},
       [](const CommandLine& c) { return c.simulate && c.simBaud == 9600 && c.simStop == 2; }},
      {{"--sim-baud=19200"}, [](const CommandLine& c) { return c.simBaud == 19200; }},
      {{"--level", "all"}, [](const CommandLine& c) { return c.level == Level::All; }},
      {{"--level", "debug"}, [](const CommandLine& c) { return c.level == Level::Debug; }},
      {{"--level", "factory"}, [](const CommandLine& c) { return c.level == Level::Factory; }},
      {{"--level", "tool"}, [](const CommandLine& c) { return c.level == Level::Tool; }},
      {{"--script", "-", "--headless"}, [](const CommandLine& c) { return c.script == "-" && c.headless; }},
      {{"--script", "run.vsc", "--trace", "t.log"},
       [](const CommandLine& c) { return c.script == "run.vsc" && c.trace == "t.log"; }},
      {{"--help"}, [](const CommandLine& c) { return c.help && !c.version; }},
      {{"--version"}, [](const CommandLine& c) { return c.version; }},
      {{"--ca", "site-ca.pem", "--cert=tech.pem", "--key", "tech.key", "--port", "1=rfc2217+tls://cam:4003"},
       [](const CommandLine& c) {
         // Options take their value either as the next argument or after '='; a port device may be
         // a URL, which is kept as written.
         return c.caFile == "site-ca.pem" && c.certFile == "tech.pem" && c.keyFile == "tech.key" &&
                c.ports.at(1) == "rfc2217+tls://cam:4003";
       }},
  };
  for (const Row& r : rows) {
    auto parsed = parseCommandLine(r.args);
    // ASSERT stops at the first list that fails to parse, since the predicate would dereference an
    // empty result; the message shows the arguments and the parser's error.
    ASSERT_TRUE(parsed.commandLine) << testing::PrintToString(r.args) << ": " << parsed.error;
    EXPECT_TRUE(r.check(*parsed.commandLine)) << testing::PrintToString(r.args);
  }
}

TEST(CommandLine, BadArgumentsGiveOneLineError) {
  struct Row {
    std::vector<std::string> args;
    std::string error;
  };
  // Only long options exist, so -h is unknown. Port numbers run 1 to 4 and each may appear once.
  // Level names are case-sensitive. An option in a value's place, or an empty value after '=',
  // counts as missing. --cert and --key must come as a pair.
  const std::vector<Row> rows = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-h"}, "unknown option \"-h\""},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--port", "5=/dev/ttyS0"}, "--port needs N=DEVICE with N from 1 to 4, not \"5=/dev/ttyS0\""},
      {{"--port", "0=/dev/ttyS0"}, "--port needs N=DEVICE with N from 1 to 4, not \"0=/dev/ttyS0\""},
      {{"--port", "1="}, "--port needs N=DEVICE with N from 1 to 4, not \"1=\""},
      {{"--port", "/dev/ttyS0"}, "--port needs N=DEVICE with N from 1 to 4, not \"/dev/ttyS0\""},
      {{"--port", "1=/dev/a", "--port", "1=/dev/b"}, "--port 1 is given twice"},
      {{"--port"}, "--port needs a value"},
      {{"--sim-baud", "4800"}, "--sim-baud must be 9600, 19200 or 38400, not \"4800\""},
      {{"--sim-baud", "38400x"}, "--sim-baud must be 9600, 19200 or 38400, not \"38400x\""},
      {{"--sim-stop", "3"}, "--sim-stop must be 1 or 2, not \"3\""},
      {{"--level", "User"}, "--level must be all, user, factory, tool or debug, not \"User\""},
      {{"--level", "all", "--level", "user"}, "--level is given twice"},
      {{"--script", "--headless"}, "--script needs a value"},
      {{"--script="}, "--script needs a value"},
      {{"--trace"}, "--trace needs a value"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--cert", "tech.pem"}, "--cert and --key go together"},
      {{"--key", "tech.key"}, "--cert and --key go together"},
      {{"--ca", "a.pem", "--ca", "b.pem"}, "--ca is given twice"},
  };
  for (const Row& r : rows) {
    auto parsed = parseCommandLine(r.args);
    // A rejected list yields no command line at all.
    EXPECT_FALSE(parsed.commandLine) << testing::PrintToString(r.args);
    EXPECT_EQ(parsed.error, r.error) << testing::PrintToString(r.args);
    // Every error must fit on a single line.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}
