// Replacing a file so that after a crash it holds either the old or the whole
// new content: write a sibling, flush it to the device, rename it over the
// target, then flush the folder so the rename itself survives.
#include "platform/durable_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lib/utf8.h"

namespace quillbee::platform {
namespace {

Failure path_error(const std::filesystem::path& p, int err) {
  return fail(path_in_message(p) + ": " + std::strerror(err));
}

// A failed attempt leaves nothing beside the target.
Failure discard(const std::filesystem::path& temp, Failure failure) {
  ::unlink(temp.c_str());
  return failure;
}

int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

FlushObserver& flush_observer() {
  static FlushObserver observer;
  return observer;
}

void flushed(const std::filesystem::path& p) {
  if (flush_observer()) flush_observer()(p);
}

}  // namespace

void observe_flushes(FlushObserver observer) { flush_observer() = std::move(observer); }

int flush_open_file(int fd, const std::filesystem::path& file) {
  if (fsync_retrying(fd) != 0) return errno;
  flushed(file);
  return 0;
}

Status flush_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path_error(file, errno);
  int err = flush_open_file(fd, file);
  ::close(fd);
  if (err != 0) return path_error(file, err);
  return {};
}

Status flush_folder(const std::filesystem::path& folder) {
  const std::filesystem::path dir_path = folder.empty() ? "." : folder;
  int dir = ::open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return path_error(dir_path, errno);
  int rc = fsync_retrying(dir);
  int err = errno;
  ::close(dir);
  if (rc != 0 && err != EINVAL) return path_error(dir_path, err);
  flushed(dir_path);
  return {};
}

std::filesystem::path durable_write_temp_path(const std::filesystem::path& target) {
  std::filesystem::path temp = target;
  temp.replace_extension("tmp-write");
  return temp;
}

Status write_file_durably(const std::filesystem::path& target, std::string_view bytes,
                          FileAccess access) {
  const std::filesystem::path temp = durable_write_temp_path(target);

  // A file already at the temporary name may be a link, or another name of a
  // file that matters: it loses its name here instead of being written through.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return path_error(temp, errno);
  // Where the file system allows it, the content is written into a file that
  // has no name yet and gets the temporary name only once it is complete and
  // flushed: a process killed while writing leaves nothing in the folder.
  std::filesystem::path folder_of_target = target.parent_path();
  if (folder_of_target.empty()) folder_of_target = ".";
  int fd = create_file(folder_of_target, O_TMPFILE | O_WRONLY | O_CLOEXEC, access);
  const bool unnamed = fd >= 0;
  if (!unnamed) fd = create_file(temp, O_WRONLY | O_EXCL | O_NOFOLLOW | O_CLOEXEC, access);
  if (fd < 0) return path_error(temp, errno);

  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      return discard(temp, path_error(temp, err));
    }
    done += static_cast<size_t>(n);
  }
  if (fsync_retrying(fd) != 0) {
    int err = errno;
    ::close(fd);
    return discard(temp, path_error(temp, err));
  }
  if (unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      int err = errno;
      ::close(fd);
      return path_error(temp, err);
    }
  }
  if (::close(fd) != 0 && errno != EINTR) return discard(temp, path_error(temp, errno));

  if (::rename(temp.c_str(), target.c_str()) != 0)
    return discard(temp, path_error(target, errno));

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return path_error(target, errno);
  int rc = fsync_retrying(dir);
  int err = errno;
  ::close(dir);
  // Some file systems cannot flush a folder at all; the rename is then as
  // durable as they make it.
  if (rc != 0 && err != EINVAL) return path_error(target, err);
  return {};
}

}  // namespace quillbee::platform
