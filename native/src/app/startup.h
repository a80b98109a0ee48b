// Start-up and exit of the native core, shared by both shells: resolving the
// data folder, creating its folders, opening the database and building the one
// AppState; and the exit checkpoint.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/app_state.h"
#include "lib/result.h"

namespace quillbee {

// Reads QUILLBEE_DATA_DIR, else HOME + ".local/share/Quillbee" (XDG_DATA_HOME
// + "Quillbee" when that is set). Takes the variables as arguments so the rules
// can be tested without touching the process environment.
struct EnvironmentView {
  std::optional<std::string> data_dir_override;  // QUILLBEE_DATA_DIR
  std::optional<std::string> xdg_data_home;      // XDG_DATA_HOME
  std::optional<std::string> home;               // HOME
  static EnvironmentView from_process();
};
Result<std::filesystem::path> resolve_data_dir(const EnvironmentView& env);

// Creates data_dir, backups_dir and materials_dir, in that order.
Status create_data_folders(const DataPaths& paths);

// Whether a new file cannot be made in the folder because it is read-only: a
// read-only file system, or a folder this user may not write in.
bool folder_refuses_writes(const std::filesystem::path& dir);
// The start-up error then, in one sentence that names the folder.
std::string read_only_data_folder_text(const std::filesystem::path& dir);

// The start-up hook: everything up to a registered AppState. Fails only when
// the data folder cannot be found or made; a data folder that is read-only
// gives the state without a database and with read_only_data_folder_text as
// its error, and nothing in it is touched. Temporary copies that a crashed run
// left behind are removed before the database is opened; a database that does
// not open (also one without this program's layout, which is left as it is)
// leaves the state without one and keeps the error text.
Result<std::shared_ptr<AppState>> setup_app(const EnvironmentView& env);

// The exit hook: a truncating checkpoint of the write-ahead log.
void on_exit(AppState& state);

}  // namespace quillbee
