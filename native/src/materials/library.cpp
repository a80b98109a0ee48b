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
  auto [root_end, unused] = std::mismatch(canonical_root.begin(), canonical_root.end(),
                                          canonical_path.begin(), canonical_path.end());
  (void)unused;
  return root_end == canonical_root.end();
}

Status ensure_in_library(const std::filesystem::path& root, const std::filesystem::path& path) {
  if (!is_inside_folder(root, path)) return fail(kOutsideLibraryText);
  return {};
}

}  // namespace quillbee::materials
