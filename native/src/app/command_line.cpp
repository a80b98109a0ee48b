#include "app/command_line.h"

#include <charconv>

#include "build_info.h"

namespace quillbee {

namespace {

// A port is a whole number up to 65535 (0: any free one); anything else is a mistake worth saying.
bool read_port(const std::string& text, int& port) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
  port = value;
  return true;
}

CommandLine misuse(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::Misuse;
  line.problem = std::move(problem);
  return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (a == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (a == "--headless") {
      line.headless = true;
    } else if (a == "--automation") {
      line.automation = true;
    } else if (a == "--trace-startup") {
      line.trace_startup = true;
    } else if (a == "--port" || a.rfind("--port=", 0) == 0) {
      std::string value;
      if (a == "--port") {
        if (i + 1 == args.size()) return misuse("--port needs a port number");
        value = args[++i];
      } else {
        value = a.substr(7);
      }
      if (!read_port(value, line.port)) return misuse("--port takes a number from 0 to 65535, not \"" + value + "\"");
    } else {
      return misuse("unknown option \"" + a + "\"");
    }
  }
  return line;
}

std::string usage_line() { return "usage: quillbee [--headless [--port N]] [--trace-startup] [--help] [--version]"; }

std::string help_text() {
  return usage_line() + "\n"
         "\n"
         "Quillbee, a study companion: courses, assignments, a calendar, a study planner, focus\n"
         "sessions, flashcards, grades, materials and notes, with all data in one file.\n"
         "\n"
         "Options:\n"
         "  --headless        serve the interface on 127.0.0.1 instead of opening the window, and\n"
         "                    print the address to open in a browser (also without a display)\n"
         "  --port N          the port the headless shell listens on (default: a free one)\n"
         "  --trace-startup   print each start-up step's time on standard error\n"
         "  --help, -h        print this help and exit\n"
         "  --version         print the version and exit\n"
         "\n"
         "Environment:\n"
         "  QUILLBEE_DATA_DIR        the data folder (default: $XDG_DATA_HOME/Quillbee, else\n"
         "                           ~/.local/share/Quillbee)\n"
         "  QUILLBEE_SHELL_TOKEN     the headless shell's token for scripts (else a random one)\n"
         "  QUILLBEE_TRACE_STARTUP   1: as --trace-startup\n"
         "  QUILLBEE_BACKEND_ORIGIN  the account's backend the page may reach, for one run\n"
         "  QUILLBEE_GOOGLE_API_BASE, QUILLBEE_GOOGLE_OAUTH_BASE, QUILLBEE_SPOTIFY_API_BASE,\n"
         "  QUILLBEE_SPOTIFY_ACCOUNTS_BASE, QUILLBEE_AI_API_BASE\n"
         "                           other addresses for the connected services (for local stand-ins)\n"
         "\n"
         "Files, in the data folder: quillbee.sqlite3 (the database), Backups/, Materials/,\n"
         "backup-state.json, quillbee.lock (held while Quillbee runs) and WebData/ (the window's\n"
         "web storage). See quillbee(1).\n";
}

std::string version_text() { return std::string("quillbee ") + kAppVersion + "\n"; }

std::string no_display_notice() {
  return "No display was found, so Quillbee is serving its interface to a browser instead, at the "
         "address it prints.\n";
}

}  // namespace quillbee
