// The backup file name: "quillbee-" + local stamp + "-" + reason + ".sqlite3".
// The name alone says when and why a backup was made, so listing and pruning
// need nothing but the folder; only a stamp from the hour that repeats when
// clocks go back also needs the file's modification time to say which of its
// two moments it was.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"
#include "lib/time_util.h"

namespace quillbee::backup {

inline constexpr std::string_view kFilePrefix = "quillbee-";
inline constexpr std::string_view kFileSuffix = ".sqlite3";
inline constexpr const char* kStampFormat = "%Y%m%d-%H%M%S-%3f";

struct Reason {
  std::string_view name;
  bool automatic;  // counted and pruned down to `keep`
};

// The order is the order in which an unknown reason is checked against.
// "pre-restore" copies are made by a restore the student chose and are never
// deleted; "pre-sync" copies are made before a synced copy replaces the data,
// which may happen many times a day, and are thinned by their own rule
// (backup/safety_backup.h).
inline constexpr std::array<Reason, 7> kReasons = {{
    {"launch", true},
    {"scheduled", true},
    {"pre-migration", true},
    {"pre-delete", true},
    {"manual", false},
    {"pre-restore", false},
    {"pre-sync", false},
}};

// The reason's row, or nullptr for a text that names no reason.
const Reason* find_reason(std::string_view name);

// The final file name of a backup made at `when` (local time) for `reason`.
std::string backup_file_name(SystemTime when, std::string_view reason);

// One backup file as its name describes it.
struct BackupEntry {
  std::string file_name;
  std::string path;
  std::string reason;
  std::string created_at;
  std::uint64_t size_bytes = 0;
  bool automatic = false;
};
OrderedJson to_json(const BackupEntry& e);

// Whether `a` was made after `b`: by the moment each was made, not by the
// local time in its name, which runs an hour back when clocks go back.
bool made_later(const BackupEntry& a, const BackupEntry& b);

// The backups in the folder, newest made first.
std::vector<BackupEntry> list_backups(const std::filesystem::path& backups_dir);
std::optional<BackupEntry> parse_backup_file_name(const std::filesystem::path& path);

}  // namespace quillbee::backup
