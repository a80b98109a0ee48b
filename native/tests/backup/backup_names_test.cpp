/*
 * Checks the naming scheme that carries a backup's metadata: a file name holds a local time stamp
 * and a reason, and the parser turns these into a UTC creation time, a reason and an automatic
 * flag. Further tests tie the parser to the file on disk, whose length and modification time it
 * uses, to the function that builds names, to the folder listing and to the JSON form. Because
 * stamps are local time, the tests that compare UTC results first pin the zone with
 * ScopedTimeZone, which has to stay in scope while names are built or parsed.
 */
#include "backup/backup_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::ScopedTimeZone;
using testing::TempDir;

// In a row for a refused name created_at is null as well, and automatic is not looked at.
struct NameCase {
  const char* name;
  const char* reason;      // nullptr: not a backup name
  const char* created_at;  // UTC
  bool automatic;
};

TEST(ParseBackupFileName, ReadsReasonAndLocalStamp) {
  ScopedTimeZone tz(testing::kBerlinTz);
  // The UTC column holds for the pinned zone only: in March the stamp 091502 is UTC+1 and gives
  // 08:15:02Z.
  const NameCase cases[] = {
      {"quillbee-20260314-091502-026-manual.sqlite3", "manual", "2026-03-14T08:15:02Z", false},
      {"quillbee-20260314-091502-026-pre-restore.sqlite3", "pre-restore", "2026-03-14T08:15:02Z",
       false},
      {"quillbee-20260314-091502-026-launch.sqlite3", "launch", "2026-03-14T08:15:02Z", true},
      {"quillbee-20260314-091502-026-scheduled.sqlite3", "scheduled", "2026-03-14T08:15:02Z",
       true},
      {"quillbee-20260314-091502-026-pre-migration.sqlite3", "pre-migration",
       "2026-03-14T08:15:02Z", true},
      {"quillbee-20260314-091502-026-pre-delete.sqlite3", "pre-delete", "2026-03-14T08:15:02Z",
       true},
      // Summer time: UTC+2.
      {"quillbee-20260704-120000-999-manual.sqlite3", "manual", "2026-07-04T10:00:00Z", false},
      // The milliseconds are not read.
      {"quillbee-20260314-091502-x9z-manual.sqlite3", "manual", "2026-03-14T08:15:02Z", false},
      // 02:30 happens twice on 25 October: the first (summer-time) one is meant.
      {"quillbee-20261025-023000-000-scheduled.sqlite3", "scheduled", "2026-10-25T00:30:00Z",
       true},
      // 02:30 never happens on 29 March.
      {"quillbee-20260329-023000-000-scheduled.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026-weekly.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026-.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026-Manual.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026_manual.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026-manual.sqlite", nullptr, nullptr, false},
      {"Quillbee-20260314-091502-026-manual.sqlite3", nullptr, nullptr, false},
      {".quillbee-20260314-091502-026-manual.sqlite3.partial", nullptr, nullptr, false},
      {"quillbee-20261332-091502-026-manual.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260230-091502-026-manual.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-246000-026-manual.sqlite3", nullptr, nullptr, false},
      {"quillbee-2026031a-091502-026-manual.sqlite3", nullptr, nullptr, false},
      {"quillbee-.sqlite3", nullptr, nullptr, false},
      {"quillbee.sqlite3", nullptr, nullptr, false},
      {"quillbee-20260314-091502-026-manual\xff.sqlite3", nullptr, nullptr, false},
  };
  TempDir tmp;
  for (const NameCase& c : cases) {
    auto e = parse_backup_file_name(tmp.path() / c.name);
    // Refused names must leave the loop here, because the comparisons below would read a string
    // from the null reason and created_at.
    if (!c.reason) {
      EXPECT_FALSE(e.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(e.has_value()) << c.name;
    EXPECT_EQ(e->file_name, c.name);
    EXPECT_EQ(e->path, (tmp.path() / c.name).string());
    EXPECT_EQ(e->reason, c.reason) << c.name;
    EXPECT_EQ(e->created_at, c.created_at) << c.name;
    EXPECT_EQ(e->automatic, c.automatic) << c.name;
    EXPECT_EQ(e->size_bytes, 0u) << "no file, so no length";
  }
}

// Sets both the access and the modification time, in whole seconds. The file must already exist,
// and utc must be text that parse_utc_string accepts, as its result is dereferenced at once. A
// failed assertion returns from this helper only, so the calling test carries on.
void set_modified(const std::filesystem::path& file, const char* utc) {
  const timespec t{std::chrono::system_clock::to_time_t(*parse_utc_string(utc)), 0};
  const timespec times[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// 01:30 happens twice in New York on 1 November 2026, at 05:30 and at 06:30
// UTC; the file's modification time says which.
TEST(ParseBackupFileName, ARepeatedHourStampIsTheReadingNearestTheFileTime) {
  ScopedTimeZone tz(testing::kNewYorkTz);
  struct Case {
    const char* modified;  // nullptr: no file
    const char* created_at;
  };
  // The two readings are an hour apart, so the choice tips at 06:00 UTC: 05:59:00 lies 29 minutes
  // after the first and 31 before the second, and the first wins. A file dated weeks later is
  // closer to the second. With no file to ask, the first is taken.
  const Case cases[] = {
      {"2026-11-01T05:30:02Z", "2026-11-01T05:30:00Z"},
      {"2026-11-01T06:30:02Z", "2026-11-01T06:30:00Z"},
      {"2026-11-01T05:59:00Z", "2026-11-01T05:30:00Z"},  // a backup that took half an hour
      {"2026-12-18T09:00:00Z", "2026-11-01T06:30:00Z"},  // copied in later
      {nullptr, "2026-11-01T05:30:00Z"},
  };
  TempDir tmp;
  const auto file = tmp / "quillbee-20261101-013000-000-scheduled.sqlite3";
  for (const Case& c : cases) {
    // Clears the previous row's file, so that the null row really runs without one; removing a
    // file that isn't there is no error.
    std::filesystem::remove(file);
    if (c.modified) {
      testing::write_file(file, "x");
      // Has to follow the write, which would itself set the modification time to the present.
      set_modified(file, c.modified);
    }
    auto e = parse_backup_file_name(file);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->created_at, c.created_at) << (c.modified ? c.modified : "no file");
  }
}

TEST(ParseBackupFileName, TakesTheFileLength) {
  TempDir tmp;
  auto file = tmp / "quillbee-20260314-091502-026-manual.sqlite3";
  testing::write_file(file, std::string(1234, 'x'));
  auto e = parse_backup_file_name(file);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->size_bytes, 1234u);
}

TEST(BackupFileName, RoundTripsThroughTheParser) {
  ScopedTimeZone tz(testing::kBerlinTz);
  // The UTC text has whole seconds only, so the 26 milliseconds are added by hand; they show up as
  // 026 in the name and are gone again from the parsed created_at.
  SystemTime t = *parse_utc_string("2026-03-14T08:15:02Z") + std::chrono::milliseconds(26);
  std::string name = backup_file_name(t, "pre-delete");
  EXPECT_EQ(name, "quillbee-20260314-091502-026-pre-delete.sqlite3");
  auto e = parse_backup_file_name(name);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->created_at, "2026-03-14T08:15:02Z");
}

TEST(ListBackups, NewestFirstAndOnlyBackupNames) {
  TempDir tmp;
  // Listed out of order on purpose of the sort: the two files stamped 20260301-120000-000 tie on
  // time, and manual is expected before launch, as in descending name order. The weekly and
  // .partial files carry later stamps than the rest, so they would head the list if they were let
  // in.
  const char* files[] = {
      "quillbee-20260101-120000-000-scheduled.sqlite3",
      "quillbee-20260301-120000-000-manual.sqlite3",
      "quillbee-20260301-120000-000-launch.sqlite3",
      "quillbee-20260201-120000-000-pre-restore.sqlite3",
      "quillbee-20260314-091502-026-weekly.sqlite3",
      ".quillbee-20260401-120000-000-manual.sqlite3.partial",
      "notes.txt",
  };
  for (const char* f : files) testing::write_file(tmp / f, "x");
  std::vector<std::string> names;
  for (const BackupEntry& e : list_backups(tmp.path())) names.push_back(e.file_name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "quillbee-20260301-120000-000-manual.sqlite3",
                       "quillbee-20260301-120000-000-launch.sqlite3",
                       "quillbee-20260201-120000-000-pre-restore.sqlite3",
                       "quillbee-20260101-120000-000-scheduled.sqlite3",
                   }));
}

// Neither a missing folder nor a plain file in the folder's place may raise an error; both give an
// empty list.
TEST(ListBackups, UnreadableFolderListsNothing) {
  TempDir tmp;
  testing::write_file(tmp / "file", "x");
  EXPECT_TRUE(list_backups(tmp / "missing").empty());
  EXPECT_TRUE(list_backups(tmp / "file").empty());
}

TEST(BackupEntryJson, KeysInRecordOrder) {
  // Filled by position, so this line depends on the order of BackupEntry's fields. The text is
  // compared whole, which makes the key order part of the check.
  BackupEntry e{"quillbee-20260314-091502-026-manual.sqlite3", "/d/Backups/x", "manual",
                "2026-03-14T08:15:02Z", 4096, false};
  EXPECT_EQ(to_json(e).dump(),
            R"({"fileName":"quillbee-20260314-091502-026-manual.sqlite3","path":"/d/Backups/x",)"
            R"("reason":"manual","createdAt":"2026-03-14T08:15:02Z","sizeBytes":4096,)"
            R"("automatic":false})");
}

}  // namespace
}  // namespace quillbee::backup
