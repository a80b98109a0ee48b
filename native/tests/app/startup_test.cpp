/*
 * Exercises start-up on real temporary folders: choosing the data folder, creating it, opening and
 * migrating the database, clearing leftovers, and truncating the log on exit. Most tests prepare a
 * folder, run setup_app or open_database over it, then look at the result and at the files on
 * disk. A folder that can't be created makes setup_app itself fail, while a database that can't be
 * opened gives a state with a startup error and no database. Tests that change the account or the
 * mounts run start-up in a forked child, so the test process keeps its own.
 */
#include "app/startup.h"
#include "app/database_side_files.h"
#include "backup/pre_migration.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib/sqlite.h"
#include "support/crafted_databases.h"
#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Compared whole with the program's error, so it has to match letter for letter, curly apostrophe
// included.
constexpr const char* kNotOurLayout = "This file doesn’t have the layout of a Quillbee database.";

// Every schema object and the version, to tell whether a file was touched.
std::string schema_of(const fs::path& file) {
  // Opened read-only so that looking can't alter the file. Failures become text as well, so the
  // states before and after can still be compared when the file isn't readable.
  auto conn = sql::open(file.string(), SQLITE_OPEN_READONLY);
  if (!conn) return "unreadable: " + conn.error();
  auto objects = sql::query_text(
      conn->get(),
      "SELECT group_concat(type || ' ' || name || ' ' || ifnull(sql, ''), char(10)) "
      "FROM (SELECT * FROM sqlite_master ORDER BY type, name)");
  auto version = schema_version(conn->get());
  // group_concat over no rows gives NULL, so the inner optional is empty for a database without
  // any objects.
  return (objects && *objects ? **objects : "") + "\nversion " +
         (version ? std::to_string(*version) : version.error());
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // directory_iterator gives names in no fixed order; sorting lets two listings be compared
  // directly.
  std::sort(out.begin(), out.end());
  return out;
}

// nullopt stands for an unset variable, which is not the same as an empty one: an empty home gives
// a relative path, an unset home an error.
struct DataDirCase {
  const char* label;
  std::optional<std::string> override_dir, xdg, home;
  std::string expected;  // a path, or "!" + failure text
};

// Runs `prepare` in a forked child (77 from it: the test cannot run here),
// then start-up over `dir`; the child's exit status says whether start-up
// opened no database and gave `expected` as its error (0), or not (1).
template <class Prepare>
int start_up_in_child(const fs::path& dir, const std::string& expected, Prepare prepare) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  // The child works on its own copy of the parent's memory. Leaving by _exit skips the inherited
  // exit handlers and buffered output, and no destructor runs in the child that would remove the
  // parent's temporary folder.
  if (pid == 0) {
    if (!prepare()) ::_exit(77);
    auto state = setup_app({dir.string(), std::nullopt, "/nowhere"});
    const bool said = state.ok() && (*state)->startup_error() == expected &&
                      !(*state)->current_database().ok();
    ::_exit(said ? 0 : 1);
  }
  int status = 0;
  // A child ended by a signal counts as -1, like a failed fork, so a crash can't pass for 0, 1 or
  // 77.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A usable override is taken as it is, spaces included, and gets no "Quillbee" added, while the
// XDG and home routes add it. So "  /data/q  " comes back unchanged, but " \t " counts as blank
// and falls through to "/home/a/.local/share/Quillbee".
TEST(ResolveDataDir, FollowsOverrideThenXdgThenHome) {
  const DataDirCase cases[] = {
      {"override used as it stands", "  /data/q  ", std::nullopt, "/home/a", "  /data/q  "},
      {"blank override ignored", " \t ", std::nullopt, "/home/a", "/home/a/.local/share/Quillbee"},
      {"empty override ignored", "", std::nullopt, "/home/a", "/home/a/.local/share/Quillbee"},
      {"non-Unicode override ignored", std::string("/d\xff"), std::nullopt, "/home/a",
       "/home/a/.local/share/Quillbee"},
      {"non-breaking space only is blank", "\xC2\xA0", std::nullopt, "/h",
       "/h/.local/share/Quillbee"},
      {"xdg data home", std::nullopt, "/x/data", "/home/a", "/x/data/Quillbee"},
      {"relative xdg ignored", std::nullopt, "rel", "/home/a", "/home/a/.local/share/Quillbee"},
      {"empty home is relative", std::nullopt, std::nullopt, "", ".local/share/Quillbee"},
      {"no home", std::nullopt, std::nullopt, std::nullopt, "!HOME is not set"},
      {"non-Unicode home", std::nullopt, std::nullopt, std::string("/h\xfe"), "!HOME is not set"},
  };
  for (const auto& c : cases) {
    auto r = resolve_data_dir({c.override_dir, c.xdg, c.home});
    // A leading "!" marks an expected failure; substr(1) drops it to leave the error text.
    if (c.expected[0] == '!') {
      ASSERT_FALSE(r.ok()) << c.label;
      EXPECT_EQ(r.error(), c.expected.substr(1)) << c.label;
    } else {
      ASSERT_TRUE(r.ok()) << c.label;
      EXPECT_EQ(r->native(), c.expected) << c.label;
    }
  }
}

TEST(Startup, CreatesFoldersAndMigratesNewDatabase) {
  TempDir tmp;
  // Neither "nested" nor "data" exists yet, so start-up has to make the whole chain. With an
  // override given, the "/nowhere" home plays no part.
  auto state = setup_app({(tmp / "nested/data").string(), std::nullopt, "/nowhere"});
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_FALSE((*state)->startup_error());
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "nested/data/Backups"));
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "nested/data/Materials"));
  auto db = (*state)->current_database();
  ASSERT_TRUE(db.ok());
  auto conn = (*db)->lock();
  // 6 is the newest schema version; this number and its like in the tests below move when a
  // migration is added.
  EXPECT_EQ(*schema_version(conn), 6);
  EXPECT_EQ(*sql::query_int(conn, "SELECT COUNT(*) FROM meta"), 2);
  EXPECT_EQ(**sql::query_text(conn, "SELECT value FROM meta WHERE key = 'app_id'"), "quillbee");
  EXPECT_EQ(**sql::query_text(conn, "PRAGMA journal_mode"), "wal");
  // Unlike the journal mode, which is stored in the file, foreign_keys and synchronous belong to a
  // connection. They have to be asked on the program's own connection, as here; a fresh one would
  // show its own settings. A synchronous value of 2 is FULL.
  EXPECT_EQ(*sql::query_int(conn, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(*sql::query_int(conn, "PRAGMA synchronous"), 2);
  // No safety backup for a brand-new file.
  EXPECT_TRUE(std::filesystem::is_empty(tmp / "nested/data/Backups"));
}

TEST(Startup, WhatItMakesIsTheOwnersAloneUnderTheUsualUmask) {
  TempDir tmp;
  // Under 022 a plain create gives 0755 folders and 0644 files, so the 0700 and 0600 below can
  // come only from the program's own doing.
  testing::ScopedUmask usual(022);
  auto state = setup_app({(tmp / "share/Quillbee").string(), std::nullopt, "/nowhere"});
  ASSERT_TRUE(state.ok()) << state.error();
  ASSERT_TRUE((*state)->current_database().ok());
  EXPECT_EQ(testing::mode_of(tmp / "share"), 0755);  // the student's own folder
  EXPECT_EQ(testing::mode_of(tmp / "share/Quillbee"), 0700);
  EXPECT_EQ(testing::open_to_others(tmp / "share/Quillbee"), std::vector<std::string>{});
  EXPECT_EQ(testing::mode_of(tmp / "share/Quillbee/quillbee.sqlite3"), 0600);
  // The state is still alive, so the database is open and its log file exists to be looked at.
  EXPECT_EQ(testing::mode_of(tmp / "share/Quillbee/quillbee.sqlite3-wal"), 0600);
}

// Earlier builds made folders 0755 and files 0644 under the usual umask.
TEST(Startup, ClosesWhatAnEarlierBuildLeftOpen) {
  TempDir tmp;
  const auto paths = DataPaths::from_data_dir(tmp / "data");
  testing::ScopedUmask usual(022);
  {
    // The first run makes the real folders and database. Its state ends with the block, so the
    // second run below is a fresh start over existing files.
    auto state = setup_app({paths.data_dir.string(), std::nullopt, "/nowhere"});
    ASSERT_TRUE(state.ok()) << state.error();
  }
  const std::vector<fs::path> files = {
      paths.db_path,
      paths.backup_state_file,
      paths.data_dir / "quillbee-unreadable-20260101-120000.sqlite3",
      paths.data_dir / "quillbee-unreadable-20260101-120000.sqlite3-wal",
      paths.backups_dir / "quillbee-20260101-120000-manual.sqlite3",
      paths.materials_dir / "20260101-120000-000-slides.pdf",
  };
  for (const fs::path& file : files) {
    // Files that the first run made keep their content, and just the absent ones get a
    // placeholder. Overwriting the database with "x" would make the second start fail to open it.
    if (!fs::exists(file)) testing::write_file(file, "x");
    ::chmod(file.c_str(), 0644);
  }
  for (const fs::path& folder : {paths.data_dir, paths.backups_dir, paths.materials_dir})
    ::chmod(folder.c_str(), 0755);
  // Checks the preparation itself: the six files and at least two folders must show up as open to
  // others now, or the empty list at the end would prove nothing.
  ASSERT_GE(testing::open_to_others(paths.data_dir).size(), files.size() + 2);

  auto state = setup_app({paths.data_dir.string(), std::nullopt, "/nowhere"});
  ASSERT_TRUE(state.ok()) << state.error();
  ASSERT_TRUE((*state)->current_database().ok());
  EXPECT_EQ(testing::mode_of(paths.data_dir), 0700);
  EXPECT_EQ(testing::open_to_others(paths.data_dir), std::vector<std::string>{});
}

TEST(Startup, DataFolderThatIsAFileStopsStartUp) {
  TempDir tmp;
  testing::write_file(tmp / "file", "x");
  // The failure is setup_app's own here, so there is no state to ask for a startup error.
  auto state = setup_app({(tmp / "file").string(), std::nullopt, "/nowhere"});
  ASSERT_FALSE(state.ok());
  // rfind at position 0 tests for a prefix: the path and the wording are fixed, while the system's
  // reason after the colon is left open.
  EXPECT_EQ(state.error().rfind("Could not create " + (tmp / "file").string() + ": ", 0), 0u)
      << state.error();
}

TEST(Startup, BackupsFolderThatIsAFileStopsStartUp) {
  TempDir tmp;
  // The data folder itself is fine this time, so start-up gets past it and fails at the folder
  // inside. The message has to name that inner path.
  testing::write_file(tmp / "Backups", "x");
  auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
  ASSERT_FALSE(state.ok());
  EXPECT_EQ(state.error().rfind("Could not create " + (tmp / "Backups").string() + ": ", 0), 0u);
}

// sysfs makes no new file for anyone, root included: a data folder there
// refuses writes by what it is, as a read-only mount does.
TEST(Startup, AReadOnlyDataFolderIsSaidInOneSentence) {
  struct statfs fs_info {};
  // The magic number tells a real sysfs from an ordinary folder at /sys, as a container may have,
  // where the expected sentence would not be certain.
  if (::statfs("/sys", &fs_info) != 0 || fs_info.f_type != SYSFS_MAGIC)
    GTEST_SKIP() << "no sysfs at /sys";
  auto state = setup_app({"/sys", std::nullopt, "/nowhere"});
  // A read-only folder doesn't stop start-up: the state is there, carrying the sentence in place
  // of a database.
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ((*state)->startup_error(),
            "Your data folder /sys is read-only, so Quillbee can’t save anything there.");
  EXPECT_FALSE((*state)->current_database().ok());

  TempDir tmp;
  // The counterpart: an ordinary folder must not be taken for a read-only one.
  EXPECT_FALSE(folder_refuses_writes(tmp.path()));
  EXPECT_TRUE(names_in(tmp.path()).empty());  // the probe leaves nothing
}

// The case met in use: a data folder with its database and backups, mounted
// read-only. Needs a mount namespace of its own (skipped where there is none).
TEST(Startup, AReadOnlyMountOfAFullDataFolderOpensNothing) {
  TempDir tmp;
  {
    auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
    ASSERT_TRUE(state.ok()) << state.error();
    // Runs the exit hook before the state ends, so the folder is left as after a normal run and
    // the listing below starts from settled files.
    on_exit(**state);
  }
  const std::vector<std::string> before = names_in(tmp.path());
  const std::string expected = read_only_data_folder_text(tmp.path());
  // The mounts are made in the child, whose namespace ends with it. The parent still sees the
  // folder as writable and can list and remove it afterwards.
  const int status = start_up_in_child(tmp.path(), expected, [&] {
    const char* dir = tmp.path().c_str();
    // The order matters. The new namespace comes first, then its mounts are made private so that
    // later ones don't spread back to the parent's. The folder is then bound onto itself, because
    // only a mount point can be remounted, and finally that mount alone is turned read-only. If a
    // step fails, the rest are skipped and the child reports 77.
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir, dir, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  });
  if (status == 77) GTEST_SKIP() << "no read-only bind mount here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(names_in(tmp.path()), before);
}

TEST(Startup, UnreadableDatabaseStillStartsWithTheError) {
  TempDir tmp;
  // SQLite takes an empty file for a new database, so the file needs content: 8192 bytes are more
  // than its 100-byte header, and these don't begin as a database does.
  std::string junk(8192, 'x');
  testing::write_file(tmp / "quillbee.sqlite3", junk);
  auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
  ASSERT_TRUE(state.ok());
  auto err = (*state)->startup_error();
  ASSERT_TRUE(err.has_value());
  EXPECT_NE(err->find("file is not a database"), std::string::npos) << *err;
  // The detailed reason stays in startup_error; whoever asks for the database gets the general
  // sentence instead.
  auto db = (*state)->current_database();
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.error(), kDataNotAvailable);
}

// With a known owner the text names the account and leaves out the system's reason; without one it
// gives the reason in brackets. Two files take the plural, "files … belong", one takes the
// singular, and an empty list gives no text at all.
TEST(RefusedSideFilesText, SaysWhatIsWrongAndThatTheDataIsFine) {
  struct Case {
    std::vector<RefusedSideFile> refused;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{{"quillbee.sqlite3-wal", "root", "Permission denied"},
        {"quillbee.sqlite3-shm", "root", "Permission denied"}},
       "The files quillbee.sqlite3-wal and quillbee.sqlite3-shm beside your database belong to "
       "another account (root), so Quillbee can’t open the database from yours. Your data itself "
       "is fine: give them back to your account (for example with “sudo chown”) and open Quillbee "
       "again."},
      {{{"quillbee.sqlite3-shm", std::nullopt, "Is a directory"}},
       "The file quillbee.sqlite3-shm beside your database can’t be opened for writing (Is a "
       "directory), so Quillbee can’t open the database. Your data itself is fine: once it can be "
       "written again, open Quillbee again."},
  };
  for (const Case& c : cases) EXPECT_EQ(refused_side_files_text(c.refused), c.text);
}

// A database with the side files of a run that was not this program's.
fs::path database_with_side_files(const fs::path& dir) {
  {
    // State, database and lock end with the block, so the caller can then put side files of its
    // own beside the database.
    auto state = setup_app({dir.string(), std::nullopt, "/nowhere"});
    EXPECT_TRUE(state.ok() && (*state)->current_database().ok());
    // The ASSERT macros return without a value, which a function that returns a path can't do.
    // EXPECT lets the run go on, so success is tested again before the state is used.
    if (state.ok()) {
      auto db = (*state)->current_database();
      auto conn = (*db)->lock();
      EXPECT_TRUE(sql::exec(conn, "INSERT INTO courses (name) VALUES ('Bio')").ok());
    }
  }
  return dir / "quillbee.sqlite3";
}

// A folder where the log file goes stands for a file this account may not write.
TEST(Startup, SideFilesThatRefuseThisAccountAreNamedAndTheDataLeftAlone) {
  TempDir tmp;
  const fs::path db = database_with_side_files(tmp.path());
  // The inner "x" keeps the folder from being empty, so a plain remove of the log's name can't
  // clear it away.
  fs::create_directories(tmp / "quillbee.sqlite3-wal" / "x");
  const std::string before = testing::read_file(db);
  auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ((*state)->startup_error(),
            "The file quillbee.sqlite3-wal beside your database can’t be opened for writing (Is a "
            "directory), so Quillbee can’t open the database. Your data itself is fine: once it can "
            "be written again, open Quillbee again.");
  EXPECT_FALSE((*state)->current_database().ok());
  // Byte for byte the same, as the message promises that the data is fine.
  EXPECT_EQ(testing::read_file(db), before);
}

// The real case: a tool run as root left its side files beside the student's
// database. The program runs as another account, as the student does.
TEST(Startup, SideFilesOfAnotherAccountAreNamedWithTheirOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "making files of another account needs root";
  // A bare number is enough for chown and setuid; neither looks the account up.
  constexpr uid_t kStudent = 61234;  // no account needs to exist for the uid
  TempDir tmp;
  database_with_side_files(tmp.path());
  // lchown changes a link itself and not what it points to. The iterator doesn't visit the folder
  // it starts from, which is why that gets a chown of its own below.
  for (const auto& entry : fs::recursive_directory_iterator(tmp.path()))
    ASSERT_EQ(::lchown(entry.path().c_str(), kStudent, kStudent), 0);
  ASSERT_EQ(::chown(tmp.path().c_str(), kStudent, kStudent), 0);
  for (const char* side : {"quillbee.sqlite3-wal", "quillbee.sqlite3-shm"}) {
    // Written after the change of owner, so these two stay root's. With 0644 the student's account
    // can read them but not write them, which is the refusal under test.
    testing::write_file(tmp / side, "");
    fs::permissions(tmp / side, fs::perms(0644));
  }
  const std::string expected =
      "The files quillbee.sqlite3-wal and quillbee.sqlite3-shm beside your database belong to "
      "another account (root), so Quillbee can’t open the database from yours. Your data itself "
      "is fine: give them back to your account (for example with “sudo chown”) and open Quillbee "
      "again.";
  const int status = start_up_in_child(tmp.path(), expected, [] {
    // Groups go first and the uid last: once setuid has given up root, the process may no longer
    // change its groups. It can't become root again either, hence the child.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kStudent) == 0 && ::setuid(kStudent) == 0;
  });
  if (status == 77) GTEST_SKIP() << "could not become another account here";
  EXPECT_EQ(status, 0);
}

TEST(OpenDatabase, RefusesNewerSchemaAndChangesNothing) {
  TempDir tmp;
  auto paths = DataPaths::from_data_dir(tmp.path());
  {
    auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Version 7 is one above the newest that this program knows, and the single table serves as a
    // mark for the check at the end.
    ASSERT_TRUE(sql::exec(conn->get(), "CREATE TABLE keepme(x); PRAGMA user_version = 7").ok());
  }
  auto db = open_database(paths, backup::pre_migration_backup(paths));
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.error(),
            "This data was saved by a newer version of Quillbee (schema 7; this version "
            "understands up to 6). Please install the latest Quillbee. Nothing has been changed.");
  auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(*schema_version(conn->get()), 7);
  // Still one object, "keepme": no table of a migration was added before the refusal.
  EXPECT_EQ(*sql::query_int(conn->get(), "SELECT COUNT(*) FROM sqlite_master"), 1);
}

TEST(OpenDatabase, FailingMigrationKeepsLastCommittedVersion) {
  TempDir tmp;
  auto paths = DataPaths::from_data_dir(tmp.path());
  {
    auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Script 4 creates this table; having it already makes step 4 fail.
    for (const auto& m : migrations()) {
      // The scripts come in rising order, so stopping at the first one above 3 leaves exactly
      // steps 1 to 3 applied.
      if (m.version > 3) break;
      ASSERT_TRUE(sql::exec(conn->get(), std::string(m.sql)).ok());
    }
    ASSERT_TRUE(sql::exec(conn->get(), "CREATE TABLE flashcard_reviews(x)").ok());
    ASSERT_TRUE(set_schema_version(conn->get(), 3).ok());
  }
  std::filesystem::create_directories(paths.backups_dir);
  // Calls apply_migrations directly, so that neither the checks nor the backup of open_database
  // come into play. The lambda gives the connection a scope of its own, which ends before the file
  // is opened again for a look.
  Status migrated = [&]() -> Status {
    auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE);
    return apply_migrations(conn->get(), 3);
  }();
  ASSERT_FALSE(migrated.ok());
  // Only the start is compared, that is the step's number and name; the database's own reason
  // follows it.
  EXPECT_EQ(migrated.error().rfind("Migration 4 (fsrs) failed: ", 0), 0u) << migrated.error();
  auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(*schema_version(conn->get()), 3);
  // The columns script 4 adds before its failing statement were rolled back.
  EXPECT_FALSE(sql::query_int(conn->get(), "SELECT COUNT(phase) FROM flashcards").ok());
}

TEST(OpenDatabase, VersionZeroWithClashingTableFailsWithoutBackup) {
  TempDir tmp;
  auto paths = DataPaths::from_data_dir(tmp.path());
  // Made beforehand because is_empty throws for a folder that doesn't exist, and open_database
  // alone is called here, not setup_app.
  std::filesystem::create_directories(paths.backups_dir);
  {
    auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(sql::exec(conn->get(), "CREATE TABLE courses(x)").ok());
  }
  auto db = open_database(paths, backup::pre_migration_backup(paths));
  ASSERT_FALSE(db.ok());
  // A version-0 file is a new, empty one; one that holds a table is no
  // database of this program, and no migration runs on it.
  EXPECT_EQ(db.error(), kNotOurLayout);
  EXPECT_TRUE(std::filesystem::is_empty(paths.backups_dir));
  auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READONLY);
  // Still 0, so the refusal came without marking the file.
  EXPECT_EQ(*schema_version(conn->get()), 0);
}

TEST(OpenDatabase, NegativeVersionRunsEveryMigrationWithoutBackup) {
  TempDir tmp;
  auto paths = DataPaths::from_data_dir(tmp.path());
  std::filesystem::create_directories(paths.backups_dir);
  {
    auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // user_version is a signed number, so -3 can be stored. The file holds no tables, and it is
    // treated like a new one: it goes all the way to 6 and the backups folder stays empty.
    ASSERT_TRUE(sql::exec(conn->get(), "PRAGMA user_version = -3").ok());
  }
  auto db = open_database(paths, backup::pre_migration_backup(paths));
  ASSERT_TRUE(db.ok()) << db.error();
  EXPECT_EQ(*schema_version((*db)->lock()), 6);
  EXPECT_TRUE(std::filesystem::is_empty(paths.backups_dir));
}

TEST(OpenDatabase, VersionThreeGetsOnePreMigrationBackupThenReachesTheNewest) {
  TempDir tmp;
  auto paths = DataPaths::from_data_dir(tmp.path());
  std::filesystem::create_directories(paths.backups_dir);
  {
    auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const auto& m : migrations()) {
      if (m.version > 3) break;
      ASSERT_TRUE(sql::exec(conn->get(), std::string(m.sql)).ok());
    }
    // The version is set apart from the scripts. Left at 0, the file would be refused, since a
    // version-0 file that already holds tables doesn't count as this program's.
    ASSERT_TRUE(set_schema_version(conn->get(), 3).ok());
  }
  auto db = open_database(paths, backup::pre_migration_backup(paths));
  ASSERT_TRUE(db.ok()) << db.error();
  EXPECT_EQ(*schema_version((*db)->lock()), 6);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(paths.backups_dir))
    names.push_back(e.path().filename().string());
  // One copy although steps 4, 5 and 6 all run: the backup is taken once before the first of them,
  // not once per step.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(names[0].find("-pre-migration.sqlite3"), std::string::npos) << names[0];
  // The backup holds the data as it was: version 3.
  auto copy = sql::open((paths.backups_dir / names[0]).string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(*schema_version(copy->get()), 3);
}

// A live file that is not what this program makes is never opened, migrated
// or backed up: the start-up error says so and the file stays as it was.
TEST(Startup, LiveFileWithoutThisProgramsLayoutIsReportedAndLeftAsItIs) {
  for (const auto& crafted : testing::crafted_databases()) {
    SCOPED_TRACE(crafted.label);
    TempDir tmp;
    testing::write_crafted_database(tmp / "quillbee.sqlite3", crafted);
    // Compares the schema text and the version, not the bytes of the file.
    const std::string before = schema_of(tmp / "quillbee.sqlite3");
    auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ((*state)->startup_error(), kNotOurLayout);
    EXPECT_FALSE((*state)->current_database().ok());
    // is_empty throws for a missing folder, so this also shows that start-up makes Backups even
    // when it then refuses the database.
    EXPECT_TRUE(fs::is_empty(tmp / "Backups"));
    EXPECT_EQ(schema_of(tmp / "quillbee.sqlite3"), before);
  }
}

TEST(OpenDatabase, EveryEarlierVersionOpensAndMigrates) {
  // Starts at 1, the first version with tables, and stops at 5, the last one that still has a step
  // to run.
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(version);
    TempDir tmp;
    auto paths = DataPaths::from_data_dir(tmp.path());
    fs::create_directories(paths.backups_dir);
    {
      auto conn = sql::open(paths.db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
      for (const auto& m : migrations()) {
        if (m.version > version) break;
        ASSERT_TRUE(sql::exec(conn->get(), std::string(m.sql)).ok());
      }
      ASSERT_TRUE(set_schema_version(conn->get(), version).ok());
      // The courses table exists from version 1 on, so the same row can be put into each starting
      // version and looked for after the migration.
      ASSERT_TRUE(sql::exec(conn->get(), "INSERT INTO courses (name) VALUES ('Kept')").ok());
    }
    auto db = open_database(paths, backup::pre_migration_backup(paths));
    ASSERT_TRUE(db.ok()) << db.error();
    auto conn = (*db)->lock();
    EXPECT_EQ(*schema_version(conn), 6);
    EXPECT_EQ(**sql::query_text(conn, "SELECT name FROM courses"), "Kept");
    // One backup whatever the distance: version 1 has five steps to go and version 5 a single one.
    EXPECT_EQ(names_in(paths.backups_dir).size(), 1u);
  }
}

// A process id that belonged to a process which has ended.
pid_t finished_process() {
  pid_t pid = ::fork();
  // The child ends at once. The wait that follows reaps it; without that it would stay a zombie
  // and its id would still be in use.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Another program that runs until it is stopped, once it runs that program
// (until its exec the child still runs this one).
pid_t other_program() {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The exe link under /proc names the program a process is running. After the fork both links
  // agree, and the child's changes once its exec has gone through, so a difference is the sign to
  // go on.
  const fs::path ours = fs::read_symlink("/proc/self/exe");
  const fs::path theirs = "/proc/" + std::to_string(pid) + "/exe";
  // Tries about once a millisecond, so the wait is bounded at roughly a minute instead of hanging
  // the test.
  for (int tries = 0; tries < 60000; ++tries) {
    // The error_code form keeps a link that can't be read from throwing; such a try just counts as
    // not ready yet.
    std::error_code ec;
    fs::path running = fs::read_symlink(theirs, ec);
    if (!ec && running != ours) break;
    ::usleep(1000);
  }
  return pid;
}

// sync_copy("in", 42, "-journal") gives ".sync-in-42.sqlite3-journal".
std::string sync_copy(const char* direction, pid_t pid, const char* suffix = "") {
  return ".sync-" + std::string(direction) + "-" + std::to_string(pid) + ".sqlite3" + suffix;
}

TEST(Startup, RemovesTemporaryCopiesThatNoRunningProcessHolds) {
  TempDir tmp;
  fs::create_directories(tmp / "Backups");
  const pid_t gone = finished_process();
  // A running process whose id appears in a copy's name but which runs another program. Its id has
  // been reused as far as the copy is concerned, so being alive must not protect the file.
  const pid_t other = other_program();
  const std::string partial = ".quillbee-20260314-091502-026-manual.sqlite3.partial";
  // A copy carrying this very process's id is an earlier process's whose id
  // came round again: nothing of this process has run a sync yet.
  const std::vector<std::string> leftovers = {
      "quillbee.restoring", "quillbee.restoring-journal", sync_copy("in", gone),
      sync_copy("out", gone, "-journal"), sync_copy("out", other),
      sync_copy("in", ::getpid()), sync_copy("in", ::getpid(), "-journal"),
      sync_copy("out", ::getpid(), "-wal"), "backup-state.tmp-write"};
  // Near misses that must stay: a sync name with "x" where the process id belongs, and a database
  // that was set aside as unreadable.
  const std::vector<std::string> kept = {
      "notes.txt", ".sync-in-x.sqlite3", "quillbee-unreadable-20260314-091502.sqlite3"};
  for (const auto& name : leftovers) testing::write_file(tmp / name, "leftover");
  for (const auto& name : kept) testing::write_file(tmp / name, "keep");
  for (const std::string& name : {partial, partial + "-journal"})
    testing::write_file(tmp.path() / "Backups" / name, "leftover");
  testing::write_file(tmp.path() / "Backups" / "quillbee-20260314-091502-026-manual.sqlite3", "keep");
  fs::create_directories(tmp / "Materials");
  testing::write_file(tmp.path() / "Materials" / "20260314-091502-026-Week 1.importing", "leftover");
  // The second name ends in "_importing" and not ".importing", so it is a stored file and no
  // leftover. The list is already in sorted order, as the comparison with names_in needs.
  const std::vector<std::string> materials = {"20260314-091502-026-Week 1.pdf",
                                              "20260314-091502-026-notes_importing"};
  for (const auto& name : materials) testing::write_file(tmp.path() / "Materials" / name, "keep");

  // Start-up has to run while the other program is alive. That program is stopped straight
  // afterwards, before an ASSERT could leave the test early and let it run on.
  auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ASSERT_TRUE(state.ok()) << state.error();

  std::vector<std::string> expected = kept;
  // What start-up itself adds or keeps in the folder. The -shm and -wal files are there because
  // the state still holds the database open.
  expected.insert(expected.end(), {"Backups", "Materials", "quillbee.sqlite3",
                                   "quillbee.sqlite3-shm", "quillbee.sqlite3-wal"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(tmp.path()), expected);
  EXPECT_EQ(names_in(tmp / "Backups"),
            std::vector<std::string>{"quillbee-20260314-091502-026-manual.sqlite3"});
  EXPECT_EQ(names_in(tmp / "Materials"), materials);
}

// An operation that is writing a temporary copy holds a shared lock on the
// folder of that copy; a start-up meanwhile leaves the copy alone.
TEST(Startup, LeavesTheTemporaryCopiesOfARunningOperation) {
  TempDir tmp;
  fs::create_directories(tmp / "Backups");
  const std::string partial = ".quillbee-20260314-091502-026-manual.sqlite3.partial";
  testing::write_file(tmp / "quillbee.restoring", "in use");
  testing::write_file(tmp.path() / "Backups" / partial, "in use");
  fs::create_directories(tmp / "Materials");
  const fs::path importing = tmp.path() / "Materials" / "20260314-091502-026-Week 1.importing";
  testing::write_file(importing, "in use");
  // flock belongs to the open file description, not to the process. Locks taken through these
  // descriptors therefore stand against start-up's own, though both run in this one process.
  int data_dir = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int backups_dir = ::open((tmp / "Backups").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int materials_dir = ::open((tmp / "Materials").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A shared lock admits other shared ones but no exclusive one, so several operations can hold
  // the folder at the same time.
  ASSERT_EQ(::flock(data_dir, LOCK_SH), 0);
  ASSERT_EQ(::flock(backups_dir, LOCK_SH), 0);
  ASSERT_EQ(::flock(materials_dir, LOCK_SH), 0);
  // The locks are given back only after this returns, so start-up must not wait for them; a
  // blocking wait would hang here.
  auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
  ::close(data_dir);
  ::close(backups_dir);
  ::close(materials_dir);
  ASSERT_TRUE(state.ok()) << state.error();
  // The previous test has files of the same names removed, so the locks alone make the difference.
  EXPECT_TRUE(fs::exists(tmp / "quillbee.restoring"));
  EXPECT_TRUE(fs::exists(tmp.path() / "Backups" / partial));
  EXPECT_TRUE(fs::exists(importing));
}

TEST(ExitHook, TruncatesTheWriteAheadLog) {
  TempDir tmp;
  auto state = setup_app({tmp.path().string(), std::nullopt, "/nowhere"});
  ASSERT_TRUE(state.ok());
  {
    // The block gives the lock back before on_exit works on the same database.
    auto conn = (*(*state)->current_database())->lock();
    ASSERT_TRUE(sql::exec(conn, "INSERT INTO courses(name) VALUES ('Bio')").ok());
  }
  // Shows that the insert really sits in the log; if it were empty already, the check after
  // on_exit would prove nothing.
  EXPECT_GT(std::filesystem::file_size(tmp / "quillbee.sqlite3-wal"), 0u);
  on_exit(**state);
  // The log is cut to nothing but still exists: file_size would throw for a missing file.
  EXPECT_EQ(std::filesystem::file_size(tmp / "quillbee.sqlite3-wal"), 0u);
}

TEST(ExitHook, DoesNothingWithoutADatabase) {
  TempDir tmp;
  // Built by hand with a null database and an error text, the shape of a state whose database
  // could not be opened.
  AppState state(DataPaths::from_data_dir(tmp.path()), nullptr, std::string("broken"));
  on_exit(state);
  // The hook must cope with the null database and must not create a file by opening one.
  EXPECT_FALSE(std::filesystem::exists(tmp / "quillbee.sqlite3"));
}

}  // namespace
}  // namespace quillbee
