// Permission bits of files the program leaves, and a umask set for one test.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quillbee::testing {

// The umask a test runs under; the earlier one comes back at the end.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

// The permission bits of `p` itself (not of what a link points to); -1 when missing.
inline int mode_of(const std::filesystem::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// Every file and folder under `root` (not `root` itself) that someone other
// than the owner could read, write or enter, as "relative path mode".
inline std::vector<std::string> open_to_others(const std::filesystem::path& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end;
       it.increment(ec)) {
    const int mode = mode_of(it->path());
    if (it->is_symlink() || mode < 0 || (mode & 077) == 0) continue;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    out.push_back(std::filesystem::relative(it->path(), root).string() + " " + octal);
  }
  return out;
}

}  // namespace quillbee::testing
