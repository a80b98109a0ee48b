#include "backup/backup_status.h"

#include "backup/backup_state.h"

namespace quillbee::backup {

std::string backup_status_payload(const std::filesystem::path& state_file) {
  return to_json(current_backup_state(state_file))
      .dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

void emit_backup_status(EventSink& events, const std::filesystem::path& state_file) {
  try {
    events.emit(kBackupStatusEvent, backup_status_payload(state_file));
  } catch (const std::exception&) {
    // The event is a courtesy refresh; the backup itself stands either way.
  }
}

}  // namespace quillbee::backup
