// The "backup-status" event: the newest BackupState at the moment of sending
// (current_backup_state: the file's, or the one it could not take).
#pragma once
#include <filesystem>
#include <string>

#include "lib/event_sink.h"

namespace quillbee::backup {

inline constexpr const char* kBackupStatusEvent = "backup-status";

// The current BackupState as compact JSON with its four keys.
std::string backup_status_payload(const std::filesystem::path& state_file);

// Sends "backup-status"; a listener that cannot be reached is no failure.
void emit_backup_status(EventSink& events, const std::filesystem::path& state_file);

}  // namespace quillbee::backup
