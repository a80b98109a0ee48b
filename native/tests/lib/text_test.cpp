/*
 * Checks text helpers on literal inputs: repairing invalid UTF-8, trimming white space, and taking
 * a zone name out of a link's path.
 */
#include <gtest/gtest.h>

#include "lib/time_zone.h"
#include "lib/utf8.h"

namespace quillbee {
namespace {

// The surrogate ED A0 80 gives three replacements because A0 can't follow ED, so no two of its
// bytes form a run.
TEST(Utf8, LossyReplacesEachMaximalInvalidRun) {
  EXPECT_EQ(utf8_lossy("plain"), "plain");
  EXPECT_EQ(utf8_lossy("a\xffz"), "a\xEF\xBF\xBDz");
  // A truncated three-byte sequence is one replacement, not two.
  EXPECT_EQ(utf8_lossy("a\xE2\x82z"), "a\xEF\xBF\xBDz");
  // Surrogates encoded in UTF-8 are invalid.
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_lossy("\xC3\xA9"), "\xC3\xA9");
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_whitespace("  a b \t"), "a b");
  // U+3000 in front and U+00A0 behind are multi-byte white space.
  EXPECT_EQ(trim_unicode_whitespace("\xE3\x80\x80x\xC2\xA0"), "x");
  EXPECT_EQ(trim_unicode_whitespace(" \n "), "");
}

TEST(TimeZone, NameFromLinkTarget) {
  EXPECT_EQ(zone_from_link_target("/usr/share/zoneinfo/Europe/Lisbon"), "Europe/Lisbon");
  EXPECT_EQ(zone_from_link_target("/var/db/timezone/zoneinfo/Europe/Lisbon"), "Europe/Lisbon");
  // The name ends where a second "zoneinfo/" begins.
  EXPECT_EQ(zone_from_link_target("/a/zoneinfo/America/zoneinfo/x"), "America/");
  EXPECT_EQ(zone_from_link_target("/etc/UTC"), "UTC");
  EXPECT_EQ(zone_from_link_target("/usr/share/zoneinfo/"), "UTC");
}

}  // namespace
}  // namespace quillbee
