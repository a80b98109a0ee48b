#include "backup/safety_backup.h"

#include <system_error>

#include "backup/backup_settings.h"
#include "backup/create_backup.h"

namespace quillbee::backup {

Result<BackupEntry> make_pre_restore_backup(sqlite3* conn, const DataPaths& paths) {
  BackupSettings settings = read_backup_settings(conn);
  auto made = create_backup(conn, paths, "pre-restore", settings.keep);
  if (made) prune_pre_restore_backups(paths.backups_dir, settings.keep);
  return made;
}

void prune_pre_restore_backups(const std::filesystem::path& backups_dir, std::uint64_t keep) {
  std::uint64_t seen = 0;
  for (const BackupEntry& entry : list_backups(backups_dir)) {  // newest first
    if (entry.reason != "pre-restore") continue;
    if (++seen <= keep) continue;
    std::error_code ec;
    std::filesystem::remove(backups_dir / entry.file_name, ec);
  }
}

}  // namespace quillbee::backup
