// Making a whole-database backup of the live connection, which the caller
// holds locked for the whole of it.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "backup/folder_lock.h"
#include "backup/backup_names.h"
#include "lib/data_paths.h"
#include "lib/result.h"
#include "lib/sqlite.h"

namespace quillbee::backup {

// A backup in two steps, for a caller that writes the copy while other work
// decides whether it is wanted: `write` makes the copy under a hidden name and
// checks it; `keep` puts it in place, records the attempt in the backup state
// (the failure of either step too) and prunes automatic backups beyond `keep`.
// One never kept leaves nothing behind: no file and no record, as if it had
// never been begun.
class TwoStepBackup {
 public:
  TwoStepBackup(const DataPaths& paths, std::string reason, std::uint64_t keep);
  ~TwoStepBackup();
  TwoStepBackup(const TwoStepBackup&) = delete;
  TwoStepBackup& operator=(const TwoStepBackup&) = delete;

  // On the live connection, which the caller holds locked.
  Status write(sqlite3* db);
  Result<BackupEntry> keep();

  // `write` in its two halves, for a caller with other work to do on the
  // connection meanwhile: `copy` takes the snapshot on the live connection
  // (held locked); `check` then makes the backup of the snapshot, forces it
  // to the device and checks it, touching only its own files, so it may run
  // on another thread while the connection goes on. `keep` needs both to
  // have succeeded.
  Status copy(sqlite3* db);
  Status check();

 private:
  // The backup's name and its hidden, empty partial file, under the folder's lock.
  Status reserve();
  // The copy of `source` into the partial file, flushed once when `flush`
  // (its source's own setting flushing nothing), then checked.
  Status vacuum_and_inspect(sqlite3* source, bool flush);
  Result<BackupEntry> put_in_place();
  void discard_partial();
  void discard_snapshot();

  DataPaths paths_;
  std::string reason_;
  std::uint64_t keep_;
  Status copied_ = fail("The backup was not written.");
  Status written_ = fail("The backup was not written.");
  std::optional<FolderLock> writing_;
  std::string name_;
  SystemTime made_at_{};  // the moment name_ was stamped with
  std::filesystem::path partial_path_;
  sql::ConnectionPtr snapshot_;
  std::filesystem::path snapshot_path_;
};

// Both steps at once.
Result<BackupEntry> create_backup(sqlite3* db, const DataPaths& paths, const std::string& reason,
                                  std::uint64_t keep);

}  // namespace quillbee::backup
