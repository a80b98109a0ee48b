// Making a whole-database backup of the live connection, which the caller
// holds locked for the whole of it.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "backup/backup_names.h"
#include "lib/data_paths.h"
#include "lib/result.h"

namespace quillbee::backup {

Result<BackupEntry> create_backup(sqlite3* db, const DataPaths& paths, const std::string& reason,
                                  std::uint64_t keep);

}  // namespace quillbee::backup
