#include "app/startup.h"

#include <cstdlib>
#include <system_error>

#include "app/private_data.h"
#include "backup/leftovers.h"
#include "backup/pre_migration.h"
#include "lib/utf8.h"
#include "platform/private_files.h"

namespace quillbee {
namespace {

std::optional<std::string> getenv_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// Every missing parent too; the folder itself is the student's alone, and an
// existing one is closed to others.
Status make_folder(const std::filesystem::path& dir) {
  std::error_code ec = platform::make_private_folder(dir);
  if (ec) return fail("Could not create " + path_text(dir) + ": " + ec.message());
  return {};
}

}  // namespace

EnvironmentView EnvironmentView::from_process() {
  return {getenv_text("QUILLBEE_DATA_DIR"), getenv_text("XDG_DATA_HOME"), getenv_text("HOME")};
}

Result<std::filesystem::path> resolve_data_dir(const EnvironmentView& env) {
  if (env.data_dir_override && is_valid_utf8(*env.data_dir_override) &&
      !trim_unicode_whitespace(*env.data_dir_override).empty())
    return std::filesystem::path(*env.data_dir_override);
  if (!env.home || !is_valid_utf8(*env.home)) return fail("HOME is not set");
  // The XDG data home is used only when it is an absolute path, as the
  // convention requires.
  if (env.xdg_data_home && is_valid_utf8(*env.xdg_data_home) && !env.xdg_data_home->empty() &&
      env.xdg_data_home->front() == '/')
    return std::filesystem::path(*env.xdg_data_home) / "Quillbee";
  return std::filesystem::path(*env.home) / ".local/share/Quillbee";
}

Status create_data_folders(const DataPaths& paths) {
  for (const auto* dir : {&paths.data_dir, &paths.backups_dir, &paths.materials_dir})
    QB_TRY(make_folder(*dir));
  return {};
}

Result<std::shared_ptr<AppState>> setup_app(const EnvironmentView& env) {
  auto dir = resolve_data_dir(env);
  if (!dir) return dir.failure();
  DataPaths paths = DataPaths::from_data_dir(*dir);
  QB_TRY(create_data_folders(paths));
  backup::remove_leftover_copies(paths);
  keep_data_private(paths);
  auto opened = open_database(paths, backup::pre_migration_backup(paths));
  if (opened) return std::make_shared<AppState>(paths, std::move(opened).value(), std::nullopt);
  return std::make_shared<AppState>(paths, nullptr, opened.error());
}

void on_exit(AppState& state) {
  auto db = state.current_database();
  if (!db) return;
  auto conn = (*db)->lock();
  (void)wal_checkpoint(conn, CheckpointMode::Truncate);
}

}  // namespace quillbee
