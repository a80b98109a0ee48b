// The interface's files as both shells serve them: "/" is the app page, every
// other path is looked up in the embedded table and decompressed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillbee::shell {

struct PageAsset {
  std::string mime;
  std::string body;
  bool is_html = false;
};

std::optional<PageAsset> find_page_asset(std::string_view url_path);
// The Cache-Control value of an interface file. The built files under "/assets/" carry a hash of their
// bytes in their names and sit in the program itself, so a name never changes its content: the page
// may keep them (its preloads then serve its imports instead of asking again). Every other file (the
// pages, the site files) is asked for again at each use.
std::string_view asset_cache_control(std::string_view url_path);
// The content security policy sent with every HTML page.
std::string page_security_policy();

}  // namespace quillbee::shell
