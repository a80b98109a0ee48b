// Making a backup: a consistent copy by VACUUM INTO under a hidden name,
// checked like any backup the user might restore, then moved into place.
// Every attempt is recorded in backup-state.json, and automatic backups are
// pruned so that only the newest `keep` of them stay.
#include "backup/create_backup.h"

#include <system_error>

#include "backup/backup_names.h"
#include "backup/backup_settings.h"
#include "backup/backup_state.h"
#include "backup/folder_lock.h"
#include "backup/inspect.h"
#include "backup/prune_rules.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"
#include "platform/durable_write.h"
#include "platform/env.h"
#include "platform/private_files.h"

namespace quillbee::backup {
namespace {

Status vacuum_into(sqlite3* db, const std::filesystem::path& target) {
  // With URI names enabled on the live connection a relative "file:…" target
  // would be read as a URI; an absolute path is always just a path.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(target, ec);
  const std::string name = (ec ? target : absolute).native();

  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &raw, nullptr) != SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);
  if (sqlite3_bind_text(raw, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    return fail(sql::error_text(db));
  if (sqlite3_step(raw) != SQLITE_DONE) return fail(sql::error_text(db));
  return {};
}

// Deletes automatic backups beyond the `keep` newest (backup/prune_rules.h).
void prune(const std::filesystem::path& backups_dir, const std::string& just_made,
           std::uint64_t keep) {
  for (const std::string& name :
       automatic_backups_to_delete(list_backups(backups_dir), just_made, keep, platform::now())) {
    std::error_code ignored;
    // The folder joined with the exact name: the entry's path text may have
    // had invalid bytes of the folder's path replaced.
    std::filesystem::remove(backups_dir / name, ignored);
  }
}

Result<BackupEntry> make_backup(sqlite3* db, const DataPaths& paths, const std::string& reason) {
  if (!find_reason(reason)) return fail("Unknown backup reason '" + reason + "'");

  std::error_code ec = platform::make_private_folder(paths.backups_dir);
  if (ec) return fail("Backup folder unavailable: " + ec.message());
  // The hidden partial file exists only while this lock is held, so that a
  // start-up sweep can tell a crash's leftover from a backup being written.
  FolderLock writing = FolderLock::shared(paths.backups_dir);

  const std::string name = backup_file_name(platform::now(), reason);
  const std::filesystem::path final_path = paths.backups_dir / name;
  const std::filesystem::path partial_path = paths.backups_dir / ("." + name + ".partial");

  auto discard_partial = [&] {
    std::error_code ignored;
    std::filesystem::remove(partial_path, ignored);
  };
  // VACUUM INTO refuses a target that already exists, unless it is empty: the
  // backup is written into an empty file only its owner can read.
  discard_partial();
  if (auto reserved = platform::reserve_private_file(partial_path))
    return fail("Could not write backup: " + reserved.message());

  if (auto r = vacuum_into(db, partial_path); !r) {
    discard_partial();
    return fail("Could not write backup: " + r.error());
  }
  if (auto r = inspect_backup(partial_path); !r) {
    discard_partial();
    return r.failure();
  }
  std::filesystem::rename(partial_path, final_path, ec);
  if (ec) {
    discard_partial();
    return fail("Could not finalise backup: " + ec.message());
  }
  // The new name is on the device only once the folder is: without this a
  // power cut on some file systems loses the backup (for a safety backup, the
  // way back) while the data it guards has already been replaced.
  if (auto flushed = platform::flush_folder(paths.backups_dir); !flushed)
    return fail("Could not finalise backup: " + flushed.error());
  auto entry = parse_backup_file_name(final_path);
  if (!entry) return fail("Backup was written but could not be read back.");
  return std::move(*entry);
}

}  // namespace

Result<BackupEntry> create_backup(sqlite3* db, const DataPaths& paths, const std::string& reason,
                                  std::uint64_t keep) {
  BackupState state = current_backup_state(paths.backup_state_file);
  auto made = make_backup(db, paths, reason);
  const std::string now = utc_string(platform::now());
  if (!made) {
    // System and SQLite texts may quote path bytes; the text travels as JSON.
    std::string text = utf8_lossy(made.error());
    state.last_failure_at = now;
    state.last_error = text;
    record_backup_state(paths.backup_state_file, state);
    return fail(std::move(text));
  }
  state.last_success_at = now;
  state.last_success_file = made->file_name;
  record_backup_state(paths.backup_state_file, state);
  if (made->automatic) prune(paths.backups_dir, made->file_name, keep);
  return made;
}

}  // namespace quillbee::backup
