// Files that look like backups of this program but must not become the live
// data: each is refused, with a sentence, before anything of it is copied in.
#include "backup/candidate.h"

#include <gtest/gtest.h>

#include "backup/inspect.h"
#include "backup_fixtures.h"
#include "support/crafted_databases.h"

namespace quillbee::backup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(PrepareCandidate, RefusesFilesThatOnlyTheQuickCheckPasses) {
  TempDir tmp;
  for (const auto& unsound : testing::unsound_databases()) {
    SCOPED_TRACE(unsound.label);
    fs::path file = tmp / "unsound.sqlite3";
    fs::remove(file);
    unsound.build(file);
    ASSERT_TRUE(inspect_restorable(file).ok()) << "the inspection alone lets it through";
    auto prepared = prepare_candidate(file);
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().rfind("Restored data failed its integrity check (", 0), 0u)
        << prepared.error();
  }
}

TEST(PrepareCandidate, NamesTheOrphanRow) {
  TempDir tmp;
  fs::path file = tmp / "orphan.sqlite3";
  testing::unsound_databases()[1].build(file);
  auto prepared = prepare_candidate(file);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.error(),
            "Restored data failed its integrity check (row 1 of assignments refers to a missing "
            "courses row).");
}

TEST(InspectBackup, RefusesATextEncodingTheLiveDatabaseCannotTake) {
  TempDir tmp;
  fs::path file = tmp / "utf16.sqlite3";
  testing::write_utf16_database(file);
  for (auto* inspect : {&inspect_backup, &inspect_restorable}) {
    auto info = (*inspect)(file);
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error(),
              "This backup stores its text as UTF-16, which Quillbee doesn’t use, so it can’t be "
              "restored.");
  }
}

TEST(InspectBackup, ReadsAWalModeFileWithoutWritingBesideIt) {
  TempDir tmp;
  fs::path file = tmp / "wal-mode.sqlite3";
  testing::make_database_at_version(file, 6,
                                    "PRAGMA journal_mode = WAL;"
                                    "INSERT INTO courses (name) VALUES ('Logged');");
  // The writer is closed, so the log was folded in and removed; the header
  // still says write-ahead log.
  ASSERT_EQ(testing::file_names(tmp.path()), std::vector<std::string>{"wal-mode.sqlite3"});
  auto info = inspect_restorable(file);
  ASSERT_TRUE(info.ok()) << info.error();
  EXPECT_EQ(info->courses, 1);
  TempDir target;
  ASSERT_TRUE(copy_database_file(file, target / "copy.sqlite3").ok());
  EXPECT_EQ(testing::file_names(tmp.path()), std::vector<std::string>{"wal-mode.sqlite3"});
}

TEST(InspectBackup, AFileThatIsOnlyLockedIsNotCalledDamaged) {
  TempDir tmp;
  fs::path file = tmp / "busy.sqlite3";
  testing::make_database_at_version(file, 6);
  // Another program holds the file in exclusive mode, with its log beside it.
  auto holder = sql::open(file.native(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(holder.ok());
  ASSERT_TRUE(sql::exec(holder->get(), "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL;"
                                       "INSERT INTO courses (name) VALUES ('Busy');")
                  .ok());
  auto info = inspect_backup(file);
  ASSERT_FALSE(info.ok());
  EXPECT_EQ(info.error(),
            "This backup is in use by another program right now. Close it there and try again.");
}

}  // namespace
}  // namespace quillbee::backup
