/*
 * Makes the copies taken before live data is replaced and thins out the sync ones. The one-call
 * sync path runs the same steps that a caller can run apart, and pruning follows only a copy that
 * was kept, so a failed one never costs an older backup.
 */
#include "backup/safety_backup.h"

#include <chrono>
#include <system_error>

#include "backup/backup_settings.h"
#include "backup/create_backup.h"
#include "backup/prune_rules.h"
#include "platform/env.h"

namespace quillbee::backup {

Result<BackupEntry> make_pre_restore_backup(sqlite3* conn, const DataPaths& paths) {
  BackupSettings settings = read_backup_settings(conn);
  return create_backup(conn, paths, "pre-restore", settings.keep);
}

TwoStepBackup pre_sync_backup(sqlite3* conn, const DataPaths& paths) {
  return TwoStepBackup(paths, "pre-sync", read_backup_settings(conn).keep);
}

Result<BackupEntry> keep_pre_sync_backup(TwoStepBackup& backup, const DataPaths& paths) {
  auto made = backup.keep();
  if (made) prune_pre_sync_backups(paths.backups_dir, platform::now());
  return made;
}

Result<BackupEntry> make_pre_sync_backup(sqlite3* conn, const DataPaths& paths) {
  TwoStepBackup backup = pre_sync_backup(conn, paths);
  (void)backup.write(conn);
  return keep_pre_sync_backup(backup, paths);
}

void prune_pre_sync_backups(const std::filesystem::path& backups_dir, SystemTime now) {
  const SystemTime young_since = now - std::chrono::hours(24 * kKeptSyncDays);
  std::uint64_t seen = 0;
  for (const BackupEntry& entry : newest_made_first(list_backups(backups_dir), now)) {
    if (entry.reason != "pre-sync") continue;
    // Counting newest first, sync entries 1 to 20 stay whatever their age; from the 21st on, age
    // decides.
    if (++seen <= kKeptSyncBackups) continue;
    auto made_at = parse_utc_string(entry.created_at);
    // An entry whose time can't be parsed stays, as does one exactly 30 days old.
    if (!made_at || *made_at >= young_since) continue;
    std::error_code ec;
    std::filesystem::remove(backups_dir / entry.file_name, ec);
  }
}

}  // namespace quillbee::backup
