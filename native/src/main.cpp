// Process entry: start-up, then the window or the headless shell.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder_claim.h"
#include "app/data_folder_owner.h"
#include "app/startup.h"
#include "lib/runtime.h"
#include "shell/headless.h"

#ifdef QUILLBEE_HAVE_WINDOW
#include "shell/window/startup_trace.h"
#include "shell/window/window_shell.h"
#endif

namespace {

bool env_flag(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A peer that closes its end of a socket or pipe must not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  const auto options = quillbee::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case quillbee::CommandLine::Action::Help:
      std::fputs(quillbee::help_text().c_str(), stdout);
      return 0;
    case quillbee::CommandLine::Action::Version:
      std::fputs(quillbee::version_text().c_str(), stdout);
      return 0;
    case quillbee::CommandLine::Action::Misuse:
      std::fprintf(stderr, "quillbee: %s\n%s\n", options.problem.c_str(), quillbee::usage_line().c_str());
      return 2;
    case quillbee::CommandLine::Action::Run:
      break;
  }
  // Out of the environment before any thread starts, so no launched program inherits it.
  const std::string script_token = quillbee::shell::take_script_token_from_environment();
#ifdef QUILLBEE_HAVE_WINDOW
  if (options.trace_startup || env_flag("QUILLBEE_TRACE_STARTUP")) {
    quillbee::shell::trace::enable();
    quillbee::shell::trace::mark("main");
  }
#endif

  const auto env = quillbee::EnvironmentView::from_process();
  // Lives until the process ends: worker threads may still hold it when the exit hook has run.
  std::shared_ptr<quillbee::AppState> state;
  auto setup = [&env, &state]() -> quillbee::AppState* {
    auto started = quillbee::setup_app(env);
    if (!started) {
      std::fprintf(stderr, "error while building Quillbee: %s\n", started.error().c_str());
      return nullptr;
    }
    state = *started;
    return state.get();
  };
  quillbee::Runtime runtime;

  int status = 0;
  auto data_dir = quillbee::resolve_data_dir(env);
  if (data_dir) {
    if (auto own = quillbee::refuse_foreign_data_folder(*data_dir, geteuid()); !own) {
      std::fprintf(stderr, "%s\n", own.error().c_str());
      return 1;
    }
  }
#ifdef QUILLBEE_HAVE_WINDOW
  if (!options.headless && quillbee::shell::window_available()) {
    quillbee::EnvironmentView without_override = env;
    without_override.data_dir_override.reset();
    auto default_dir = quillbee::resolve_data_dir(without_override);
    status = quillbee::shell::run_window(data_dir ? *data_dir : std::filesystem::path(),
                                         default_dir ? *default_dir : std::filesystem::path(),
                                         setup, runtime, options.automation);
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (!options.headless) std::fputs(quillbee::no_display_notice().c_str(), stderr);
#endif
  // Held until the process ends. A data folder that cannot be found is start-up's to report.
  std::optional<quillbee::DataFolderClaim> claim;
  if (data_dir) {
    auto claimed = quillbee::claim_data_folder(*data_dir);
    if (!claimed) {
      std::fprintf(stderr, "%s\n", claimed.error().c_str());
      return 1;
    }
    claim.emplace(std::move(claimed).value());
  }
  if (!setup()) return 1;
  quillbee::shell::HeadlessOptions headless{options.port, script_token};
  status = quillbee::shell::run_headless(*state, runtime, headless);
  std::fflush(nullptr);
  // Worker threads may still be blocked in services; the exit hook has run.
  std::_Exit(status);
}
