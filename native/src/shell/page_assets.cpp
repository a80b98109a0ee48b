#include "shell/page_assets.h"

#if __has_include("shell/assets.h")
#include "shell/assets.h"
#define QUILLBEE_HAVE_ASSET_TABLE 1
#endif

namespace quillbee::shell {

std::optional<PageAsset> find_page_asset(std::string_view url_path) {
  std::string path(url_path);
  if (path.empty() || path == "/") path = "/app.html";
#ifdef QUILLBEE_HAVE_ASSET_TABLE
  const EmbeddedAsset* asset = find_asset(path);
  if (!asset) return std::nullopt;
  auto body = decompress_asset(*asset);
  if (!body) return std::nullopt;
  PageAsset page{std::string(asset->mime), std::move(*body), false};
  page.is_html = page.mime.rfind("text/html", 0) == 0;
  return page;
#else
  if (path != "app.html") return std::nullopt;
  return PageAsset{"text/html; charset=utf-8",
                   "<!doctype html><html><head><meta charset=\"utf-8\"><title>Quillbee</title>"
                   "</head><body><p>Quillbee</p></body></html>",
                   true};
#endif
}

std::string page_security_policy() {
#ifdef QUILLBEE_HAVE_ASSET_TABLE
  return content_security_policy();
#else
  return "default-src 'self'; script-src 'self'; object-src 'none'; base-uri 'none'";
#endif
}

}  // namespace quillbee::shell
