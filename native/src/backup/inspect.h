// What a backup file holds, and whether it is one this program can restore.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/json.h"
#include "lib/result.h"

namespace quillbee::backup {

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

Result<BackupInfo> inspect_backup(const std::filesystem::path& path);
// inspect_backup, and the file must also have this program's layout for its
// schema version ("This file doesn’t have the layout of a Quillbee
// database."): what the user verifies or restores, and what sync receives.
Result<BackupInfo> inspect_restorable(const std::filesystem::path& path);

}  // namespace quillbee::backup
