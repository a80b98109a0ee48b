// Making a backup: a consistent copy by VACUUM INTO under a hidden name (of
// the live database, or of a page-for-page snapshot of it when the connection
// is to go on meanwhile), checked like any backup the user might restore,
// then moved into place.
// Every attempt is recorded in backup-state.json, and automatic backups are
// pruned so that only the newest `keep` of them stay.
#include "backup/create_backup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "backup/backup_names.h"
#include "backup/backup_settings.h"
#include "backup/backup_state.h"
#include "backup/checks.h"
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

// The largest live database whose snapshot is held in memory; a larger one
// gets a hidden file beside the backup instead, so that memory stays bounded.
constexpr sqlite3_int64 kLargestSnapshotInMemory = 64 << 20;

sqlite3_int64 database_bytes(sqlite3* db) {
  auto pages = sql::query_int(db, "PRAGMA main.page_count");
  auto size = sql::query_int(db, "PRAGMA main.page_size");
  return pages && size ? *pages * *size : kLargestSnapshotInMemory + 1;
}

// A page-for-page copy of the live database: the snapshot the backup is made
// of, taken in a fraction of the time VACUUM INTO takes on the live
// connection, so that the connection is soon free for other work. It holds
// whatever the live file holds, deleted content left on its free pages too,
// so it is never a backup itself: only its VACUUM INTO copy is. Nothing
// flushes it, and it goes as soon as that copy is made.
Status copy_pages(sqlite3* live, sqlite3* snapshot) {
  QB_TRY(sql::exec(snapshot, "PRAGMA journal_mode = OFF"));
  QB_TRY(sql::exec(snapshot, "PRAGMA synchronous = OFF"));
  sqlite3_backup* copy = sqlite3_backup_init(snapshot, "main", live, "main");
  if (!copy) return fail(sql::error_text(snapshot));
  // All pages in one step, so that the copy is of one moment of the file.
  const int stepped = sqlite3_backup_step(copy, -1);
  const int finished = sqlite3_backup_finish(copy);
  if (stepped != SQLITE_DONE || finished != SQLITE_OK) return fail(sql::error_text(snapshot));
  return {};
}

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

}  // namespace

TwoStepBackup::TwoStepBackup(const DataPaths& paths, std::string reason, std::uint64_t keep)
    : paths_(paths), reason_(std::move(reason)), keep_(keep) {}

TwoStepBackup::~TwoStepBackup() { discard_partial(); }

void TwoStepBackup::discard_partial() {
  discard_snapshot();
  if (partial_path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(partial_path_, ignored);
  partial_path_.clear();
}

void TwoStepBackup::discard_snapshot() {
  snapshot_.reset();
  if (snapshot_path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(snapshot_path_, ignored);
  snapshot_path_.clear();
}

Status TwoStepBackup::reserve() {
  if (!find_reason(reason_)) return fail("Unknown backup reason '" + reason_ + "'");
  std::error_code ec = platform::make_private_folder(paths_.backups_dir);
  if (ec) return fail("Backup folder unavailable: " + ec.message());
  // The hidden partial file exists only while this lock is held, so that a
  // start-up sweep can tell a crash's leftover from a backup being written.
  writing_.emplace(FolderLock::shared(paths_.backups_dir));

  made_at_ = platform::now();
  name_ = backup_file_name(made_at_, reason_);
  partial_path_ = paths_.backups_dir / ("." + name_ + ".partial");
  // VACUUM INTO refuses a target that already exists, unless it is empty:
  // the backup is written into an empty file only its owner can read.
  std::filesystem::remove(partial_path_, ec);
  if (auto reserved = platform::reserve_private_file(partial_path_)) {
    discard_partial();
    return fail("Could not write backup: " + reserved.message());
  }
  return {};
}

Status TwoStepBackup::vacuum_and_inspect(sqlite3* source, bool flush) {
  if (auto r = vacuum_into(source, partial_path_); !r) {
    discard_partial();
    return fail("Could not write backup: " + r.error());
  }
  // The copy's content is on the device before its name can be: `keep`
  // renames it only after this.
  if (flush) {
    if (auto flushed = platform::flush_file(partial_path_); !flushed) {
      discard_partial();
      return fail("Could not write backup: " + flushed.error());
    }
  }
  if (auto r = inspect_backup(partial_path_); !r) {
    discard_partial();
    return r.failure();
  }
  return {};
}

Status TwoStepBackup::write(sqlite3* db) {
  // Straight from the live connection, which flushes the copy as it writes it
  // (with its own synchronous setting): no snapshot is needed when nothing
  // else is to run on the connection meanwhile.
  written_ = [&]() -> Status {
    QB_TRY(reserve());
    return vacuum_and_inspect(db, false);
  }();
  return written_;
}

Status TwoStepBackup::copy(sqlite3* db) {
  copied_ = [&]() -> Status {
    QB_TRY(reserve());
    std::error_code ec;
    std::string snapshot_name = ":memory:";
    if (database_bytes(db) > kLargestSnapshotInMemory) {
      snapshot_path_ = paths_.backups_dir / ("." + name_ + "-snapshot.partial");
      std::filesystem::remove(snapshot_path_, ec);
      if (auto reserved = platform::reserve_private_file(snapshot_path_)) {
        discard_partial();
        return fail("Could not write backup: " + reserved.message());
      }
      snapshot_name = snapshot_path_.native();
    }
    auto opened = sql::open(snapshot_name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    Status copied = opened ? copy_pages(db, opened->get()) : Status(opened.failure());
    if (!copied) {
      discard_partial();
      return fail("Could not write backup: " + copied.error());
    }
    snapshot_ = std::move(opened).value();
    if (!snapshot_path_.empty()) {
      // Read again as it now stands on its own: last written in the live
      // file's write-ahead-log mode, and read as unchangeable, it gets no
      // log beside it.
      snapshot_.reset();
      auto reopened = open_backup_file(snapshot_path_);
      if (!reopened) {
        discard_partial();
        return fail("Could not write backup: " + reopened.error());
      }
      snapshot_ = std::move(reopened).value();
    }
    return {};
  }();
  // Not yet a backup: `check` has still to make it of the snapshot.
  written_ = copied_ ? fail("The backup was not written.") : copied_;
  return copied_;
}

Status TwoStepBackup::check() {
  if (!copied_) return copied_;
  // VACUUM INTO writes with its source's synchronous setting (off on the
  // snapshot), so it flushes neither the copy nor its rollback journal on
  // the way: the copy counts for nothing until it is checked, and it is
  // flushed once (the platform's full flush) before it can get its name.
  written_ = vacuum_and_inspect(snapshot_.get(), true);
  discard_snapshot();
  return written_;
}

namespace {

// The file carries the moment it was made as its modification time: a name
// stamped in the hour that repeats when clocks go back names two moments, and
// this says which (backup/backup_names.h). Unset, the time of writing is
// minutes from it at most, which tells them apart as well.
void set_made_at(const std::filesystem::path& file, SystemTime made_at) {
  const auto since_epoch = made_at.time_since_epoch();
  const auto secs = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const timespec when{static_cast<time_t>(secs.count()),
                      static_cast<long>(std::chrono::nanoseconds(since_epoch - secs).count())};
  const timespec times[2] = {when, when};
  (void)::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace

Result<BackupEntry> TwoStepBackup::put_in_place() {
  QB_TRY(written_);
  const std::filesystem::path final_path = paths_.backups_dir / name_;
  set_made_at(partial_path_, made_at_);
  std::error_code ec;
  std::filesystem::rename(partial_path_, final_path, ec);
  if (ec) {
    discard_partial();
    return fail("Could not finalise backup: " + ec.message());
  }
  partial_path_.clear();
  writing_.reset();
  // The new name is on the device only once the folder is: without this a
  // power cut on some file systems loses the backup (for a safety backup, the
  // way back) while the data it guards has already been replaced.
  if (auto flushed = platform::flush_folder(paths_.backups_dir); !flushed)
    return fail("Could not finalise backup: " + flushed.error());
  auto entry = parse_backup_file_name(final_path);
  if (!entry) return fail("Backup was written but could not be read back.");
  entry->created_at = utc_string(made_at_);
  return std::move(*entry);
}

Result<BackupEntry> TwoStepBackup::keep() {
  BackupState state = current_backup_state(paths_.backup_state_file);
  auto made = put_in_place();
  const std::string now = utc_string(platform::now());
  if (!made) {
    // System and SQLite texts may quote path bytes; the text travels as JSON.
    std::string text = utf8_lossy(made.error());
    state.last_failure_at = now;
    state.last_error = text;
    record_backup_state(paths_.backup_state_file, state);
    return fail(std::move(text));
  }
  state.last_success_at = now;
  state.last_success_file = made->file_name;
  record_backup_state(paths_.backup_state_file, state);
  if (made->automatic) prune(paths_.backups_dir, made->file_name, keep_);
  return made;
}

Result<BackupEntry> create_backup(sqlite3* db, const DataPaths& paths, const std::string& reason,
                                  std::uint64_t keep) {
  TwoStepBackup backup(paths, reason, keep);
  (void)backup.write(db);
  return backup.keep();
}

}  // namespace quillbee::backup
