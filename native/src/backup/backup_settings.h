// The user's backup settings: how many automatic backups to keep and how
// often the scheduler makes one.
#pragma once
#include <sqlite3.h>

#include <cstdint>

namespace quillbee::backup {

struct BackupSettings {
  std::uint64_t keep = 20;
  double interval_hours = 6.0;
};

// Runs on the locked live connection.
BackupSettings read_backup_settings(sqlite3* db);

}  // namespace quillbee::backup
