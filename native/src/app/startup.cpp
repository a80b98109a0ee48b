#include "app/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "app/database_side_files.h"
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

bool folder_refuses_writes(const std::filesystem::path& dir) {
  // An unnamed file leaves nothing behind even if the process dies here.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  int err = errno;
  // File systems without unnamed files get a named probe, removed at once.
  if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) {
    const std::filesystem::path probe = dir / ".quillbee-write-check";
    fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      return false;
    }
    err = errno;
  }
  // Only a refusal says the folder is read-only; any other failure (a full
  // disk, say) is met later by the operation it stops, in its own words.
  return err == EROFS || err == EACCES || err == EPERM;
}

std::string read_only_data_folder_text(const std::filesystem::path& dir) {
  return "Your data folder " + path_text(dir) + " is read-only, so Quillbee can’t save anything there.";
}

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
  // A folder that takes no writes would open a database that refuses every
  // change with SQLite's words, and make nothing but failed backups: say so
  // once, where the start-up error is shown, and open nothing.
  std::error_code ec;
  if (std::filesystem::is_directory(paths.data_dir, ec) && folder_refuses_writes(paths.data_dir))
    return std::make_shared<AppState>(paths, nullptr, read_only_data_folder_text(paths.data_dir));
  QB_TRY(create_data_folders(paths));
  backup::remove_leftover_copies(paths);
  keep_data_private(paths);
  // Side files this account cannot write make SQLite fail the open in a few
  // words that read as damage, or open a database that takes no change: the
  // data is whole, so say what is wrong and open nothing.
  if (auto refused = refused_side_files_text(refused_side_files(paths.db_path)))
    return std::make_shared<AppState>(paths, nullptr, *refused);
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
