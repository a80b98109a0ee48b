// Putting a restored database where the live one is damaged or missing, while
// no connection is open on it. The steps are ordered so that a crash at any
// moment leaves either the old state (the damaged file at the database path,
// so the next start reports it again) or the new one (the restored database
// there), and each step is flushed to the device before the next:
//  1. the backup is copied to "quillbee.restoring", migrated and checked there;
//  2. the damaged file gets its set-aside name as a second link to it (or, on
//     a file system without links, a copy), so it is kept whatever follows;
//  3. its -wal, -journal and -shm files move aside too (also without a
//     database file): a log or hot journal left at the database path
//     would be replayed onto the restored file by the next open;
//  4. the copy is renamed over the database path, which is one atomic step.
// A crash between 3 and 4 leaves the damaged file without its log; the log is
// kept beside the set-aside name.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "lib/data_paths.h"
#include "lib/result.h"

namespace quillbee::backup {

// The moments between the steps, for tests that stop the process there.
enum class ReplaceStep {
  Copying,          // part of the copy is written (reported after each part)
  CopyReady,        // step 1 done
  DamagedSetAside,  // step 2 done
  LogsSetAside,     // step 3 done
  Installed,        // step 4 done
};
using ReplaceHook = std::function<void(ReplaceStep)>;

// `stamp` is the local time "%Y%m%d-%H%M%S" of the set-aside name
// "quillbee-unreadable-{stamp}.sqlite3". Failures: "Could not copy the backup:
// {error}", "Could not move the damaged database aside: {system error}", the
// texts of prepare_candidate, and "Could not put the backup in place: {system
// error}" when the final rename fails.
Status replace_missing_database(const DataPaths& paths, const std::filesystem::path& backup,
                                const std::string& stamp, const ReplaceHook& hook = {});

}  // namespace quillbee::backup
