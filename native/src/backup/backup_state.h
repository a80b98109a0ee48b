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

BackupState read_backup_state(const std::filesystem::path& state_file);
void write_backup_state(const std::filesystem::path& state_file, const BackupState& state);

}  // namespace quillbee::backup
