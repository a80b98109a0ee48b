// The "pre-restore" safety copy made before restored or synced data replaces
// the live database. Such copies are never pruned with the automatic ones, but
// a device that pulls synced data often would fill its disk with them, so the
// newest `keep` of them are kept and older ones go.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>

#include "backup/backup_names.h"
#include "lib/data_paths.h"
#include "lib/result.h"

namespace quillbee::backup {

// Runs on the locked live connection: reads the backup settings, makes the
// "pre-restore" backup and prunes older ones.
Result<BackupEntry> make_pre_restore_backup(sqlite3* conn, const DataPaths& paths);

// Deletes the "pre-restore" backups beyond the newest `keep`; no other backup
// is looked at. Deletion errors are ignored.
void prune_pre_restore_backups(const std::filesystem::path& backups_dir, std::uint64_t keep);

}  // namespace quillbee::backup
