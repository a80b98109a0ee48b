// The headless shell: the same start-up, dispatcher and exit hook as the
// window, served over HTTP on 127.0.0.1 only and guarded by a token, for
// tests, benchmarks and running the interface in an ordinary browser.
#pragma once
#include <string>

#include "commands/app_state.h"
#include "lib/runtime.h"

namespace quillbee::shell {

struct HeadlessOptions {
  int port = 0;       // 0 picks a free port
  std::string token;  // required on every command and event request
};

// A fresh token: QUILLBEE_SHELL_TOKEN when set, else 32 random bytes as hex.
std::string shell_token_from_environment();

// Serves until SIGINT or SIGTERM, then runs the exit hook; returns the exit status.
int run_headless(AppState& state, Runtime& runtime, const HeadlessOptions& options);

}  // namespace quillbee::shell
