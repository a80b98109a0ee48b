// Placeholder until the backup engine lands.
#include "backup/engine.h"

namespace quillbee::backup {
OrderedJson to_json(const BackupEntry&) { return nullptr; }
OrderedJson to_json(const BackupInfo&) { return nullptr; }
OrderedJson to_json(const BackupState&) { return nullptr; }
// Fails without touching the connection or any folder, so a caller that needs a backup gets an
// error to act on, not an entry for a file that does not exist.
Result<BackupEntry> create_backup(sqlite3*, const DataPaths&, const std::string&, std::uint64_t) {
  return fail("Backups are not in this build yet.");
}
std::vector<BackupEntry> list_backups(const std::filesystem::path&) { return {}; }
std::optional<BackupEntry> parse_backup_file_name(const std::filesystem::path&) { return std::nullopt; }
Result<BackupInfo> inspect_backup(const std::filesystem::path&) { return fail("not built"); }
Status restore_backup(sqlite3*, const std::filesystem::path&) { return fail("not built"); }
// The result is the defaults in the struct, keep 20 and interval_hours 6.0, whatever the database
// holds.
BackupSettings read_backup_settings(sqlite3*) { return {}; }
BackupState read_backup_state(const std::filesystem::path&) { return {}; }
// Nothing is stored, which agrees with read_backup_state giving four empty fields.
void write_backup_state(const std::filesystem::path&, const BackupState&) {}
Status write_file_durably(const std::filesystem::path&, std::string_view) { return fail("not built"); }
}  // namespace quillbee::backup
