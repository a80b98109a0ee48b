// The desktop window: GTK 3 with a WebKitGTK web view showing the embedded interface.
#pragma once
#include "commands/app_state.h"
#include "lib/runtime.h"

namespace quillbee::shell {

// Whether a display can be opened (and the window toolkit started on it).
bool window_available();

// Shows the window until it is closed (or SIGINT/SIGTERM), runs the exit hook and answers the exit
// status. With `automation`, a WebDriver session may take control of the window's web view.
int run_window(AppState& state, Runtime& runtime, bool automation);

}  // namespace quillbee::shell
