// Restoring copies the backup into the live connection page by page, so every
// holder of the shared `Database` keeps a working handle afterwards. What is
// copied in is never the chosen file itself but a copy of it that was already
// brought to the current schema and checked (backup/candidate.h): a file that
// cannot be migrated, or carries anything this program did not make, fails
// before the live data is touched.
#include "backup/restore.h"

#include <optional>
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

bool is_busy(int rc) {
  rc &= 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Sets the live file's journal mode, waiting for other connections that
// have it open (changing the mode ignores the busy timeout and fails at once).
Status set_journal_mode(sqlite3* live, const char* mode, const RestorePacing& pacing,
                        const std::function<void()>& while_waiting) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  const std::string statement = std::string("PRAGMA journal_mode = ") + mode;
  for (;;) {
    Status set = sql::exec(live, statement);
    if (set || !is_busy(sqlite3_errcode(live))) return set;
    if (Clock::now() - started >= pacing.others_let_go_within) return fail(kDatabaseInUse);
    if (while_waiting) while_waiting();
    std::this_thread::sleep_for(pacing.retry_pause);
  }
}

// The copy's last step result: SQLITE_DONE when it is complete. Nothing of
// the destination changes unless the copy completes, since its write
// transaction commits with the last step.
int copy_pages_until_done(sqlite3_backup* copy, const RestorePacing& pacing,
                          const std::function<void()>& after_step) {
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
  return rc;
}

}  // namespace

Status take_live_file(sqlite3* live, const RestorePacing& pacing,
                      const std::function<void()>& while_waiting) {
  return set_journal_mode(live, "DELETE", pacing, while_waiting);
}

Status copy_pages(sqlite3* dest, sqlite3* source, const RestorePacing& pacing,
                  const std::function<void()>& after_step) {
  sqlite3_backup* copy = sqlite3_backup_init(dest, "main", source, "main");
  if (!copy) return fail(sql::error_text(dest));
  const int rc = copy_pages_until_done(copy, pacing, after_step);
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) return fail(std::string("Restore failed: ") + sqlite3_errstr(rc));
  return {};
}

Status install_candidate(sqlite3* live, const std::filesystem::path& candidate,
                         const RestorePacing& pacing, const SafetyBackup& safety) {
  if (is_live_file(live, candidate)) return fail(kRestoreOverItself);
  auto opened = open_backup_file(candidate);
  if (!opened) return fail("The backup could not be opened: " + opened.error());
  sqlite3* source = opened->get();

  auto version = schema_version(source);
  if (!version) return version.failure();
  if (*version != kSchemaVersion) return fail(kNotOurLayout);
  QB_TRY(check_schema_layout(source, kSchemaVersion));

  QB_TRY(take_live_file(live, pacing));
  std::optional<std::filesystem::path> safety_copy;
  if (safety) {
    auto made = safety();
    if (!made) {
      (void)set_journal_mode(live, "WAL", pacing, {});
      return made.failure();
    }
    safety_copy = *made;
  }
  Status copied;
  if (sqlite3_backup* copy = sqlite3_backup_init(live, "main", source, "main")) {
    const int rc = copy_pages_until_done(copy, pacing, {});
    sqlite3_backup_finish(copy);
    // Busy: another program opened the file after it was taken. A copy that
    // does not finish is rolled back, so nothing has changed and the safety
    // backup made for it would only take room.
    if (is_busy(rc)) {
      copied = fail(kDatabaseInUse);
      if (safety_copy) remove_database_file(*safety_copy);
    } else if (rc != SQLITE_DONE) {
      copied = fail(std::string("Restore failed: ") + sqlite3_errstr(rc));
    }
  } else {
    copied = fail(sql::error_text(live));
  }
  Status back = set_journal_mode(live, "WAL", pacing, {});
  if (!copied) return copied;
  QB_TRY(back);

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
