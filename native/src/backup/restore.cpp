// Restoring copies the backup into the live connection page by page, so every
// holder of the shared `Database` keeps a working handle afterwards. What is
// copied in is never the chosen file itself but a copy of it that was already
// brought to the current schema and checked (backup/candidate.h): a file that
// cannot be migrated, or carries anything this program did not make, fails
// before the live data is touched.
#include "backup/restore.h"

#include <string>
#include <system_error>
#include <thread>

#include "backup/candidate.h"
#include "backup/checks.h"
#include "lib/database.h"
#include "lib/schema_layout.h"
#include "lib/sqlite.h"

namespace quillbee::backup {
namespace {

constexpr int kPagesPerStep = 512;

std::filesystem::path live_file_name(sqlite3* live) {
  const char* name = sqlite3_db_filename(live, "main");
  return name ? std::filesystem::path(name) : std::filesystem::path();
}

// Whether `path` is the very file that the live connection has open (also
// through another name, a link or a hard link).
bool is_live_file(sqlite3* live, const std::filesystem::path& path) {
  std::filesystem::path live_name = live_file_name(live);
  return !live_name.empty() && is_live_database_file(path, live_name);
}

}  // namespace

Status copy_pages(sqlite3* dest, sqlite3* source, const RestorePacing& pacing,
                  const std::function<void()>& after_step) {
  sqlite3_backup* copy = sqlite3_backup_init(dest, "main", source, "main");
  if (!copy) return fail(sql::error_text(dest));

  // Busy and locked steps are retried after a pause until the copy has gone
  // `give_up_after` without any progress.
  using Clock = std::chrono::steady_clock;
  auto last_progress = Clock::now();
  int rc;
  for (;;) {
    rc = sqlite3_backup_step(copy, kPagesPerStep);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK) {
      last_progress = Clock::now();
      if (after_step) after_step();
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

Status install_candidate(sqlite3* live, const std::filesystem::path& candidate,
                         const RestorePacing& pacing) {
  if (is_live_file(live, candidate)) return fail(kRestoreOverItself);
  auto opened = open_backup_file(candidate);
  if (!opened) return fail("The backup could not be opened: " + opened.error());
  sqlite3* source = opened->get();

  auto version = schema_version(source);
  if (!version) return version.failure();
  if (*version != kSchemaVersion) return fail(kNotOurLayout);
  QB_TRY(check_schema_layout(source, kSchemaVersion));

  // The online copy cannot write into a WAL database whose page size differs
  // from the source's, so the live file leaves WAL for the copy.
  QB_TRY(sql::exec(live, "PRAGMA journal_mode = DELETE"));
  Status copied = copy_pages(live, source, pacing);
  QB_TRY(sql::exec(live, "PRAGMA journal_mode = WAL"));
  if (!copied) return copied;

  QB_TRY(sql::exec(live, "PRAGMA foreign_keys = ON"));
  auto check = run_quick_check(live);
  if (!check) return check.failure();
  if (*check != "ok") return fail("Restored data failed its integrity check (" + *check + ").");
  return {};
}

Status restore_backup(sqlite3* live, const std::filesystem::path& path) {
  return restore_backup(live, path, RestorePacing{});
}

Status restore_backup(sqlite3* live, const std::filesystem::path& path,
                      const RestorePacing& pacing) {
  // Copying the live file onto itself could only wait on its own locks.
  if (is_live_file(live, path)) return fail(kRestoreOverItself);
  std::filesystem::path live_name = live_file_name(live);
  RestoringCopy copy(live_name.empty() ? path : live_name);
  QB_TRY(copy_database_file(path, copy.path(), pacing));
  QB_TRY(prepare_candidate(copy.path()));
  return install_candidate(live, copy.path(), pacing);
}

}  // namespace quillbee::backup
