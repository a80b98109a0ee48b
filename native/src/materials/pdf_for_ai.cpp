#include "materials/pdf_for_ai.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillbee::materials {
namespace {

// Both paths are made canonical (so links and ".." cannot lead outside), then
// compared component by component: a sibling folder whose name merely begins
// with the root's name is outside.
bool inside_folder(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  auto r = std::filesystem::canonical(root, ec);
  if (ec) return false;
  auto p = std::filesystem::canonical(path, ec);
  if (ec) return false;
  auto ri = r.begin(), pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi)
    if (pi == p.end() || *ri != *pi) return false;
  return true;
}

Result<std::string> read_whole_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    data.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      int e = errno;
      ::close(fd);
      return fail(std::strerror(e));
    }
  }
  ::close(fd);
  return data;
}

}  // namespace

Result<std::string> read_pdf_for_ai(const std::filesystem::path& materials_dir,
                                    const std::string& path) {
  if (!inside_folder(materials_dir, path)) return fail(kOutsideLibrary);
  auto bytes = read_whole_file(path);
  if (!bytes) return bytes.failure();
  if (bytes->size() < 4 || bytes->compare(0, 4, "%PDF") != 0) return fail(kNotAPdf);
  if (bytes->size() > kPdfLimitBytes) return fail(kPdfTooLarge);
  return bytes;
}

}  // namespace quillbee::materials
