// An advisory lock (flock) on a folder that holds temporary copies without a
// process id in their name ("quillbee.restoring" in the data folder, the
// hidden ".partial" backups in Backups, the ".importing" materials in
// Materials). Every operation that makes such a
// copy holds the folder's lock shared for as long as the copy exists; the
// start-up sweep takes it exclusively, without waiting, and removes those
// copies only when it gets it: then no operation of any Quillbee process that
// uses this folder is running, so every copy left is a crash's leftover.
// One Quillbee per data folder is the rule (app/data_folder_claim.h), but not a
// certainty (a folder where no lock file can be made is claimed without one),
// so the sweep cannot rely on being alone.
#pragma once
#include <filesystem>
#include <optional>

namespace quillbee::backup {

class FolderLock {
 public:
  // Waits while a sweep holds the folder. A folder that cannot be opened or
  // locked gives an object that holds nothing: the operation goes ahead, and
  // only a sweep at that moment could remove its copy.
  static FolderLock shared(const std::filesystem::path& folder);
  // The folder to oneself, or nothing when anyone holds it or it cannot be
  // locked.
  static std::optional<FolderLock> try_exclusive(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace quillbee::backup
