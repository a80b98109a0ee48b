// Restoring copies the backup into the live connection page by page, so every
// holder of the shared `Database` keeps a working handle afterwards; the
// restored data is then brought up to the current schema and checked.
#include "backup/restore.h"

#include <string>
#include <system_error>
#include <thread>

#include "backup/checks.h"
#include "backup/engine.h"
#include "lib/database.h"
#include "lib/sqlite.h"

namespace quillbee::backup {
namespace {

constexpr int kPagesPerStep = 512;

// Whether `path` is the very file that the live connection has open (also
// through another name, a link or a hard link).
bool is_live_file(sqlite3* live, const std::filesystem::path& path) {
  const char* live_name = sqlite3_db_filename(live, "main");
  if (!live_name || !*live_name) return false;
  std::error_code ec;
  bool same = std::filesystem::equivalent(path, std::filesystem::path(live_name), ec);
  return !ec && same;
}

// Copies the whole of `source` into the live database. Busy and locked steps
// are retried after a pause until the copy has gone `give_up_after` without
// any progress.
Status copy_into_live(sqlite3* live, sqlite3* source, const RestorePacing& pacing) {
  sqlite3_backup* copy = sqlite3_backup_init(live, "main", source, "main");
  if (!copy) return fail(sql::error_text(live));

  using Clock = std::chrono::steady_clock;
  auto last_progress = Clock::now();
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(copy, kPagesPerStep);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK) {
      last_progress = Clock::now();
      continue;
    }
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    if (Clock::now() - last_progress >= pacing.give_up_after) break;
    std::this_thread::sleep_for(pacing.retry_pause);
  }
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) return fail(std::string("Restore failed: ") + sqlite3_errstr(rc));
  return {};
}

}  // namespace

Status restore_backup(sqlite3* live, const std::filesystem::path& path) {
  return restore_backup(live, path, RestorePacing{});
}

Status restore_backup(sqlite3* live, const std::filesystem::path& path,
                      const RestorePacing& pacing) {
  // Copying the live file onto itself could only wait on its own locks.
  if (is_live_file(live, path)) return fail(kRestoreOverItself);

  auto opened = open_backup_file(path);
  if (!opened) return fail("The backup could not be opened: " + opened.error());
  sqlite3* source = opened->get();

  // The online copy cannot write into a WAL database whose page size differs
  // from the source's, so the live file leaves WAL for the copy.
  QB_TRY(sql::exec(live, "PRAGMA journal_mode = DELETE"));
  Status copied = copy_into_live(live, source, pacing);
  QB_TRY(sql::exec(live, "PRAGMA journal_mode = WAL"));
  if (!copied) return copied;

  QB_TRY(sql::exec(live, "PRAGMA foreign_keys = ON"));
  auto version = schema_version(live);
  if (!version) return version.failure();
  if (*version > kSchemaVersion)
    return fail("This data was saved by a newer version of Quillbee (schema " +
                std::to_string(*version) +
                "; this version understands up to 5). Please install the latest Quillbee. "
                "Nothing has been changed.");
  if (*version < kSchemaVersion) QB_TRY(apply_migrations(live, *version));

  auto check = run_quick_check(live);
  if (!check) return check.failure();
  if (*check != "ok") return fail("Restored data failed its integrity check (" + *check + ").");
  return {};
}

}  // namespace quillbee::backup
