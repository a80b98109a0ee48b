#include "commands/destinations.h"

#include <system_error>

namespace quillbee::commands {
namespace {

namespace fs = std::filesystem;

// The path with every link and ".." of the part that exists resolved, as an
// absolute path; a path that cannot be resolved at all stays as written.
fs::path resolved(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) return p;
  fs::path out = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : out;
}

bool lies_within(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), i = p.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (i == p.end() || *r != *i) return false;
  }
  return true;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

// Also a hard link or a link to a file of the data folder outside it.
bool names_own_data(const DataPaths& paths, const fs::path& dest) {
  if (lies_within(resolved(paths.data_dir), resolved(dest))) return true;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path own = paths.db_path;
    own += suffix;
    if (same_file(dest, own)) return true;
  }
  return same_file(dest, paths.backup_state_file);
}

}  // namespace

Status check_file_destination(const DataPaths& paths, const fs::path& dest) {
  if (names_own_data(paths, dest)) return fail(kOwnDataDestinationText);
  std::error_code ec;
  if (fs::is_directory(dest, ec)) return fail(kFolderAsFileText);
  return {};
}

Status check_folder_destination(const DataPaths& paths, const fs::path& folder) {
  if (names_own_data(paths, folder)) return fail(kOwnDataDestinationText);
  return {};
}

}  // namespace quillbee::commands
