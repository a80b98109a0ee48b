// The "backup-status" event: the newest BackupState, read from its file at
// the moment of sending, so every listener sees what the file says.
#pragma once
#include <filesystem>
#include <string>

#include "lib/event_sink.h"

namespace quillbee::backup {

inline constexpr const char* kBackupStatusEvent = "backup-status";

// The state file's BackupState as compact JSON with its four keys.
std::string backup_status_payload(const std::filesystem::path& state_file);

// Sends "backup-status"; a listener that cannot be reached is no failure.
void emit_backup_status(EventSink& events, const std::filesystem::path& state_file);

}  // namespace quillbee::backup
