/*
 * Restores backups into a live database holding one known course, then checks which data is there
 * afterwards. restore_backup is tested as a whole, while take_live_file and install_candidate are
 * called directly to place another program's reader at an exact moment. Whether a restore succeeds
 * or is refused, the live connection should end up in WAL mode again. Locks held by second
 * connections stand in for other programs, and short waits keep those refusals quick.
 */
#include "backup/restore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "backup/candidate.h"
#include "backup/inspect.h"
#include "backup_fixtures.h"
#include "support/database_reader.h"

namespace quillbee::backup {
namespace {

using testing::TempDir;

// Short waits so that a locked database gives up quickly in tests.
constexpr RestorePacing kQuickPacing{std::chrono::milliseconds(10), std::chrono::milliseconds(300),
                                     std::chrono::milliseconds(300)};

class RestoreBackup : public ::testing::Test {
 protected:
  // 'Live course' is the mark of untouched data: a refused restore must leave it, and a completed
  // one must replace it. The connection is given back when the constructor ends.
  RestoreBackup() : paths_(DataPaths::from_data_dir(tmp_.path())), db_(testing::open_fresh(paths_)) {
    auto conn = db_->lock();
    EXPECT_TRUE(sql::exec(conn, "INSERT INTO courses (name) VALUES ('Live course')").ok());
  }

  // Takes the connection itself, so the tests here call it only after their own conn has gone out
  // of scope; those still holding one query through it directly. An error and the NULL of an empty
  // table both give empty text.
  std::string course_names() {
    auto conn = db_->lock();
    auto r = sql::query_text(conn, "SELECT group_concat(name, ',') FROM courses ORDER BY id");
    return r.ok() && r->has_value() ? **r : "";
  }

  TempDir tmp_;
  DataPaths paths_;
  DatabaseHandle db_;
};

TEST_F(RestoreBackup, OlderBackupIsMigratedAndChecked) {
  auto file = tmp_ / "old.sqlite3";
  testing::make_database_at_version(file, 3, "INSERT INTO courses (name) VALUES ('Biology');");
  ASSERT_TRUE(inspect_backup(file).ok());
  {
    auto conn = db_->lock();
    auto r = restore_backup(conn, file);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*schema_version(conn), 6);
    // The live file leaves WAL mode while it is being taken, so the restore has to switch it back.
    // Foreign keys are a setting of the connection and are not stored in the restored file.
    EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(*sql::query_int(conn, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(**sql::query_text(conn, "PRAGMA quick_check"), "ok");
    // Tables of the later migrations are there.
    EXPECT_TRUE(sql::query_int(conn, "SELECT COUNT(*) FROM flashcard_reviews").ok());
  }
  EXPECT_EQ(course_names(), "Biology");
  // The backup file itself is left as it was.
  auto copy = sql::open(file.string(), SQLITE_OPEN_READONLY);
  // The migration from 3 to 6 ran on the restored data, so the same backup can be restored again
  // later.
  EXPECT_EQ(*schema_version(copy->get()), 3);
}

TEST_F(RestoreBackup, NewerDataIsRefusedAfterTheCopy) {
  auto file = tmp_ / "newer.sqlite3";
  // The tables are those of version 6 and only the stamp says 9, so the refusal rests on the
  // version number alone.
  testing::make_database_at_version(file, 6, "PRAGMA user_version = 9;");
  auto conn = db_->lock();
  auto r = restore_backup(conn, file);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "This data was saved by a newer version of Quillbee (schema 9; this version "
            "understands up to 6). Please install the latest Quillbee. Nothing has been changed.");
  EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
}

TEST_F(RestoreBackup, MissingFileCannotBeOpened) {
  auto conn = db_->lock();
  auto r = restore_backup(conn, tmp_ / "gone.sqlite3");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("The backup could not be opened: ", 0), 0u) << r.error();
}

TEST_F(RestoreBackup, TheLiveFileIsNotRestoredOverItself) {
  std::filesystem::create_symlink(paths_.db_path, tmp_ / "link.sqlite3");
  std::filesystem::create_hard_link(paths_.db_path, tmp_ / "hard.sqlite3");
  // The same file is reached by its own path, a symbolic link, a hard link and a detour through
  // "..". Comparing paths as text would catch only the first, and resolving them would still miss
  // the hard link; the files themselves have to be compared.
  for (const std::filesystem::path& p :
       {paths_.db_path, tmp_ / "link.sqlite3", tmp_ / "hard.sqlite3",
        tmp_ / "Backups" / ".." / "quillbee.sqlite3"}) {
    // The path with ".." resolves only if the folder it passes through exists.
    std::filesystem::create_directories(paths_.backups_dir);
    auto conn = db_->lock();
    auto r = restore_backup(conn, p, kQuickPacing);
    ASSERT_FALSE(r.ok()) << p;
    EXPECT_EQ(r.error(), kRestoreOverItself) << p;
    EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
  }
  EXPECT_EQ(course_names(), "Live course");
}

TEST_F(RestoreBackup, LockedBackupGivesUpInsteadOfSpinning) {
  auto file = tmp_ / "held.sqlite3";
  testing::make_database_at_version(file, 6, "INSERT INTO courses (name) VALUES ('Held');");
  auto holder = sql::open(file.string(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(holder.ok());
  // The second connection locks the backup, not the live file, so the error differs from
  // kDatabaseInUse, which the tests below expect when the live file is held.
  ASSERT_TRUE(sql::exec(holder->get(), "BEGIN EXCLUSIVE").ok());

  auto conn = db_->lock();
  auto r = restore_backup(conn, file, kQuickPacing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Restore failed: database is locked");
  EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Live course");

  // Once the other writer lets go, the same restore goes through.
  ASSERT_TRUE(sql::exec(holder->get(), "COMMIT").ok());
  // The retry uses the same live connection, which shows that the failed attempt left it in
  // working order.
  auto again = restore_backup(conn, file, kQuickPacing);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Held");
}

TEST_F(RestoreBackup, LockedLiveDatabaseFailsWithoutChangingIt) {
  auto file = tmp_ / "backup.sqlite3";
  testing::make_database_at_version(file, 6, "INSERT INTO courses (name) VALUES ('Backup');");
  auto other = sql::open(paths_.db_path.string(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(sql::exec(other->get(), "BEGIN EXCLUSIVE").ok());

  auto conn = db_->lock();
  // The live connection's own busy timeout would wait 5 s per attempt.
  sqlite3_busy_timeout(conn, 50);
  auto r = restore_backup(conn, file, kQuickPacing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kDatabaseInUse);
  ASSERT_TRUE(sql::exec(other->get(), "COMMIT").ok());
  // Closes the second connection, so that the check below reads a live file held by nobody else.
  other = sql::ConnectionPtr();
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Live course");
}

// A program that only reads the live database still holds it: the restore
// waits for it, and one that does not let go costs no safety backup.
TEST_F(RestoreBackup, AnotherProgramReadingTheLiveFileIsWaitedForThenRefused) {
  auto file = tmp_ / "backup.sqlite3";
  testing::make_database_at_version(file, 6, "INSERT INTO courses (name) VALUES ('Backup');");
  // The candidate is prepared before install_candidate is called, so the reader on the live file
  // is all that stands in its way.
  ASSERT_TRUE(prepare_candidate(file).ok());
  testing::OpenReader reader(paths_.db_path);
  auto conn = db_->lock();
  int safety_backups = 0;
  // The callback makes the safety backup and should run only once the live file has been taken.
  // The reader never lets go here, so the count must stay at 0.
  auto r = install_candidate(conn, file, kQuickPacing, [&]() -> Result<std::filesystem::path> {
    ++safety_backups;
    return tmp_ / "unused";
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kDatabaseInUse);
  EXPECT_EQ(safety_backups, 0);
  EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Live course");
}

TEST_F(RestoreBackup, TheLiveFileIsTakenOnceTheOtherProgramLetsGoWithinTheWait) {
  testing::OpenReader reader(paths_.db_path);
  auto conn = db_->lock();
  int waits = 0;
  RestorePacing pacing = kQuickPacing;
  pacing.others_let_go_within = std::chrono::hours(1);  // it lets go at the first pause
  // The callback runs at each pause. The reader lets go in the first one and the next attempt
  // succeeds, so exactly one wait is counted; the limit of an hour keeps a slow machine from
  // failing the test.
  auto taken = take_live_file(conn, pacing, [&] {
    ++waits;
    reader.let_go();
  });
  ASSERT_TRUE(taken.ok()) << taken.error();
  EXPECT_EQ(waits, 1);
  // SQLite can leave WAL mode only when no other connection has the file open, so "delete" shows
  // that it is ours alone. On success the mode stays that way, and the caller has to bring WAL
  // back.
  EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "delete");
  ASSERT_TRUE(sql::exec(conn, "PRAGMA journal_mode = WAL").ok());
}

// Another program that opens the file between its taking and the copy: the
// copy does not start, nothing changes, and the safety backup made for it goes.
TEST_F(RestoreBackup, AProgramThatGetsInBeforeTheCopyCostsNoSafetyBackup) {
  auto file = tmp_ / "backup.sqlite3";
  testing::make_database_at_version(file, 6, "INSERT INTO courses (name) VALUES ('Backup');");
  ASSERT_TRUE(prepare_candidate(file).ok());
  const auto safety_copy = tmp_ / "safety.sqlite3";
  // Empty at first, because the reader must open the file from inside the callback: after the live
  // file has been taken, but before the copy starts.
  std::optional<testing::OpenReader> reader;
  auto conn = db_->lock();
  sqlite3_busy_timeout(conn, 50);
  auto r = install_candidate(conn, file, kQuickPacing, [&]() -> Result<std::filesystem::path> {
    std::ofstream(safety_copy) << "a safety backup";
    reader.emplace(paths_.db_path);
    return safety_copy;
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kDatabaseInUse);
  // install_candidate deletes the file whose path the callback returned, since no restore took
  // place that would need it.
  EXPECT_FALSE(std::filesystem::exists(safety_copy));
  reader.reset();
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Live course");
}

}  // namespace
}  // namespace quillbee::backup
