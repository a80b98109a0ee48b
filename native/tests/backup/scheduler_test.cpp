// The scheduler's due rules as plain functions, then its steps on a real data
// folder with a fake clock, then the thread itself with a tiny period.
// The step and thread tests need the backup engine (state file, backups).
#include "backup/backup_names.h"
#include "backup/pre_migration.h"
#include "backup/scheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../commands/app_data_support.h"

namespace quillbee::backup {
namespace {

using namespace std::chrono_literals;
using testing_support::DataFolder;
using testing_support::FakeClock;
namespace fs = std::filesystem;

// The parse result is dereferenced unchecked, so only text that parses belongs here. Malformed
// times go straight to hours_since instead.
SystemTime at(const char* text) { return *parse_utc_string(text); }

// All rows are measured from noon UTC. An offset is taken off first, so 07:00+01:00 is 06:00Z and
// 6 hours ago, and a time still to come gives a negative number, as 18:00Z gives -6.
TEST(HoursSince, ParsesRfc3339AndTruncatesToWholeSeconds) {
  SystemTime now = at("2026-03-14T12:00:00Z");
  struct Case {
    std::optional<std::string> text;
    double hours;
  } cases[] = {
      {"2026-03-14T06:00:00Z", 6.0},
      {"2026-03-14t06:00:00z", 6.0},
      {"2026-03-14 06:00:00Z", 6.0},
      {"2026-03-14T07:00:00+01:00", 6.0},
      {"2026-03-14T05:00:00-01:00", 6.0},
      {"2026-03-14T11:59:58.5Z", 1 / 3600.0},
      {"2026-03-14T11:59:59.5Z", 0.0},  // 0.5 s is truncated away
      {"2026-03-14T18:00:00Z", -6.0},
  };
  // Truncation works on whole seconds: 11:59:58.5 lies 1.5 s before noon, which becomes 1 s, or
  // 1/3600 of an hour.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(hours_since(c.text, now), c.hours) << *c.text;
  // Text that is not a full, valid time counts as infinitely long ago and not as an error. Among
  // the rows are a date alone, a time without a zone, a day February lacks, hour 24, a one-digit
  // offset and a trailing character.
  for (const char* bad : {"", "yesterday", "2026-03-14", "2026-03-14T06:00:00", "2026-02-30T06:00:00Z",
                          "2026-03-14T24:00:00Z", "2026-03-14T06:00:00+1:00", "2026-03-14T06:00:00Zx"})
    EXPECT_TRUE(std::isinf(hours_since(std::string(bad), now))) << bad;
  // No time at all gives the same infinity, so a missing record and an unreadable one look alike
  // to the due rules.
  EXPECT_TRUE(std::isinf(hours_since(std::nullopt, now)));
}

// Fills the file name and the error text together with their times, so a state never has a time
// without its partner.
BackupState state(std::optional<std::string> success, std::optional<std::string> failure) {
  BackupState s;
  s.last_success_at = success;
  // Both arms of the conditional need a common type, which a bare literal and nullopt do not have.
  s.last_success_file = success ? std::optional<std::string>("x") : std::nullopt;
  s.last_failure_at = failure;
  s.last_error = failure ? std::optional<std::string>("disk full") : std::nullopt;
  return s;
}

// Both limits are inclusive. With a 6 hour interval, 06:06 is 5.9 hours before noon and not due,
// while 06:00 is due; a failure at 11:50 still holds the backup back, one at 11:45 no longer does.
TEST(IntervalBackupDue, FollowsIntervalAndFailureBackOff) {
  SystemTime now = at("2026-03-14T12:00:00Z");
  struct Case {
    const char* what;
    // A time in the future, as left by a clock that was later set back, must not block backups
    // until the clock catches up: a future success counts as due, and a future failure does not
    // hold back.
    std::optional<std::string> success, failure;
    // In hours. Zero or less turns interval backups off, even for data that was never backed up.
    double interval;
    bool due;
  } cases[] = {
      {"never backed up", std::nullopt, std::nullopt, 6, true},
      {"5.9 hours ago", "2026-03-14T06:06:00Z", std::nullopt, 6, false},
      {"6.0 hours ago", "2026-03-14T06:00:00Z", std::nullopt, 6, true},
      {"interval off", std::nullopt, std::nullopt, 0, false},
      {"negative interval", std::nullopt, std::nullopt, -1, false},
      {"old failure before success", "2026-03-14T05:00:00Z", "2026-03-14T04:00:00Z", 6, true},
      {"failure 10 minutes ago", "2026-03-13T12:00:00Z", "2026-03-14T11:50:00Z", 6, false},
      {"failure 15 minutes ago", "2026-03-13T12:00:00Z", "2026-03-14T11:45:00Z", 6, true},
      {"failure only, 10 minutes ago", std::nullopt, "2026-03-14T11:50:00Z", 6, false},
      {"failure only, an hour ago", std::nullopt, "2026-03-14T11:00:00Z", 6, true},
      {"success in the future", "2026-03-16T12:00:00Z", std::nullopt, 6, true},
      {"failure in the future", "2026-03-13T12:00:00Z", "2026-03-16T12:00:00Z", 6, true},
      {"unreadable success", "garbage", std::nullopt, 6, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(interval_backup_due(state(c.success, c.failure), c.interval, now), c.due) << c.what;
}

TEST(LaunchBackupDue, TwelveHoursOrAClockThatRanAhead) {
  SystemTime now = at("2026-03-14T12:00:00Z");
  EXPECT_TRUE(launch_backup_due(state(std::nullopt, std::nullopt), now));
  // 11 hours, 59 minutes and 59 seconds ago, one second short of the limit; the next line is
  // exactly 12 hours and due.
  EXPECT_FALSE(launch_backup_due(state("2026-03-14T00:00:01Z", std::nullopt), now));
  EXPECT_TRUE(launch_backup_due(state("2026-03-14T00:00:00Z", std::nullopt), now));
  // Twelve hours ahead of the clock, which is due just as for the interval rule.
  EXPECT_TRUE(launch_backup_due(state("2026-03-15T00:00:00Z", std::nullopt), now));
  // A recent failure does not hold the launch backup back.
  EXPECT_TRUE(launch_backup_due(state(std::nullopt, "2026-03-14T11:59:00Z"), now));
}

// Calls the scheduler's steps directly from the test, so each wake-up happens exactly when the
// test asks and time moves only through the fake clock.
class SchedulerSteps : public ::testing::Test {
 protected:
  // The steps make no backup of an empty database, so a test that expects one needs a row first.
  void add_course() { data.sql("INSERT INTO courses (name) VALUES ('Biology')"); }
  // Replaces the row if the key is already there. std::to_string turns 6 into 6.000000, which is
  // still a valid JSON number.
  void set_interval(double hours) {
    data.sql("INSERT OR REPLACE INTO settings (key, value) VALUES ('backup', '{\"intervalHours\": " +
             std::to_string(hours) + ", \"keep\": 20}')");
  }
  // Looks in the folder itself and not at what a step returned, so a test can check that the
  // backup really exists.
  std::vector<std::string> backups_with(const std::string& reason) {
    std::vector<std::string> out;
    for (const auto& e : list_backups(data.paths().backups_dir))
      if (e.reason == reason) out.push_back(e.file_name);
    return out;
  }
  void write_state(std::optional<std::string> success, std::optional<std::string> failure) {
    write_backup_state(data.paths().backup_state_file, state(success, failure));
  }

  // Members are built in this order, and the scheduler's initializer uses both the data folder and
  // the clock, so it has to stay last.
  DataFolder data;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(at("2026-03-14T12:00:00Z"));
  BackupScheduler scheduler{data.state(), data.events(), clock};
};

TEST_F(SchedulerSteps, EmptyDatabaseGetsCheckpointsButNoBackups) {
  auto db = *data.state().current_database();
  EXPECT_FALSE(scheduler.run_launch_step(db));
  // Every second wake-up checkpoints, here the second and fourth, whether or not there is anything
  // to back up.
  std::vector<bool> checkpoints;
  for (int i = 0; i < 4; ++i) {
    WakeUp w = scheduler.run_wake_up();
    EXPECT_FALSE(w.skipped);
    EXPECT_FALSE(w.backup_attempted);
    checkpoints.push_back(w.checkpointed);
  }
  EXPECT_EQ(checkpoints, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(data.events().count(), 0u);
  EXPECT_TRUE(list_backups(data.paths().backups_dir).empty());
}

// A folder in the state file's place fails every read of it, as a bad sector
// does: the steps go on, the launch and interval backups are made, and what
// the file cannot take is still shown.
TEST_F(SchedulerSteps, AnUnreadableStateFileStopsNothing) {
  // The inner folder keeps the outer one from being empty, so a plain remove cannot clear it away
  // either.
  fs::create_directories(data.paths().backup_state_file / "in-the-way");
  add_course();
  set_interval(6);
  auto db = *data.state().current_database();
  EXPECT_TRUE(scheduler.run_launch_step(db));
  ASSERT_EQ(backups_with("launch").size(), 1u);
  // Exactly the 6 hour interval after the launch step, by the fake clock.
  clock->set(at("2026-03-14T18:00:00Z"));
  EXPECT_TRUE(scheduler.run_wake_up().backup_attempted);
  ASSERT_EQ(backups_with("scheduled").size(), 1u);
  ASSERT_EQ(data.events().count(), 2u);
  // The second event must name the second backup although the state file could not store it.
  EXPECT_EQ(Json::parse(data.events().events()[1].payload)["lastSuccessFile"],
            backups_with("scheduled")[0]);
}

TEST_F(SchedulerSteps, LaunchBackupEvenWithIntervalOff) {
  add_course();
  // The launch rule takes no interval, so switching the interval off leaves it alone.
  set_interval(0);
  auto db = *data.state().current_database();
  EXPECT_TRUE(scheduler.run_launch_step(db));
  ASSERT_EQ(backups_with("launch").size(), 1u);
  ASSERT_EQ(data.events().count(), 1u);
  EXPECT_EQ(data.events().events()[0].name, "backup-status");
  Json payload = Json::parse(data.events().events()[0].payload);
  EXPECT_EQ(payload["lastSuccessFile"], backups_with("launch")[0]);
  // Interval backups stay off.
  EXPECT_FALSE(scheduler.run_wake_up().backup_attempted);
}

TEST_F(SchedulerSteps, LaunchBackupWaitsTwelveHours) {
  add_course();
  write_state("2026-03-14T00:00:01Z", std::nullopt);
  EXPECT_FALSE(scheduler.run_launch_step(*data.state().current_database()));
  EXPECT_EQ(data.events().count(), 0u);
}

TEST_F(SchedulerSteps, IntervalBackupAtSixHoursNotBefore) {
  add_course();
  set_interval(6);
  write_state("2026-03-14T06:06:00Z", std::nullopt);  // 5.9 hours before the clock
  EXPECT_FALSE(scheduler.run_wake_up().backup_attempted);
  clock->set(at("2026-03-14T12:06:00Z"));  // 6.0 hours
  EXPECT_TRUE(scheduler.run_wake_up().backup_attempted);
  EXPECT_EQ(backups_with("scheduled").size(), 1u);
  // One event for two wake-ups: the one that was not due sent nothing.
  EXPECT_EQ(data.events().count(), 1u);
}

TEST_F(SchedulerSteps, FailureBacksOffFifteenMinutes) {
  add_course();
  set_interval(6);
  // The last success is 24 hours old, so the interval alone would allow a backup and only the
  // failure at 11:50 holds it back. That wait ends at 12:05:00, not a second earlier.
  write_state("2026-03-13T12:00:00Z", "2026-03-14T11:50:00Z");
  EXPECT_FALSE(scheduler.run_wake_up().backup_attempted);
  clock->set(at("2026-03-14T12:04:59Z"));
  EXPECT_FALSE(scheduler.run_wake_up().backup_attempted);
  clock->set(at("2026-03-14T12:05:00Z"));
  EXPECT_TRUE(scheduler.run_wake_up().backup_attempted);
}

TEST_F(SchedulerSteps, SuccessRecordedInTheFutureIsDue) {
  add_course();
  set_interval(6);
  write_state("2026-03-20T00:00:00Z", std::nullopt);
  EXPECT_TRUE(scheduler.run_wake_up().backup_attempted);
  EXPECT_TRUE(scheduler.run_launch_step(*data.state().current_database()));
}

TEST(SchedulerWithoutDatabase, SkipsUntilARestoreInstallsOne) {
  DataFolder data(false);
  // These bytes lack the SQLite header, so start() ends with an error and no database.
  testing_support::write_file(data.paths().db_path, std::string(600, 'x'));
  data.start();
  ASSERT_FALSE(data.state().current_database().ok());
  BackupScheduler scheduler(data.state(), data.events(), nullptr);
  EXPECT_FALSE(scheduler.run_launch_step(nullptr));
  EXPECT_TRUE(scheduler.run_wake_up().skipped);
  EXPECT_TRUE(scheduler.run_wake_up().skipped);
  // The junk has to go first, or opening would meet the same unreadable file again.
  fs::remove(data.paths().db_path);
  auto opened = open_database(data.paths(), backup::pre_migration_backup(data.paths()));
  ASSERT_TRUE(opened.ok()) << opened.error();
  // Goes into the same AppState the scheduler was built with, so the next wake-up finds it without
  // a new scheduler.
  data.state().install_database(*opened);
  WakeUp w = scheduler.run_wake_up();  // the third: counter 2, no checkpoint
  EXPECT_FALSE(w.skipped);
  EXPECT_FALSE(w.checkpointed);
  EXPECT_TRUE(scheduler.run_wake_up().checkpointed);
}

TEST(SchedulerThreadTest, LaunchesThenWakesOnItsPeriodAndStops) {
  DataFolder data;
  // Without a row the launch backup would not be made and the first wait would time out.
  data.sql("INSERT INTO notes (title) VALUES ('n')");
  data.sql("INSERT INTO settings (key, value) VALUES ('backup', '{\"intervalHours\": 1}')");
  auto clock = std::make_shared<FakeClock>(std::chrono::system_clock::now());
  // The thread wakes every real millisecond, but the due rules read the fake clock.
  auto thread = start_backup_scheduler(data.state(), data.events(), {clock, 1ms});
  ASSERT_TRUE(data.events().wait_for(1));  // the launch backup
  // Advanced only after the launch event, so that the second event comes from a wake-up and not
  // from the launch.
  clock->advance(std::chrono::hours(2));
  ASSERT_TRUE(data.events().wait_for(2));  // a scheduled one on a later wake-up
  thread->stop();
  // A set, because only the presence of each reason matters, not how many backups there are or
  // their order.
  std::set<std::string> reasons;
  for (const auto& e : list_backups(data.paths().backups_dir)) reasons.insert(e.reason);
  EXPECT_TRUE(reasons.count("launch"));
  EXPECT_TRUE(reasons.count("scheduled"));
}

TEST(CountCoreRows, CountsSoftDeletedRowsToo) {
  DataFolder data;
  // Takes the connection lock for one count and releases it on return, so the inserts in between
  // can take it themselves.
  auto count = [&] {
    auto db = *data.state().current_database();
    auto conn = db->lock();
    return count_core_rows(conn);
  };
  EXPECT_EQ(count(), 0);
  data.sql("INSERT INTO courses (name, deleted_at) VALUES ('Gone', '2026-01-01T00:00:00Z')");
  data.sql("INSERT INTO study_sessions (title) VALUES ('s')");
  // One soft-deleted course and one session make 2, so data whose rows were all deleted this way
  // still does not count as empty.
  EXPECT_EQ(count(), 2);
}

}  // namespace
}  // namespace quillbee::backup
