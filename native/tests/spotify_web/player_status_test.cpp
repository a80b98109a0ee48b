/*
 * Feeds the player's line-based report to the parser and checks the fields, the JSON made from
 * them and the stricter parser for volume arguments. Bad input never fails here: an unusable
 * report reads as stopped, and an unusable number reads as 0.
 */
#include "spotify_web/player_status.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillbee::spotify {
namespace {

// Builds a full eight-line report in which only the numbers and the artwork vary.
std::string report(const std::string& duration, const std::string& position,
                   const std::string& volume, const std::string& art = "https://i/a.jpg") {
  return "playing\nTrack\nArtist\nAlbum\n" + art + "\n" + duration + "\n" + position + "\n" +
         volume + "\n";
}

TEST(PlayerStatus, States) {
  EXPECT_EQ(parse_player_status("not-running\n").state, "not-running");
  EXPECT_EQ(parse_player_status("stopped").state, "stopped");
  EXPECT_EQ(parse_player_status("").state, "stopped");
  EXPECT_EQ(parse_player_status("weird\n1\n2\n3\n4\n5\n6\n7").state, "stopped");
  // Seven lines only: not enough for a track.
  EXPECT_EQ(parse_player_status("playing\nT\nA\nB\nhttps://x\n1\n2").state, "stopped");
  // The carriage returns are removed but the spaces in " T " stay, and a ninth line is ignored.
  auto s = parse_player_status("paused\r\n T \r\nA\r\nB\r\nhttps://x\r\n1000\r\n2.5\r\n50\r\nextra");
  EXPECT_EQ(s.state, "paused");
  EXPECT_EQ(s.track, " T ");
  EXPECT_EQ(s.artwork_url, "https://x");
  EXPECT_EQ(s.duration_ms, 1000u);
  EXPECT_EQ(s.position_s, 2.5);
  EXPECT_EQ(s.volume, 50);
}

TEST(PlayerStatus, NumbersAndArtwork) {
  struct Case {
    std::string duration, position, volume, art;
    std::uint64_t duration_ms;
    double position_s;
    int vol;
    std::string art_out;
  } cases[] = {
      {"1.5e3", "1,25", "+7", "http://i/a.jpg", 1500, 1.25, 7, ""},
      {"-5", "x", "255", "https://i/a.jpg", 0, 0, 100, "https://i/a.jpg"},
      {"abc", " 3 ", "256", "", 0, 3, 0, ""},
      {"1e30", "0", "-1", "https://", UINT64_MAX, 0, 0, "https://"},
      {" 215000.9 ", "12.500", " 42 ", "ftp://a", 215000, 12.5, 42, ""},
  };
  for (const auto& c : cases) {
    auto s = parse_player_status(report(c.duration, c.position, c.volume, c.art));
    EXPECT_EQ(s.duration_ms, c.duration_ms) << c.duration;
    EXPECT_EQ(s.position_s, c.position_s) << c.position;
    EXPECT_EQ(s.volume, c.vol) << c.volume;
    EXPECT_EQ(s.artwork_url, c.art_out) << c.art;
  }
}

TEST(PlayerStatus, JsonKeysAndNonFinitePosition) {
  auto s = parse_player_status(report("1", "inf", "3"));
  // JSON has no infinity, so the position is kept in the struct but written as null.
  EXPECT_TRUE(std::isinf(s.position_s));
  EXPECT_EQ(s.to_json().dump(),
            R"({"state":"playing","track":"Track","artist":"Artist","album":"Album",)"
            R"("artworkUrl":"https://i/a.jpg","durationMs":1,"positionS":null,"volume":3})");
  EXPECT_EQ(PlayerStatus::empty("not-installed").to_json().dump(),
            R"({"state":"not-installed","track":"","artist":"","album":"","artworkUrl":"",)"
            R"("durationMs":0,"positionS":0.0,"volume":0})");
}

TEST(PlayerStatus, VolumeByte) {
  // The whole text must be digits after at most one plus sign. Spaces are refused here, although
  // the report parser accepts " 42 ". The result is not capped, so 255 stays 255.
  struct Case {
    const char* in;
    std::optional<int> out;
  } cases[] = {{"0", 0},          {"+100", 100},     {"255", 255},      {"256", std::nullopt},
               {"-1", std::nullopt}, {" 5", std::nullopt}, {"", std::nullopt}, {"++5", std::nullopt},
               {"+", std::nullopt},  {"0042", 42},    {"5 ", std::nullopt}};
  for (const auto& c : cases) {
    auto v = parse_volume_byte(c.in);
    EXPECT_EQ(v ? std::optional<int>(*v) : std::nullopt, c.out) << c.in;
  }
}

}  // namespace
}  // namespace quillbee::spotify
