/*
 * Runs create_backup and TwoStepBackup against a real database in a temporary folder, with clock
 * and time zone fixed so that names and times can be compared exactly. Results are judged by what
 * a call returns, which names are in the backups folder and what the state file records. File
 * names carry local time while created_at and the state carry UTC, so the two differ by the zone's
 * offset. The later tests turn to pruning, where the keep number and the moment of making decide
 * which automatic backups go.
 */
#include <gtest/gtest.h>

#include "backup/backup_names.h"
#include "backup/backup_state.h"
#include "backup/create_backup.h"
#include "backup/inspect.h"
#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::ScopedClock;
using testing::ScopedTimeZone;
using testing::TempDir;

// The order of the fields matters: tmp_ comes first because paths_ is derived from it, and db_
// comes last so that it is destroyed before the folder holding its file goes.
class CreateBackup : public ::testing::Test {
 protected:
  CreateBackup()
      : tz_(testing::kBerlinTz),
        clock_("2026-03-14T08:15:02Z"),
        paths_(DataPaths::from_data_dir(tmp_.path())),
        db_(testing::open_fresh(paths_)) {}

  // The connection is held for this one call only, so a test can make several backups in a row. No
  // test that relies on the default of 20 comes near that number, so those calls prune nothing.
  Result<BackupEntry> make(const std::string& reason, std::uint64_t keep = 20) {
    auto conn = db_->lock();
    return create_backup(conn, paths_, reason, keep);
  }
  BackupState state() const { return read_backup_state(paths_.backup_state_file); }
  // One byte is enough: pruning has to rank and delete these files without finding a valid
  // database in them.
  void plant(const std::string& name) { testing::write_file(paths_.backups_dir / name, "x"); }
  // Hidden files and folders are listed too: the two-step test counts the hidden copy through
  // this, and the rename test finds its planted folder. The comparisons below expect the names in
  // sorted order.
  std::vector<std::string> backups() const { return testing::file_names(paths_.backups_dir); }

  TempDir tmp_;
  ScopedTimeZone tz_;
  ScopedClock clock_;
  DataPaths paths_;
  DatabaseHandle db_;
};

TEST_F(CreateBackup, ManualBackupOfAFreshDatabase) {
  auto e = make("manual");
  ASSERT_TRUE(e.ok()) << e.error();
  // Berlin is an hour ahead of UTC in mid-March, so 08:15:02Z becomes 091502 in the name, while
  // created_at below stays in UTC.
  EXPECT_EQ(e->file_name, "quillbee-20260314-091502-000-manual.sqlite3");
  EXPECT_EQ(e->reason, "manual");
  EXPECT_EQ(e->created_at, "2026-03-14T08:15:02Z");
  EXPECT_FALSE(e->automatic);
  EXPECT_GT(e->size_bytes, 0u);
  EXPECT_EQ(backups(), std::vector<std::string>{e->file_name});
  EXPECT_TRUE(inspect_backup(e->path).ok());

  BackupState s = state();
  EXPECT_EQ(s.last_success_at, "2026-03-14T08:15:02Z");
  EXPECT_EQ(s.last_success_file, e->file_name);
  EXPECT_FALSE(s.last_failure_at.has_value());
  EXPECT_FALSE(s.last_error.has_value());
}

TEST_F(CreateBackup, FailuresAreRecordedBesideTheLastSuccess) {
  ASSERT_TRUE(make("manual").ok());

  clock_.set("2026-03-14T09:00:00Z");
  auto bad = make("weekly");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Unknown backup reason 'weekly'");
  BackupState s = state();
  // A failure writes only its own two fields; the record of the last good backup has to survive
  // it.
  EXPECT_EQ(s.last_success_at, "2026-03-14T08:15:02Z");
  EXPECT_EQ(s.last_success_file, "quillbee-20260314-091502-000-manual.sqlite3");
  EXPECT_EQ(s.last_failure_at, "2026-03-14T09:00:00Z");
  EXPECT_EQ(s.last_error, "Unknown backup reason 'weekly'");

  clock_.set("2026-03-14T10:00:00Z");
  auto good = make("scheduled");
  ASSERT_TRUE(good.ok()) << good.error();
  s = state();
  EXPECT_EQ(s.last_success_at, "2026-03-14T10:00:00Z");
  EXPECT_EQ(s.last_success_file, "quillbee-20260314-110000-000-scheduled.sqlite3");
  // A success does not clear the failure before it. Whoever reads the state has to compare the two
  // times: here 10:00 is later than 09:00, so the failure is already behind us.
  EXPECT_EQ(s.last_failure_at, "2026-03-14T09:00:00Z");
  EXPECT_EQ(s.last_error, "Unknown backup reason 'weekly'");
}

// A backup written while other work decides whether it is wanted: unkept, it
// leaves neither a file (not even the hidden one) nor a record; kept, it is
// the same backup that one call makes, recorded at the moment it is kept.
TEST_F(CreateBackup, TwoStepBackupLeavesNothingUntilKept) {
  ASSERT_TRUE(make("manual").ok());
  const BackupState before = state();
  const std::vector<std::string> listed = backups();
  {
    auto conn = db_->lock();
    TwoStepBackup dropped(paths_, "pre-sync", 20);
    ASSERT_TRUE(dropped.write(conn).ok());
    EXPECT_EQ(backups().size(), listed.size() + 1);  // the hidden copy, while it is written
  }
  // Leaving the block destroys the unkept backup, and the hidden copy goes with it. The state is
  // compared with the one read before, as an abandoned backup counts as neither success nor
  // failure.
  EXPECT_EQ(backups(), listed);
  EXPECT_EQ(state().last_success_file, before.last_success_file);
  EXPECT_EQ(state().last_failure_at, before.last_failure_at);

  clock_.set("2026-03-14T09:00:00Z");
  auto conn = db_->lock();
  TwoStepBackup kept(paths_, "pre-sync", 20);
  ASSERT_TRUE(kept.write(conn).ok());
  clock_.set("2026-03-14T09:00:05Z");
  auto entry = kept.keep();
  ASSERT_TRUE(entry.ok()) << entry.error();
  // The name holds the time before keep() was called, 09:00:00Z or 10:00:00 in Berlin, while
  // last_success_at holds the time of keep(), five seconds later.
  EXPECT_EQ(entry->file_name, "quillbee-20260314-100000-000-pre-sync.sqlite3");
  EXPECT_TRUE(inspect_backup(entry->path).ok());
  EXPECT_EQ(state().last_success_file, entry->file_name);
  EXPECT_EQ(state().last_success_at, "2026-03-14T09:00:05Z");
  // One more entry, not two: once kept, the backup stands under its final name with no hidden copy
  // beside it.
  EXPECT_EQ(backups().size(), listed.size() + 1);

  // A write that failed is recorded only once the backup is kept.
  TwoStepBackup unknown(paths_, "weekly", 20);
  EXPECT_FALSE(unknown.write(conn).ok());
  EXPECT_FALSE(state().last_error.has_value());
  // keep() hands back the error that write() met, so a caller that skips the result of write()
  // still learns of it here.
  EXPECT_EQ(unknown.keep().error(), "Unknown backup reason 'weekly'");
  EXPECT_EQ(state().last_error, "Unknown backup reason 'weekly'");
}

TEST_F(CreateBackup, BackupsFolderThatIsAFile) {
  std::filesystem::remove_all(paths_.backups_dir);
  testing::write_file(paths_.backups_dir, "in the way");
  auto e = make("manual");
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error().rfind("Backup folder unavailable: ", 0), 0u) << e.error();
  // The failure can still be recorded because the state file does not live inside the backups
  // folder.
  EXPECT_EQ(state().last_error, e.error());
}

TEST_F(CreateBackup, VacuumFailureLeavesNoPartialFile) {
  // A folder in place of the hidden partial file makes VACUUM INTO fail.
  const std::string name = "quillbee-20260314-091502-000-manual.sqlite3";
  // The name has to match what the fixture's clock and zone produce, or the folder would block
  // nothing. The inner "x" keeps it from being empty, so a plain remove cannot clear it out of the
  // way.
  std::filesystem::create_directories(paths_.backups_dir / ("." + name + ".partial") / "x");
  auto e = make("manual");
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error().rfind("Could not write backup: ", 0), 0u) << e.error();
  EXPECT_FALSE(std::filesystem::exists(paths_.backups_dir / name));
}

TEST_F(CreateBackup, RenameFailureRemovesThePartialFile) {
  const std::string name = "quillbee-20260314-091502-000-manual.sqlite3";
  // The folder takes the final name and leaves the hidden one free, so the copy is written in full
  // and only the rename onto a folder fails.
  std::filesystem::create_directories(paths_.backups_dir / name / "x");
  auto e = make("manual");
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.error().rfind("Could not finalise backup: ", 0), 0u) << e.error();
  EXPECT_EQ(backups(), std::vector<std::string>{name});
  EXPECT_EQ(state().last_error, e.error());
}

TEST_F(CreateBackup, AutomaticBackupKeepsTheNewestAndNoManualIsTouched) {
  const std::vector<std::string> old_automatic = {
      "quillbee-20260301-080000-000-scheduled.sqlite3",
      "quillbee-20260302-080000-000-launch.sqlite3",
      "quillbee-20260303-080000-000-pre-migration.sqlite3",
      "quillbee-20260304-080000-000-pre-delete.sqlite3",
      "quillbee-20260305-080000-000-scheduled.sqlite3",
  };
  const std::vector<std::string> manual = {
      "quillbee-20260201-080000-000-manual.sqlite3",
      "quillbee-20260202-080000-000-pre-restore.sqlite3",
  };
  std::filesystem::create_directories(paths_.backups_dir);
  for (const auto& n : old_automatic) plant(n);
  for (const auto& n : manual) plant(n);
  // "weekly" is no known reason, so this file is neither counted nor deleted, although it is the
  // oldest one here.
  plant("quillbee-20260101-080000-000-weekly.sqlite3");

  // A manual backup prunes nothing.
  ASSERT_TRUE(make("manual", 3).ok());
  // Five automatic, two manual, one unknown and the new one make nine, even with a keep of 3.
  EXPECT_EQ(backups().size(), 9u);
  std::filesystem::remove(paths_.backups_dir / "quillbee-20260314-091502-000-manual.sqlite3");

  auto e = make("scheduled", 3);
  ASSERT_TRUE(e.ok()) << e.error();
  // With the new one there are six automatic backups and room for three: the new one and those of
  // 5 and 4 March stay, and those of 1 to 3 March go.
  EXPECT_EQ(backups(), (std::vector<std::string>{
                           "quillbee-20260101-080000-000-weekly.sqlite3",
                           manual[0],
                           manual[1],
                           old_automatic[3],
                           old_automatic[4],
                           e->file_name,
                       }));
}

TEST_F(CreateBackup, PruningNeverTakesTheBackupJustMade) {
  // Files from a time when the clock ran ahead sort before the new backup.
  std::filesystem::create_directories(paths_.backups_dir);
  plant("quillbee-20270101-080000-000-scheduled.sqlite3");
  plant("quillbee-20270102-080000-000-scheduled.sqlite3");
  plant("quillbee-20270103-080000-000-scheduled.sqlite3");
  plant("quillbee-20270104-080000-000-scheduled.sqlite3");
  auto e = make("launch", 3);
  ASSERT_TRUE(e.ok()) << e.error();
  // The new backup takes the first of three places because its stamp is not in the future. The two
  // newest future stamps fill the others, so 1 and 2 January 2027 go.
  EXPECT_EQ(backups(), (std::vector<std::string>{
                           "quillbee-20260314-091502-000-launch.sqlite3",
                           "quillbee-20270103-080000-000-scheduled.sqlite3",
                           "quillbee-20270104-080000-000-scheduled.sqlite3",
                       }));
}

// One run with the clock a year ahead, then the clock put right: the backups
// made since are the current ones and stay, however the names sort.
TEST_F(CreateBackup, AClockThatRanAheadCostsNoCurrentBackup) {
  for (const char* t : {"2027-03-14T08:00:00Z", "2027-03-14T09:00:00Z", "2027-03-14T10:00:00Z"}) {
    clock_.set(t);
    ASSERT_TRUE(make("scheduled", 3).ok());
  }
  // Each run pushes out one old file. The first three remove the 2027 backups, oldest stamp first;
  // the fourth finds three current ones besides itself and removes that of 08:00Z on 14 March.
  for (const char* t : {"2026-03-14T08:00:00Z", "2026-03-14T14:00:00Z", "2026-03-14T20:00:00Z",
                        "2026-03-15T02:00:00Z"}) {
    clock_.set(t);
    ASSERT_TRUE(make("scheduled", 3).ok());
  }
  EXPECT_EQ(backups(), (std::vector<std::string>{
                           "quillbee-20260314-150000-000-scheduled.sqlite3",
                           "quillbee-20260314-210000-000-scheduled.sqlite3",
                           "quillbee-20260315-030000-000-scheduled.sqlite3",
                       }));
}

// New York's clocks go back at 06:00 UTC on 1 November 2026: 01:00 to 01:59
// happens twice, first in summer time (UTC-4), then in winter time (UTC-5).
// A backup of that hour succeeds, shows the moment it was made, and ranks by
// it, whatever its name's local time says.
TEST_F(CreateBackup, RepeatedHourBackupsRankByTheMomentTheyWereMade) {
  ScopedTimeZone new_york(testing::kNewYorkTz);
  for (const char* t : {"2026-11-01T05:50:00Z", "2026-11-01T05:50:30Z"}) {  // 01:50 summer time
    clock_.set(t);
    ASSERT_TRUE(make("scheduled", 3).ok());
  }
  clock_.set("2026-11-01T06:10:00Z");  // 01:10 winter time, 20 minutes later
  auto later = make("scheduled", 3);
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_EQ(later->file_name, "quillbee-20261101-011000-000-scheduled.sqlite3");
  // The local time 01:10 in the name could mean 05:10Z or 06:10Z on this day; the entry has to
  // show the second, when the backup was really made.
  EXPECT_EQ(later->created_at, "2026-11-01T06:10:00Z");
  EXPECT_FALSE(state().last_error.has_value());

  std::vector<std::string> listed;
  for (const BackupEntry& e : list_backups(paths_.backups_dir))
    listed.push_back(e.file_name + " " + e.created_at);
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "quillbee-20261101-011000-000-scheduled.sqlite3 2026-11-01T06:10:00Z",
                        "quillbee-20261101-015030-000-scheduled.sqlite3 2026-11-01T05:50:30Z",
                        "quillbee-20261101-015000-000-scheduled.sqlite3 2026-11-01T05:50:00Z",
                    }));

  // The next automatic backup takes the oldest made, not the lowest name.
  clock_.set("2026-11-01T07:00:00Z");  // 02:00 winter time
  ASSERT_TRUE(make("launch", 3).ok());
  // The fourth backup is one too many for a keep of 3. The one made at 05:50:00Z goes, although
  // 011000 is the lowest name; by name order the backup from 06:10Z would have been lost.
  EXPECT_EQ(backups(), (std::vector<std::string>{
                           "quillbee-20261101-011000-000-scheduled.sqlite3",
                           "quillbee-20261101-015030-000-scheduled.sqlite3",
                           "quillbee-20261101-020000-000-launch.sqlite3",
                       }));
}

}  // namespace
}  // namespace quillbee::backup
