#pragma once
// The program's command line: what it was asked to do, read without side effects so that the
// choices can be checked on their own.
#include <string>
#include <vector>

namespace quillbee {

struct CommandLine {
  enum class Action { Run, Help, Version, Misuse };
  Action action = Action::Run;
  bool headless = false;
  bool automation = false;  // lets WebDriver drive the window (the window tests)
  bool trace_startup = false;
  int port = 0;         // 0: any free port
  std::string problem;  // with Misuse: what was wrong, one line
};

// Reads argv[1..]: the options below, `--help`/`-h` and `--version`.
CommandLine parse_command_line(const std::vector<std::string>& args);

// One line: "usage: quillbee …".
std::string usage_line();
// What `--help` prints: the options, the environment the program reads and its data folder.
std::string help_text();
// What `--version` prints: "quillbee VERSION".
std::string version_text();
// Said on standard error when there is no display to open the window on.
std::string no_display_notice();

}  // namespace quillbee
