/*
 * Derives the id from folder paths alone, so launches that spell one folder differently still
 * agree on it. Both folders pass through the same canonical form before they are compared, and
 * that form's bytes are what gets hashed.
 */
#include "shell/application_id.h"

#include <glib.h>

#include <system_error>

namespace quillbee::shell {
namespace {

constexpr std::size_t kHashDigits = 32;

std::filesystem::path canonical_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  // When the file system cannot help, tidying the path's text is the fallback, here and below;
  // links then stay unresolved.
  if (ec) return folder.lexically_normal();
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
  if (ec) return absolute.lexically_normal();
  // "/x/data/" and "/x/data" are one folder.
  if (!canonical.has_filename() && canonical.has_parent_path() &&
      canonical != canonical.root_path())
    canonical = canonical.parent_path();
  return canonical;
}

}  // namespace

std::string application_id(const std::filesystem::path& data_dir,
                           const std::filesystem::path& default_data_dir) {
  const std::filesystem::path folder = canonical_folder(data_dir);
  if (!default_data_dir.empty() && folder == canonical_folder(default_data_dir)) return kBundleId;
  const std::string& bytes = folder.native();
  gchar* digest = g_compute_checksum_for_data(
      G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  // SHA-256 gives 64 hex digits and the first 32 are kept: 21 + 2 + 32 makes an id of 55
  // characters.
  std::string id = std::string(kBundleId) + "._" + std::string(digest, kHashDigits);
  g_free(digest);
  return id;
}

}  // namespace quillbee::shell
