// Whole-database backups: making, listing, checking and restoring them, the
// small status file beside them.
// Operations on the live connection expect the caller to hold its mutex.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/data_paths.h"
#include "lib/json.h"
#include "lib/result.h"
#include "lib/time_util.h"

namespace quillbee::backup {

struct BackupEntry {
  std::string file_name;
  std::string path;
  std::string reason;
  std::string created_at;
  std::uint64_t size_bytes = 0;
  bool automatic = false;
};
OrderedJson to_json(const BackupEntry& e);

struct BackupInfo {
  std::string path;
  std::int64_t schema_version = 0;
  std::uint64_t size_bytes = 0;
  std::int64_t courses = 0;
  std::int64_t assignments = 0;
  std::int64_t study_sessions = 0;
  std::int64_t notes = 0;
  std::optional<std::string> created_at;
};
OrderedJson to_json(const BackupInfo& i);

struct BackupState {
  std::optional<std::string> last_success_at;
  std::optional<std::string> last_success_file;
  std::optional<std::string> last_failure_at;
  std::optional<std::string> last_error;
};
OrderedJson to_json(const BackupState& s);

struct BackupSettings {
  std::uint64_t keep = 20;
  double interval_hours = 6.0;
};

Result<BackupEntry> create_backup(sqlite3* db, const DataPaths& paths, const std::string& reason,
                                  std::uint64_t keep);
std::vector<BackupEntry> list_backups(const std::filesystem::path& backups_dir);
std::optional<BackupEntry> parse_backup_file_name(const std::filesystem::path& path);
Result<BackupInfo> inspect_backup(const std::filesystem::path& path);
// inspect_backup, and the file must also have this program's layout for its
// schema version ("This file doesn’t have the layout of a Quillbee
// database."): what the user verifies or restores, and what sync receives.
Result<BackupInfo> inspect_restorable(const std::filesystem::path& path);
// Refuses the live file itself; copies the backup beside the live database,
// migrates and checks that copy, and only then copies it in. Waits out a busy
// database for about 10 s (backup/restore.h takes other pacing).
Status restore_backup(sqlite3* live, const std::filesystem::path& path);
BackupSettings read_backup_settings(sqlite3* db);
BackupState read_backup_state(const std::filesystem::path& state_file);
void write_backup_state(const std::filesystem::path& state_file, const BackupState& state);

}  // namespace quillbee::backup
