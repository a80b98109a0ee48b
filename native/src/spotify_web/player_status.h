// The local player's state as the music panel shows it, read from the
// player's line report: the state word, then (while playing or paused) the
// track's name, artist, album, artwork address, duration in milliseconds,
// position in seconds and the volume, one per line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/json.h"

namespace quillbee::spotify {

struct PlayerStatus {
  std::string state = "stopped";  // playing, paused, stopped, not-running, not-installed
  std::string track;
  std::string artist;
  std::string album;
  std::string artwork_url;
  std::uint64_t duration_ms = 0;
  double position_s = 0;
  int volume = 0;

  static PlayerStatus empty(std::string state);
  OrderedJson to_json() const;
};

PlayerStatus parse_player_status(std::string_view output);

// Decimal digits with one optional leading "+", 0 to 255; nothing otherwise.
std::optional<std::uint8_t> parse_volume_byte(std::string_view text);
// A decimal floating-point duration, saturated into 0 … 2^64-1.
std::uint64_t parse_duration_ms(std::string_view text);

}  // namespace quillbee::spotify
