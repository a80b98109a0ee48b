// A database file on its way to becoming the live data: a restored backup or
// a synced copy. It is always a disposable copy, never the file the user
// chose, because it is migrated in place; and only a copy that passed every
// check replaces anything, so a file that fails leaves the live database as
// it was.
#pragma once
#include <filesystem>
#include <functional>

#include "backup/folder_lock.h"
#include "backup/restore.h"
#include "lib/result.h"

namespace quillbee::backup {

// Whether `chosen` names the live database file or its -wal or -shm file,
// also through another name, a link or a hard link.
bool is_live_database_file(const std::filesystem::path& chosen,
                           const std::filesystem::path& db_path);

// Makes `target` a page-for-page copy of the database at `source`, read
// through SQLite so that a write-ahead log beside the source counts, and
// flushes it to the device. Whatever was at `target` (with its journal) goes
// first. `after_step` runs after each part of the copy that leaves more to do.
// Failures: "The backup could not be opened: {SQLite error}" for the source,
// "Could not copy the backup: {error}" for the target, and the texts of
// `copy_pages`.
Status copy_database_file(const std::filesystem::path& source, const std::filesystem::path& target,
                          const RestorePacing& pacing = {},
                          const std::function<void()>& after_step = {});

// Brings a disposable copy to the current schema in place and checks it. It
// must have this program's layout for the version it claims before anything
// of it runs (so its triggers never fire, and a file that no migration fits is
// named for what it is), that layout again after the migrations, and pass the
// integrity and foreign-key checks. It is left as one (normally flushed) file
// in rollback-journal mode, ready to be renamed or copied.
struct CandidateOptions {
  // Off for a copy that only lives for the length of one command and is copied into the live
  // database (whose own journal keeps that copy safe) rather than renamed into place.
  bool flush = true;
};
Status prepare_candidate(const std::filesystem::path& candidate,
                         const CandidateOptions& options = {});

// The copy beside the live database ("quillbee.restoring" for
// "quillbee.sqlite3") for as long as this object lives: it holds the data
// folder's shared lock, so that no start-up sweep removes the copy meanwhile,
// and removes whatever is left of the copy when it goes (after a rename into
// place nothing is).
class RestoringCopy {
 public:
  explicit RestoringCopy(const std::filesystem::path& db_path);
  ~RestoringCopy();
  RestoringCopy(const RestoringCopy&) = delete;
  RestoringCopy& operator=(const RestoringCopy&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  FolderLock lock_;
  std::filesystem::path path_;
};

std::filesystem::path restoring_copy_path(const std::filesystem::path& db_path);

// Removes a database file with its -journal, -wal and -shm files, ignoring
// errors.
void remove_database_file(const std::filesystem::path& file);

}  // namespace quillbee::backup
