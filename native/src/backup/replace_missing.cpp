#include "backup/replace_missing.h"

#include <system_error>

#include "backup/candidate.h"
#include "platform/durable_write.h"
#include "platform/private_files.h"

namespace quillbee::backup {
namespace {

namespace fs = std::filesystem;

Failure aside_failure(const std::string& reason) {
  return fail("Could not move the damaged database aside: " + reason);
}

fs::path with_suffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

bool exists_itself(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Gives the damaged file its set-aside name while it stays at the database
// path too. `made` tells whether a new name was made (and is to be undone if
// a later step fails).
Status keep_damaged_file(const fs::path& db_path, const fs::path& aside, bool& made) {
  std::error_code ec;
  fs::create_hard_link(db_path, aside, ec);
  if (!ec) {
    made = true;
    return {};
  }
  if (ec == std::errc::file_exists) {
    // An attempt that was interrupted after this step already made the link.
    std::error_code same_ec;
    if (fs::equivalent(db_path, aside, same_ec)) return {};
    return aside_failure(ec.message());
  }
  // File systems without hard links get a copy, flushed before it counts.
  std::error_code copy_ec;
  fs::copy_file(db_path, aside, fs::copy_options::none, copy_ec);
  if (copy_ec) return aside_failure(copy_ec.message());
  made = true;
  platform::close_to_others(aside);
  if (auto flushed = platform::flush_file(aside); !flushed) return aside_failure(flushed.error());
  return {};
}

// Moves the -wal, -journal and -shm files of the database path to the
// set-aside name, also when there is no database file (a hot journal left
// alone would be rolled back into the restored file by the next open). One
// that cannot be moved is removed; a log or journal that stays would be
// replayed onto the restored file, so that is a failure (a stale index is
// rebuilt).
Status move_logs_aside(const fs::path& db_path, const fs::path& aside) {
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    fs::path stale = with_suffix(db_path, suffix);
    if (!exists_itself(stale)) continue;
    std::error_code moved, removed;
    fs::rename(stale, with_suffix(aside, suffix), moved);
    if (!moved) continue;
    fs::remove(stale, removed);
    if (!removed || !exists_itself(stale)) continue;
    if (std::string(suffix) != "-shm") return aside_failure(moved.message());
  }
  return {};
}

}  // namespace

Status replace_missing_database(const DataPaths& paths, const fs::path& backup,
                                const std::string& stamp, const ReplaceHook& hook) {
  auto reached = [&](ReplaceStep step) {
    if (hook) hook(step);
  };

  // 1. The whole restored database, ready to be renamed into place.
  RestoringCopy copy(paths.db_path);
  QB_TRY(copy_database_file(backup, copy.path(), RestorePacing{},
                            [&] { reached(ReplaceStep::Copying); }));
  QB_TRY(prepare_candidate(copy.path()));
  reached(ReplaceStep::CopyReady);

  // 2. The damaged file keeps a name of its own. Without a database file,
  // nothing is set aside.
  const fs::path aside = paths.data_dir / ("quillbee-unreadable-" + stamp + ".sqlite3");
  bool made_aside = false;
  std::error_code ec;
  if (fs::exists(paths.db_path, ec)) QB_TRY(keep_damaged_file(paths.db_path, aside, made_aside));
  auto undo_aside = [&] {
    std::error_code ignored;
    if (made_aside) fs::remove(aside, ignored);
  };
  reached(ReplaceStep::DamagedSetAside);

  // 3. No log of the damaged file may stay at the database path.
  // The folder is flushed once for steps 2 and 3: both only add or move names
  // in it, and both must be on the device before the rename of step 4.
  if (Status logs = move_logs_aside(paths.db_path, aside); !logs) {
    undo_aside();
    return logs;
  }
  if (Status flushed = platform::flush_folder(paths.data_dir); !flushed) {
    undo_aside();
    return aside_failure(flushed.error());
  }
  reached(ReplaceStep::LogsSetAside);

  // 4. One rename replaces the damaged file with the restored one.
  fs::rename(copy.path(), paths.db_path, ec);
  if (ec) {
    undo_aside();
    return fail("Could not put the backup in place: " + ec.message());
  }
  // The rename has happened; a folder that cannot be flushed leaves it as
  // durable as the file system makes it.
  (void)platform::flush_folder(paths.data_dir);
  reached(ReplaceStep::Installed);
  return {};
}

}  // namespace quillbee::backup
