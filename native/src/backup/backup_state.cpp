// backup-state.json: when the last backup succeeded and when one last failed.
// Readers take it without any lock, which works because it is only ever
// replaced whole by a durable write.
#include <map>
#include <mutex>

#include "backup/backup_state.h"
#include "backup/folder_lock.h"
#include "materials/store.h"
#include "platform/durable_write.h"

namespace quillbee::backup {
namespace {

constexpr const char* kLastSuccessAt = "lastSuccessAt";
constexpr const char* kLastSuccessFile = "lastSuccessFile";
constexpr const char* kLastFailureAt = "lastFailureAt";
constexpr const char* kLastError = "lastError";

OrderedJson optional_text(const std::optional<std::string>& v) {
  return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

// A field may be missing, null or text; anything else means the file is not
// a state we wrote, and the whole of it is disregarded.
bool read_field(const Json& obj, const char* key, std::optional<std::string>& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

OrderedJson to_json(const BackupState& s) {
  OrderedJson j = OrderedJson::object();
  j[kLastSuccessAt] = optional_text(s.last_success_at);
  j[kLastSuccessFile] = optional_text(s.last_success_file);
  j[kLastFailureAt] = optional_text(s.last_failure_at);
  j[kLastError] = optional_text(s.last_error);
  return j;
}

BackupState read_backup_state(const std::filesystem::path& state_file) {
  // Read as a value, never through a stream: a stream buffer throws on a read
  // error (a bad sector, a folder in the file's place), and on the scheduler
  // thread that ended the program at every start.
  auto text = materials::read_whole_file(state_file);
  if (!text) return {};
  Json j = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return {};
  BackupState s;
  if (!read_field(j, kLastSuccessAt, s.last_success_at) ||
      !read_field(j, kLastSuccessFile, s.last_success_file) ||
      !read_field(j, kLastFailureAt, s.last_failure_at) ||
      !read_field(j, kLastError, s.last_error))
    return {};
  return s;
}

namespace {

Status write_state_file(const std::filesystem::path& state_file, const BackupState& state) {
  // Texts here can carry path bytes from system errors; replace anything
  // invalid rather than fail the write.
  std::string text = to_json(state).dump(2, ' ', false, OrderedJson::error_handler_t::replace);
  // Its temporary sibling exists only while this lock is held, so the start-up
  // sweep can tell a killed write's leftover from a write in progress.
  FolderLock writing = FolderLock::shared(state_file.parent_path());
  return platform::write_file_durably(state_file, text, platform::FileAccess::OwnerOnly);
}

// States that their files could not take, by file. One process may serve
// several data folders (tests do), so each file keeps its own.
struct UnwrittenStates {
  std::mutex mutex;
  std::map<std::filesystem::path, BackupState> by_file;
};

UnwrittenStates& unwritten() {
  static UnwrittenStates states;
  return states;
}

}  // namespace

void write_backup_state(const std::filesystem::path& state_file, const BackupState& state) {
  (void)write_state_file(state_file, state);
}

void record_backup_state(const std::filesystem::path& state_file, const BackupState& state) {
  const bool written = write_state_file(state_file, state).ok();
  UnwrittenStates& states = unwritten();
  std::lock_guard lock(states.mutex);
  if (written) states.by_file.erase(state_file);
  else states.by_file[state_file] = state;
}

BackupState current_backup_state(const std::filesystem::path& state_file) {
  {
    UnwrittenStates& states = unwritten();
    std::lock_guard lock(states.mutex);
    auto it = states.by_file.find(state_file);
    if (it != states.by_file.end()) return it->second;
  }
  return read_backup_state(state_file);
}

}  // namespace quillbee::backup
