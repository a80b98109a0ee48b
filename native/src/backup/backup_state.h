// backup-state.json: when the last backup succeeded and when one last failed.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "lib/json.h"

namespace quillbee::backup {

struct BackupState {
  std::optional<std::string> last_success_at;
  std::optional<std::string> last_success_file;
  std::optional<std::string> last_failure_at;
  std::optional<std::string> last_error;
};
OrderedJson to_json(const BackupState& s);

// The file alone: missing, unreadable or not a state we wrote is the empty state.
BackupState read_backup_state(const std::filesystem::path& state_file);
// Replaces the file durably; a failure is ignored.
void write_backup_state(const std::filesystem::path& state_file, const BackupState& state);

// What the program knows of its backups: the state last recorded for this file,
// when the file could not take it (a full disk, a folder in its way), else the
// file's. What the student is shown (the event, the overview) and what the
// scheduler's back-off counts from come from here, so a failure that could not
// be written down is still seen and still waited out.
BackupState current_backup_state(const std::filesystem::path& state_file);
// Writes the state; when that fails, this process keeps it for
// current_backup_state until a later write of the same file succeeds.
void record_backup_state(const std::filesystem::path& state_file, const BackupState& state);

}  // namespace quillbee::backup
