// The desktop window: GTK 3 with a WebKitGTK web view showing the embedded interface.
#pragma once
#include <filesystem>
#include <functional>

#include "commands/app_state.h"
#include "lib/runtime.h"

namespace quillbee::shell {

// Whether a display can be opened (and the window toolkit started on it).
bool window_available();

// Builds the application state: start-up proper. Answers null after reporting its failure; the
// state it answers is the caller's and stays alive until the process ends.
using SetupApp = std::function<AppState*()>;

// Shows the window until it is closed (the close button, Ctrl+Q, SIGINT/SIGTERM), runs the exit
// hook and answers the exit status. The page starts loading before `setup` runs, so that the page's
// own process starts while the database opens; `data_dir` is where the page keeps its storage
// (empty when start-up cannot find the data folder, whose failure `setup` then reports). When setup
// fails the window never shows. With `automation`, a WebDriver session may take control of the
// view. One program per data folder: when a window on `data_dir` is open already, it is brought
// forward and this launch answers 0; when another Quillbee holds the folder otherwise (a headless
// shell), this launch says so and answers 1. `default_data_dir` is the folder used without
// QUILLBEE_DATA_DIR, whose program has the bundle identifier as its id.
int run_window(const std::filesystem::path& data_dir, const std::filesystem::path& default_data_dir,
               const SetupApp& setup, Runtime& runtime, bool automation);

}  // namespace quillbee::shell
