#include "backup/leftovers.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "backup/candidate.h"
#include "backup/folder_lock.h"
#include "materials/store.h"
#include "platform/durable_write.h"

namespace quillbee::backup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSidecars[] = {"-journal", "-wal", "-shm"};

// The name without a trailing -journal, -wal or -shm.
std::string_view main_file_name(std::string_view name) {
  for (std::string_view suffix : kSidecars)
    if (name.size() > suffix.size() && name.ends_with(suffix))
      return name.substr(0, name.size() - suffix.size());
  return name;
}

// The process id in ".sync-in-{pid}.sqlite3" or ".sync-out-{pid}.sqlite3".
std::optional<pid_t> sync_copy_owner(std::string_view name) {
  for (std::string_view prefix : {".sync-in-", ".sync-out-"}) {
    if (!name.starts_with(prefix) || !name.ends_with(".sqlite3")) continue;
    std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 8);
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    long pid = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0 || pid > INT_MAX)
      return std::nullopt;
    return static_cast<pid_t>(pid);
  }
  return std::nullopt;
}

// The file name of the program that a process runs; nothing when it cannot be
// read (the process belongs to someone else, or has just ended).
std::optional<std::string> program_name(const std::string& process) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + process + "/exe", ec);
  if (ec) return std::nullopt;
  std::string name = exe.filename().native();
  // A program file replaced while it runs (an update) reads "name (deleted)".
  constexpr std::string_view kDeleted = " (deleted)";
  if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
  return name;
}

// Whether a process that may be using its sync copy right now holds it.
bool held_by_running_quillbee(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  auto theirs = program_name(std::to_string(pid));
  if (!theirs) return true;
  auto ours = program_name("self");
  return !ours || *theirs == *ours;
}

bool is_removable_file(const fs::directory_entry& entry) {
  std::error_code ec;
  auto status = entry.symlink_status(ec);
  return !ec && (fs::is_regular_file(status) || fs::is_symlink(status));
}

template <class Pred>
void remove_matching(const fs::path& folder, Pred leftover) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    if (!is_removable_file(entry)) continue;
    const std::string name = entry.path().filename().native();
    if (!leftover(main_file_name(name))) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

}  // namespace

void remove_leftover_copies(const DataPaths& paths) {
  // This process has made no sync copy yet, so one carrying its own id is an
  // earlier process's, whose id the system has handed out again.
  const pid_t self = ::getpid();
  remove_matching(paths.data_dir, [&](std::string_view name) {
    auto owner = sync_copy_owner(name);
    return owner && (*owner == self || !held_by_running_quillbee(*owner));
  });

  if (auto alone = FolderLock::try_exclusive(paths.data_dir)) {
    const std::string restoring = restoring_copy_path(paths.db_path).filename().native();
    const std::string state_temp =
        platform::durable_write_temp_path(paths.backup_state_file).filename().native();
    remove_matching(paths.data_dir, [&](std::string_view name) {
      return name == restoring || name == state_temp;
    });
  }
  if (auto alone = FolderLock::try_exclusive(paths.backups_dir)) {
    remove_matching(paths.backups_dir, [](std::string_view name) {
      return name.starts_with(".quillbee-") && name.ends_with(".partial");
    });
  }
  if (auto alone = FolderLock::try_exclusive(paths.materials_dir)) {
    const std::string importing = std::string(".") + materials::kImportingExtension;
    remove_matching(paths.materials_dir,
                    [&](std::string_view name) { return name.ends_with(importing); });
  }
}

}  // namespace quillbee::backup
