/*
 * Ties a flock on a folder to the life of an open descriptor: the returned object owns it, and
 * closing it in the destructor releases the lock. On failure the shared form returns an object
 * holding -1, while the exclusive one returns nothing.
 */
#include "backup/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace quillbee::backup {
namespace {

int open_folder(const std::filesystem::path& folder) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// A signal can interrupt a waiting flock; that is no refusal, so the call is repeated.
int flock_retrying(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

FolderLock FolderLock::shared(const std::filesystem::path& folder) {
  int fd = open_folder(folder);
  if (fd >= 0 && flock_retrying(fd, LOCK_SH) != 0) {
    ::close(fd);
    fd = -1;
  }
  return FolderLock(fd);
}

std::optional<FolderLock> FolderLock::try_exclusive(const std::filesystem::path& folder) {
  int fd = open_folder(folder);
  if (fd < 0) return std::nullopt;
  if (flock_retrying(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return FolderLock(fd);
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quillbee::backup
