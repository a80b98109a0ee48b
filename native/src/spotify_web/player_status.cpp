/*
 * Turns the player's line report into a PlayerStatus, and that into JSON. The first line and the
 * number of lines decide whether the rest is read at all; after that a bad number falls back to
 * zero instead of spoiling the whole report. The numeric fields are trimmed, parsed strictly and,
 * for duration and volume, brought into range.
 */
#include "spotify_web/player_status.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "lib/utf8.h"

namespace quillbee::spotify {
namespace {

std::string trimmed(std::string_view s) {
  std::string owned = utf8_lossy(s);
  return std::string(trim_unicode_whitespace(owned));
}

// The whole text must be a number (no trailing letters), as a strict
// floating-point reader would have it.
std::optional<double> parse_float(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(begin, &end);
  // strtod stops at the first character it can't use, so "12abc" ends early and is refused, as is
  // text with a NUL inside.
  if (end != begin + text.size()) return std::nullopt;
  // strtod also reads hexadecimal forms, which decimal readers refuse.
  if (text.find_first_of("xX") != std::string::npos) return std::nullopt;
  return v;
}

}  // namespace

PlayerStatus PlayerStatus::empty(std::string state) {
  PlayerStatus s;
  s.state = std::move(state);
  return s;
}

OrderedJson PlayerStatus::to_json() const {
  OrderedJson j;
  j["state"] = state;
  j["track"] = track;
  j["artist"] = artist;
  j["album"] = album;
  j["artworkUrl"] = artwork_url;
  j["durationMs"] = duration_ms;
  // parse_float lets "inf" and "nan" through, and JSON has no form for them, so such a position
  // goes out as null.
  j["positionS"] = std::isfinite(position_s) ? OrderedJson(position_s) : OrderedJson(nullptr);
  j["volume"] = volume;
  return j;
}

std::optional<std::uint8_t> parse_volume_byte(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit so that a long run of digits can't overflow: value is at most 2559
    // here.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

std::uint64_t parse_duration_ms(std::string_view text) {
  auto v = parse_float(trimmed(text));
  if (!v || std::isnan(*v) || *v <= 0) return 0;
  // As a double this literal rounds up to 2^64, and converting a value that large to uint64_t is
  // undefined.
  if (*v >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(*v);
}

PlayerStatus parse_player_status(std::string_view output) {
  std::vector<std::string_view> lines;
  while (!output.empty()) {
    size_t lf = output.find('\n');
    std::string_view line = output.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    output.remove_prefix(lf + 1);
  }
  if (!lines.empty() && lines[0] == "not-running") return PlayerStatus::empty("not-running");
  if (lines.empty() || (lines[0] != "playing" && lines[0] != "paused") || lines.size() < 8)
    return PlayerStatus::empty("stopped");

  PlayerStatus s;
  s.state = std::string(lines[0]);
  s.track = utf8_lossy(lines[1]);
  s.artist = utf8_lossy(lines[2]);
  s.album = utf8_lossy(lines[3]);
  if (lines[4].substr(0, 8) == "https://") s.artwork_url = utf8_lossy(lines[4]);
  s.duration_ms = parse_duration_ms(lines[5]);
  std::string position = trimmed(lines[6]);
  // A decimal comma is accepted: "12,5" becomes "12.5" before parsing.
  for (char& c : position)
    if (c == ',') c = '.';
  s.position_s = parse_float(position).value_or(0);
  auto volume = parse_volume_byte(trimmed(lines[7]));
  s.volume = volume ? std::min<int>(*volume, 100) : 0;
  return s;
}

}  // namespace quillbee::spotify
