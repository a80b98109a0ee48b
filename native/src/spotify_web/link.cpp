/*
 * Reduces pasted text to one canonical URI string, or to nothing. The text is first made valid
 * UTF-8 and trimmed, then split into a type and an id by the URI route or the web-address route.
 * Both routes end in the same check of type and id, and the result is built anew because the views
 * point into a local string.
 */
#include "spotify_web/link.h"

#include <vector>

#include "lib/utf8.h"

namespace quillbee::spotify {
namespace {

constexpr const char* kTypes[] = {"playlist", "album", "track", "artist", "show"};

bool valid_parts(std::string_view type, std::string_view id) {
  bool known = false;
  for (const char* t : kTypes)
    if (type == t) known = true;
  if (!known || id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

std::optional<std::string> parse_spotify_link(std::string_view text) {
  std::string owned = is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
  std::string_view t = trim_unicode_whitespace(owned);
  std::string_view type, id;
  const std::string_view uri_prefix = "spotify:";
  const std::string_view web_prefix = kWebPlayerPrefix;
  if (t.substr(0, uri_prefix.size()) == uri_prefix) {
    std::string_view rest = t.substr(uri_prefix.size());
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    type = rest.substr(0, colon);
    // The split is at the first colon, so "spotify:track:a:b" gives the id "a:b", which the
    // alphanumeric check then refuses.
    id = rest.substr(colon + 1);
  } else if (t.substr(0, web_prefix.size()) == web_prefix) {
    std::string_view rest = t.substr(web_prefix.size());
    rest = rest.substr(0, rest.find('?'));
    std::vector<std::string_view> segments;
    while (true) {
      size_t slash = rest.find('/');
      std::string_view seg = rest.substr(0, slash);
      // Empty and "intl-" segments drop out, so "intl-de/track/abc/" still leaves just "track" and
      // "abc".
      if (!seg.empty() && seg.substr(0, 5) != "intl-") segments.push_back(seg);
      if (slash == std::string_view::npos) break;
      rest = rest.substr(slash + 1);
    }
    if (segments.size() != 2) return std::nullopt;
    type = segments[0];
    id = segments[1];
  } else {
    return std::nullopt;
  }
  if (!valid_parts(type, id)) return std::nullopt;
  return "spotify:" + std::string(type) + ":" + std::string(id);
}

}  // namespace quillbee::spotify
