/*
 * Asks the file system where a path really leads before a command may use it. ensure_in_library
 * accepts what is_inside_folder confirms and turns to is_missing_from_folder only to choose the
 * error text. A lookup that fails never lets a path through.
 */
#include "materials/library.h"

#include <algorithm>
#include <system_error>

namespace quillbee::materials {

bool is_inside_folder(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical_root = std::filesystem::canonical(root, ec);
  if (ec) return false;
  std::filesystem::path canonical_path = std::filesystem::canonical(path, ec);
  if (ec) return false;
  // Reaching the root's end means each of its components matched; a shorter path, such as "/data"
  // against "/data/Materials", stops before it.
  auto [root_end, unused] = std::mismatch(canonical_root.begin(), canonical_root.end(),
                                          canonical_path.begin(), canonical_path.end());
  (void)unused;
  return root_end == canonical_root.end();
}

bool is_missing_from_folder(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  // A dangling link is something, and leads wherever it points.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found)
    return false;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec || !absolute.has_parent_path() || !absolute.has_filename()) return false;
  // canonical fails on a name that does not exist, so the folder above it is tested instead, with
  // its links and ".." resolved.
  return is_inside_folder(root, absolute.parent_path());
}

Status ensure_in_library(const std::filesystem::path& root, const std::filesystem::path& path) {
  if (is_inside_folder(root, path)) return {};
  if (is_missing_from_folder(root, path)) return fail(kMissingFromLibraryText);
  return fail(kOutsideLibraryText);
}

}  // namespace quillbee::materials
