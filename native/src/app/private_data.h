// The data folder's files are the student's alone. Builds before this one
// left what they wrote as the umask made it (under the usual 022: 0644, open
// to every user of the computer); each start closes it again.
#pragma once
#include "lib/data_paths.h"

namespace quillbee {

// Closes to others the database with its -wal, -shm and -journal files, the
// backup state, damaged databases set aside, and every file in Backups and in
// Materials; the folders themselves are closed as they are made. A missing
// database is first created empty and private, since SQLite would create it
// 0644 less the umask and give its log files the same mode.
void keep_data_private(const DataPaths& paths);

}  // namespace quillbee
