/*
 * Takes an exclusive flock on a lock file in the data folder and hands the open descriptor to a
 * DataFolderClaim, whose destructor closes it and so lets the lock go. A lock still held elsewhere
 * after the wait is the one failure returned; other troubles give a claim with descriptor -1.
 */
#include "app/data_folder_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "lib/utf8.h"

namespace quillbee {
namespace {

int open_lock_file(const std::filesystem::path& file) {
  // Nothing is ever written to it; only its lock counts.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A file that refuses writing can still carry the lock, since flock works on a read-only
  // descriptor.
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

}  // namespace

std::string data_folder_in_use_text(const std::filesystem::path& data_dir) {
  return "Quillbee is already open with the data folder " + path_text(data_dir) +
         ". Close it first, or start this one with another data folder (QUILLBEE_DATA_DIR).";
}

DataFolderClaim::~DataFolderClaim() {
  if (fd_ >= 0) ::close(fd_);
}

Result<DataFolderClaim> claim_data_folder(const std::filesystem::path& data_dir,
                                          std::chrono::milliseconds wait) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  int fd = open_lock_file(data_dir / kDataFolderLockName);
  if (fd < 0) return DataFolderClaim(-1);
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return DataFolderClaim(fd);
    if (errno == EINTR) continue;
    const int err = errno;
    // With a wait of zero the deadline has already passed, so a held lock is refused after one
    // try; 120 ms gives tries at about 0, 50, 100 and 150 ms.
    if (err == EWOULDBLOCK && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    ::close(fd);
    if (err == EWOULDBLOCK) return fail(data_folder_in_use_text(data_dir));
    return DataFolderClaim(-1);
  }
}

}  // namespace quillbee
