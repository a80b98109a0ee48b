// Spotify links in either form, a "spotify:" URI or a web-player address,
// normalised to "spotify:{type}:{id}".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillbee::spotify {

inline constexpr const char* kWebPlayerPrefix = "https://open.spotify.com/";

// The normalised URI, or nothing when the text is not a playlist, album,
// track, artist or show link with a 1 to 64 character alphanumeric id.
std::optional<std::string> parse_spotify_link(std::string_view text);

}  // namespace quillbee::spotify
