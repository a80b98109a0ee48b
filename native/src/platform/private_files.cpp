#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace quillbee::platform {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::system_category()}; }

mode_t permission_bits(mode_t mode) { return mode & 07777; }

// umask(2) can only be read by setting it, which would race with files other
// threads are creating; the kernel reports it in the process's status file.
// Unreadable, the answer errs towards privacy.
mode_t process_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    try {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
    } catch (const std::exception&) {
      break;
    }
  }
  return 077;
}

mode_t mode_for(FileAccess access) {
  return access == FileAccess::OwnerOnly ? kPrivateFileMode : 0666 & ~process_umask();
}

}  // namespace

std::error_code make_private_folder(const fs::path& folder) {
  // "a/b/" names the folder b, as "a/b" does.
  const fs::path target = folder.has_filename() ? folder : folder.parent_path();
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) return ec;
  if (::mkdir(target.c_str(), kPrivateFolderMode) == 0) {
    // A umask that takes the owner's bits would leave a folder the program
    // cannot write in.
    if (::chmod(target.c_str(), kPrivateFolderMode) != 0) return last_error();
    return {};
  }
  if (errno != EEXIST) return last_error();
  struct stat st;
  // A data folder that is a link to a folder elsewhere is that folder.
  if (::stat(target.c_str(), &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  if (st.st_mode & 077) (void)::chmod(target.c_str(), permission_bits(st.st_mode) & ~mode_t{077});
  return {};
}

int create_file(const fs::path& path, int flags, FileAccess access) {
  const mode_t mode = access == FileAccess::OwnerOnly ? kPrivateFileMode : 0666;
  // An unnamed file (O_TMPFILE) is new by its nature, and O_CREAT beside it is refused.
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  int fd = ::open(path.c_str(), unnamed ? flags : flags | O_CREAT, mode);
  if (fd < 0 || access != FileAccess::OwnerOnly) return fd;
  if (::fchmod(fd, kPrivateFileMode) != 0) {
    int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

std::error_code reserve_private_file(const fs::path& path) {
  int fd = create_file(path, O_WRONLY | O_EXCL | O_CLOEXEC, FileAccess::OwnerOnly);
  if (fd < 0) return errno == EEXIST ? std::error_code() : last_error();
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

void close_to_others(const fs::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
  if (st.st_mode & 077) (void)::chmod(path.c_str(), permission_bits(st.st_mode) & ~mode_t{077});
}

std::error_code set_file_access(const fs::path& path, FileAccess access) {
  if (::chmod(path.c_str(), mode_for(access)) != 0) return last_error();
  return {};
}

}  // namespace quillbee::platform
