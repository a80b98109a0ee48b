/*
 * Turns a URL path into a decompressed body with its MIME type, and picks the caching rule from
 * the path's prefix alone.
 */
#include "shell/page_assets.h"

#include "shell/assets.h"
#include "shell/scripts_ahead.h"

namespace quillbee::shell {

std::optional<PageAsset> find_page_asset(std::string_view url_path) {
  std::string path(url_path);
  if (path.empty() || path == "/") path = "/app.html";
  const EmbeddedAsset* asset = find_asset(path);
  if (!asset) return std::nullopt;
  // An unpacked copy is handed out once, so a second request for the same script falls through to
  // decompression.
  auto body = take_unpacked_script(path);
  if (!body) body = decompress_asset(*asset);
  if (!body) return std::nullopt;
  PageAsset page{std::string(asset->mime), std::move(*body), false};
  page.is_html = page.mime.rfind("text/html", 0) == 0;
  return page;
}

std::string_view asset_cache_control(std::string_view url_path) {
  return url_path.starts_with("/assets/") ? "max-age=31536000, immutable" : "no-cache";
}

std::string page_security_policy() { return content_security_policy(); }

}  // namespace quillbee::shell
