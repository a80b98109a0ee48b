/*
 * Feeds argument lists to parse_command_line and compares the action, flags and port it reads,
 * then looks for the names that the help text must mention. The lists hold just the arguments,
 * without a program name in front.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace quillbee {
namespace {

using Action = CommandLine::Action;

// For Misuse the test reads neither headless nor port, so the values in those rows mean nothing.
struct Case {
  std::vector<std::string> args;
  Action action;
  bool headless;
  int port;
};

// Port 0 stands both for no port given and for an explicit "--port 0", so 0 is accepted, while -1
// and 70000, outside 0 to 65535, are refused.
TEST(CommandLine, ReadsEachOption) {
  const Case cases[] = {
      {{}, Action::Run, false, 0},
      {{"--headless"}, Action::Run, true, 0},
      {{"--headless", "--port", "8123"}, Action::Run, true, 8123},
      {{"--port=8123", "--headless"}, Action::Run, true, 8123},
      {{"--help"}, Action::Help, false, 0},
      {{"-h"}, Action::Help, false, 0},
      // Asking for help wins over whatever else is on the line, as with other programs.
      {{"--headless", "--help", "--bogus"}, Action::Help, true, 0},
      {{"--version"}, Action::Version, false, 0},
      {{"--bogus"}, Action::Misuse, false, 0},
      {{"--port"}, Action::Misuse, false, 0},
      {{"--port", "abc"}, Action::Misuse, false, 0},
      {{"--headless", "--port", "0"}, Action::Run, true, 0},
      {{"--port=-1"}, Action::Misuse, false, 0},
      {{"--port=70000"}, Action::Misuse, false, 0},
      {{"--port=80x"}, Action::Misuse, false, 0},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    auto line = parse_command_line(c.args);
    EXPECT_EQ(line.action, c.action);
    if (c.action == Action::Misuse) {
      EXPECT_FALSE(line.problem.empty());
      continue;
    }
    EXPECT_EQ(line.headless, c.headless);
    EXPECT_EQ(line.port, c.port);
  }
  EXPECT_TRUE(parse_command_line({"--automation", "--trace-startup"}).automation);
  EXPECT_TRUE(parse_command_line({"--automation", "--trace-startup"}).trace_startup);
}

TEST(CommandLine, HelpNamesEveryOptionAndTheEnvironment) {
  const std::string help = help_text();
  for (const char* word : {"--headless", "--port", "--trace-startup", "--version", "QUILLBEE_DATA_DIR",
                           "QUILLBEE_SHELL_TOKEN", "QUILLBEE_BACKEND_ORIGIN", "quillbee.sqlite3"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(version_text().rfind("quillbee ", 0), 0u);
}

}  // namespace
}  // namespace quillbee
