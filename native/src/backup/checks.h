// Checks shared by inspecting a backup file and by restoring one.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/result.h"
#include "lib/sqlite.h"

namespace quillbee::backup {

// Opens a backup file read-only with the program's hardened settings.
Result<sql::ConnectionPtr> open_backup_file(const std::filesystem::path& path);

// The first row of "PRAGMA quick_check" ("ok" for a sound file).
Result<std::string> run_quick_check(sqlite3* db);
// The `meta` row app_id, or nothing when the row is missing.
Result<std::optional<std::string>> read_app_id(sqlite3* db);

struct LiveRowCounts {
  std::int64_t courses = 0;
  std::int64_t assignments = 0;
  std::int64_t study_sessions = 0;
  std::int64_t notes = 0;
};
// Rows not deleted softly; a table that is missing or unreadable counts 0.
LiveRowCounts count_live_rows(sqlite3* db);

}  // namespace quillbee::backup
