/*
 * Wraps create_backup in a callback that turns a failed backup into a failed Status carrying its
 * cause.
 */
#include "backup/pre_migration.h"

#include "backup/backup_settings.h"
#include "backup/create_backup.h"

namespace quillbee::backup {

BeforeUpgrade pre_migration_backup(const DataPaths& paths) {
  // Captured by value, since the callback can run after the caller's paths are gone.
  return [paths](sqlite3* db, long long) -> Status {
    auto settings = read_backup_settings(db);
    auto made = create_backup(db, paths, "pre-migration", settings.keep);
    if (!made)
      return fail("Update paused: the safety backup before upgrading failed (" + made.error() +
                  "). Nothing has been changed.");
    return {};
  };
}

}  // namespace quillbee::backup
