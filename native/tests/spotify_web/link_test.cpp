/*
 * Checks in one table which inputs parse_spotify_link turns into a spotify: URI and which it
 * rejects with nullopt.
 */
#include "spotify_web/link.h"

#include <gtest/gtest.h>

namespace quillbee::spotify {
namespace {

TEST(SpotifyLink, Cases) {
  const std::string id22 = "4uLU6hMCjMI75M1A2tKUQC";
  // Ids hold letters and digits only, 1 to 64 of them. In web links empty path segments, an intl-
  // prefix and the query are dropped, so "//playlist//id/" still parses, but a further segment
  // such as "/extra" is rejected. Only https on open.spotify.com counts, and the kind must be in
  // lower case.
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"  spotify:track:" + id22 + "  ", "spotify:track:" + id22},
      {"https://open.spotify.com/intl-de/track/" + id22 + "?si=abc", "spotify:track:" + id22},
      {"https://open.spotify.com//playlist//37i9dQZF1DX0XUsuxWHRQd/", "spotify:playlist:37i9dQZF1DX0XUsuxWHRQd"},
      {"spotify:album:1", "spotify:album:1"},
      {"spotify:artist:abc", "spotify:artist:abc"},
      {"spotify:show:abc", "spotify:show:abc"},
      {"spotify:episode:" + id22, std::nullopt},
      {"spotify:track:", std::nullopt},
      {"spotify:track:" + std::string(65, 'a'), std::nullopt},
      {"spotify:track:" + std::string(64, 'a'), "spotify:track:" + std::string(64, 'a')},
      {"spotify:track:abc-def", std::nullopt},
      {"spotify:track:abc:def", std::nullopt},
      {"spotify:track", std::nullopt},
      {"spotify:Track:abc", std::nullopt},
      {"https://open.spotify.com/track/" + id22 + "/extra", std::nullopt},
      {"http://open.spotify.com/track/" + id22, std::nullopt},
      {"https://evil.example/track/" + id22, std::nullopt},
      {"https://open.spotify.com/intl-fr", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_spotify_link(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillbee::spotify
