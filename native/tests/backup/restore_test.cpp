#include "backup/restore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "backup/inspect.h"
#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::TempDir;

// Short waits so that a locked database gives up quickly in tests.
constexpr RestorePacing kQuickPacing{std::chrono::milliseconds(10),
                                     std::chrono::milliseconds(300)};

class RestoreBackup : public ::testing::Test {
 protected:
  RestoreBackup() : paths_(DataPaths::from_data_dir(tmp_.path())), db_(testing::open_fresh(paths_)) {
    auto conn = db_->lock();
    EXPECT_TRUE(sql::exec(conn, "INSERT INTO courses (name) VALUES ('Live course')").ok());
  }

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
    EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(*sql::query_int(conn, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(**sql::query_text(conn, "PRAGMA quick_check"), "ok");
    // Tables of the later migrations are there.
    EXPECT_TRUE(sql::query_int(conn, "SELECT COUNT(*) FROM flashcard_reviews").ok());
  }
  EXPECT_EQ(course_names(), "Biology");
  // The backup file itself is left as it was.
  auto copy = sql::open(file.string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(*schema_version(copy->get()), 3);
}

TEST_F(RestoreBackup, NewerDataIsRefusedAfterTheCopy) {
  auto file = tmp_ / "newer.sqlite3";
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
  for (const std::filesystem::path& p :
       {paths_.db_path, tmp_ / "link.sqlite3", tmp_ / "hard.sqlite3",
        tmp_ / "Backups" / ".." / "quillbee.sqlite3"}) {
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
  ASSERT_TRUE(sql::exec(holder->get(), "BEGIN EXCLUSIVE").ok());

  auto conn = db_->lock();
  auto r = restore_backup(conn, file, kQuickPacing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Restore failed: database is locked");
  EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Live course");

  // Once the other writer lets go, the same restore goes through.
  ASSERT_TRUE(sql::exec(holder->get(), "COMMIT").ok());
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
  EXPECT_NE(r.error().find("locked"), std::string::npos) << r.error();
  ASSERT_TRUE(sql::exec(other->get(), "COMMIT").ok());
  other = sql::ConnectionPtr();
  EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Live course");
}

}  // namespace
}  // namespace quillbee::backup
