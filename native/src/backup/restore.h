// Restoring with explicit pacing of the copy's retries, so callers (and
// tests) can choose how long a locked database is waited for; and the two
// halves of a restore for callers that put a safety backup between them.
#pragma once
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "lib/result.h"

namespace quillbee::backup {

struct RestorePacing {
  // Pause between attempts while a database is busy or locked.
  std::chrono::milliseconds retry_pause{20};
  // How long the copy may go without progress before it gives up.
  std::chrono::milliseconds give_up_after{10000};
  // How long another program that has the live database open (a sqlite3
  // shell, a file indexer) is waited for before the restore gives up.
  std::chrono::milliseconds others_let_go_within{5000};
};

inline constexpr const char* kRestoreOverItself =
    "This backup is the live database itself and can’t be restored over itself.";
inline constexpr const char* kDatabaseInUse =
    "Another program is using Quillbee’s data right now, so nothing has been changed. Close it "
    "and try again.";

// Takes the live file for a restore: out of WAL (the online copy cannot write
// into a WAL file whose page size differs from the source's), which needs the
// file to this connection alone. Another connection that has it open, even
// one that only reads, is waited for within `others_let_go_within`;
// `while_waiting` runs at each pause. Fails with kDatabaseInUse when it does
// not let go, or with the SQLite text.
Status take_live_file(sqlite3* live, const RestorePacing& pacing,
                      const std::function<void()>& while_waiting = {});

// Copies the whole of `source` into `dest` with SQLite's online backup, page
// by page. `after_step` runs after each part of the copy that leaves more to
// do. Failures: the SQLite text alone when the copy cannot start, "Restore
// failed: {SQLite error}" when a step fails.
Status copy_pages(sqlite3* dest, sqlite3* source, const RestorePacing& pacing,
                  const std::function<void()>& after_step = {});

// The safety backup a caller makes before the live data is replaced: the path
// of the copy it made, or the failure text that ends the restore unchanged.
using SafetyBackup = std::function<Result<std::filesystem::path>()>;

// Copies a candidate that `prepare_candidate` accepted into the live
// connection and checks the result. The candidate is checked once more on the
// very file being copied, so nothing but the current layout reaches the live
// data. `safety` runs once the live file is taken, so that a database another
// program holds costs no safety backup; when that program gets in before the
// copy starts, nothing is changed and the safety backup is removed again.
Status install_candidate(sqlite3* live, const std::filesystem::path& candidate,
                         const RestorePacing& pacing = {}, const SafetyBackup& safety = {});

// The whole restore of a backup file: a copy beside the live database,
// prepared there, then installed. Refuses the live file itself; waits out a
// busy database for about 10 s unless other pacing is given.
Status restore_backup(sqlite3* live, const std::filesystem::path& path);
Status restore_backup(sqlite3* live, const std::filesystem::path& path,
                      const RestorePacing& pacing);

}  // namespace quillbee::backup
