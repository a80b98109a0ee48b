// The headless shell: the same start-up, dispatcher and exit hook as the
// window, served over HTTP on loopback only, for tests, benchmarks and running
// the interface in an ordinary browser. Its printed address carries a one-time
// code that the first page trades for a session of its own (shell/shell_access.h).
#pragma once
#include <string>

#include "commands/app_state.h"
#include "lib/runtime.h"

namespace quillbee::shell {

struct HeadlessOptions {
  int port = 0;              // 0 picks a free port
  std::string script_token;  // the student's own for scripts; empty for none
};

// QUILLBEE_SHELL_TOKEN, or empty when unset, taken out of the process's
// environment so that no program the shell starts (a browser, a file opener)
// inherits it. Call before any thread starts: changing the environment is not
// safe beside other threads.
std::string take_script_token_from_environment();

// Serves until SIGINT or SIGTERM, then runs the exit hook; returns the exit status.
int run_headless(AppState& state, Runtime& runtime, const HeadlessOptions& options);

}  // namespace quillbee::shell
