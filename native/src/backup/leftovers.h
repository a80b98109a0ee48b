// The start-up sweep of temporary copies that crashed or killed runs left
// behind: each is as large as the database and would otherwise stay for ever.
#pragma once
#include "lib/data_paths.h"

namespace quillbee::backup {

// Removes, as regular files (with their -journal, -wal and -shm files):
// - ".sync-in-{pid}.sqlite3" and ".sync-out-{pid}.sqlite3" in the data folder
//   unless process {pid} is alive, is not this process, and runs a program of
//   this program's name (or cannot be looked at, when it is left alone too);
// - "quillbee.restoring" and "backup-state.tmp-write" in the data folder and the hidden
//   ".quillbee-….partial" backups in Backups, and the "….importing" copies of
//   materials in Materials, only when the folder's lock can
//   be had exclusively (backup/folder_lock.h), that is when no operation that
//   makes such a copy is running in any process.
// Failures are ignored: a copy that stays is removed by a later start.
void remove_leftover_copies(const DataPaths& paths);

}  // namespace quillbee::backup
