/*
 * Tests the rules that rank backups and choose which automatic ones to delete, without touching a
 * disk: entries are parsed from made-up names and the present moment is passed in. Stamps later
 * than that moment rank behind all the others, so a clock that once ran ahead cannot push out
 * current backups. The kinds that are kept for good stay out of the count.
 */
#include "backup/prune_rules.h"

#include <gtest/gtest.h>

#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::ScopedTimeZone;

// Stamps read as UTC, so each name below says its moment plainly.
BackupEntry entry(const std::string& stamp, const std::string& reason) {
  auto e = parse_backup_file_name("/b/quillbee-" + stamp + "-000-" + reason + ".sqlite3");
  // An EXPECT is used because an ASSERT cannot leave a function that returns a value. The empty
  // entry lets the test run on and fail where the results are compared.
  EXPECT_TRUE(e.has_value()) << stamp;
  return e.value_or(BackupEntry{});
}

// Must build the same file name as entry() does, since the results are compared as names.
std::string name(const std::string& stamp, const std::string& reason) {
  return "quillbee-" + stamp + "-000-" + reason + ".sqlite3";
}

TEST(AutomaticBackupsToDelete, FutureStampsNeverOutrankThePresent) {
  // Has to be in place before entry() is called, because stamps are read as local time.
  ScopedTimeZone utc("UTC0");
  const SystemTime now = *parse_utc_string("2026-03-14T12:00:00Z");
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> listed;  // stamp, reason
    std::string just_made;                                     // stamp of a "scheduled" one
    std::uint64_t keep;
    std::vector<std::string> deleted;                          // stamps of "scheduled" ones
  };
  // In the second case three present stamps fill the three places, so both future ones go. In the
  // fourth there are two places: the present backup takes one, the future stamp of 09:00 the
  // other, and 03:00 goes. In the last the backup just made, though oldest, holds one of two
  // places; 12:00 takes the other and 06:00 goes.
  const Case cases[] = {
      {"the newest stay",
       {{"20260314-120000", "scheduled"}, {"20260314-060000", "scheduled"},
        {"20260314-000000", "scheduled"}, {"20260313-180000", "scheduled"}},
       "20260314-120000", 3, {"20260313-180000"}},
      {"made while the clock ran a year ahead: set apart, and the first to go",
       {{"20270314-090000", "scheduled"}, {"20270314-030000", "scheduled"},
        {"20260314-120000", "scheduled"}, {"20260314-060000", "scheduled"},
        {"20260314-000000", "scheduled"}},
       "20260314-120000", 3, {"20270314-090000", "20270314-030000"}},
      {"future stamps keep their places while there is room",
       {{"20270314-090000", "scheduled"}, {"20260314-120000", "scheduled"}},
       "20260314-120000", 3, {}},
      {"among the future-stamped, the newest stamp stays longest",
       {{"20270314-090000", "scheduled"}, {"20270314-030000", "scheduled"},
        {"20260314-120000", "scheduled"}},
       "20260314-120000", 2, {"20270314-030000"}},
      {"a stamp of this very second is the present",
       {{"20260314-120000", "scheduled"}, {"20260314-060000", "scheduled"}},
       "20260314-060000", 1, {"20260314-120000"}},
      {"the backup just made stays whatever its rank",
       {{"20260314-120000", "scheduled"}, {"20260314-060000", "scheduled"},
        {"20260314-000000", "scheduled"}},
       "20260314-000000", 2, {"20260314-060000"}},
  };
  for (const Case& c : cases) {
    std::vector<BackupEntry> listed;
    for (const auto& [stamp, reason] : c.listed) listed.push_back(entry(stamp, reason));
    std::vector<std::string> expected;
    for (const auto& stamp : c.deleted) expected.push_back(name(stamp, "scheduled"));
    // The order counts as well: the names to delete come back in ranking order, so 20270314-090000
    // stands before 20270314-030000 in the second case.
    EXPECT_EQ(automatic_backups_to_delete(listed, name(c.just_made, "scheduled"), c.keep, now),
              expected)
        << c.label;
  }
}

TEST(AutomaticBackupsToDelete, KeptKindsAreNeitherCountedNorDeleted) {
  ScopedTimeZone utc("UTC0");
  const SystemTime now = *parse_utc_string("2026-03-14T12:00:00Z");
  std::vector<BackupEntry> listed = {
      entry("20270101-000000", "manual"),         entry("20260314-120000", "launch"),
      entry("20260314-110000", "pre-restore"),    entry("20260314-100000", "pre-delete"),
      entry("20260314-090000", "pre-sync"),       entry("20260314-080000", "pre-migration"),
  };
  // Only launch, pre-delete and pre-migration compete for the two places, so the last of them
  // goes. Were pre-restore or pre-sync counted, pre-delete would lose its place or pre-sync would
  // be deleted.
  EXPECT_EQ(automatic_backups_to_delete(listed, name("20260314-120000", "launch"), 2, now),
            std::vector<std::string>{name("20260314-080000", "pre-migration")});
}

TEST(NewestMadeFirst, PresentNewestFirstThenTheFutureStamped) {
  ScopedTimeZone utc("UTC0");
  const SystemTime now = *parse_utc_string("2026-03-14T12:00:00Z");
  // All kinds are ranked together here, and the input is out of order on purpose, so the function
  // has to do the sorting itself.
  std::vector<BackupEntry> ranked = newest_made_first(
      {entry("20260301-000000", "manual"), entry("20270101-000000", "launch"),
       entry("20260314-000000", "pre-sync"), entry("20280101-000000", "scheduled")},
      now);
  std::vector<std::string> names;
  for (const auto& e : ranked) names.push_back(e.file_name);
  // The two past stamps come first, newest leading, and then the two future ones, again newest
  // first: 2028 before 2027.
  EXPECT_EQ(names, (std::vector<std::string>{
                       name("20260314-000000", "pre-sync"), name("20260301-000000", "manual"),
                       name("20280101-000000", "scheduled"), name("20270101-000000", "launch")}));
}

}  // namespace
}  // namespace quillbee::backup
