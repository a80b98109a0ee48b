// The safety copies made before other data replaces the live database. One
// made before a restore the student chose ("pre-restore") is the way back
// from that choice and is never deleted. One made before a synced copy
// replaces the data ("pre-sync") happens on every sync download, so a device
// that pulls often would fill its disk with them: of those, the newest
// kKeptSyncBackups and every one younger than kKeptSyncDays stay, so the copy
// taken before a bad download is still there days and many downloads later.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>

#include "backup/backup_names.h"
#include "backup/create_backup.h"
#include "lib/data_paths.h"
#include "lib/result.h"
#include "lib/time_util.h"

namespace quillbee::backup {

inline constexpr std::uint64_t kKeptSyncBackups = 20;
inline constexpr int kKeptSyncDays = 30;

// Run on the locked live connection. The restore's copy prunes nothing.
Result<BackupEntry> make_pre_restore_backup(sqlite3* conn, const DataPaths& paths);
// The sync download's copy, then older sync copies beyond the rule go.
Result<BackupEntry> make_pre_sync_backup(sqlite3* conn, const DataPaths& paths);
// The same in two steps: the copy to write (with the backup settings read
// from `conn`), and keeping it, after which older sync copies go.
TwoStepBackup pre_sync_backup(sqlite3* conn, const DataPaths& paths);
Result<BackupEntry> keep_pre_sync_backup(TwoStepBackup& backup, const DataPaths& paths);

// Deletes the "pre-sync" backups that are neither among the newest
// kKeptSyncBackups nor younger than kKeptSyncDays at `now`; no other backup is
// looked at. Deletion errors are ignored.
void prune_pre_sync_backups(const std::filesystem::path& backups_dir, SystemTime now);

}  // namespace quillbee::backup
