// Whole-database copies in and out. The replacement tests need the backup
// engine (inspection, safety backup, restore).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

#include "app_data_support.h"
#include "backup/backup_names.h"
#include "commands/handlers.h"
#include "lib/gzip.h"
#include "support/crafted_databases.h"
#include "support/database_reader.h"
#include "support/gunzip.h"

namespace quillbee::commands {
namespace {

using testing_support::DataFolder;
using testing_support::folder_names;
using testing_support::gunzip;
using testing_support::make_database_file;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

// Lists working files the sync commands left in the data folder. Those names start with ".sync-",
// and a test expects an empty list after success and failure alike.
std::vector<std::string> sync_leftovers(const DataFolder& data) {
  std::vector<std::string> out;
  for (const auto& name : folder_names(data.paths().data_dir))
    if (name.rfind(".sync-", 0) == 0) out.push_back(name);
  return out;
}

// Counts the backups made for one reason, such as "pre-sync", by adding each comparison as 0 or 1.
size_t count_reason(const DataFolder& data, const std::string& reason) {
  size_t n = 0;
  for (const auto& e : backup::list_backups(data.paths().backups_dir)) n += e.reason == reason;
  return n;
}

TEST(SyncSnapshot, CopiesTheLiveDataIncludingTheWriteAheadLog) {
  DataFolder data;
  // This row may still be in the write-ahead log and not in the main file, so a plain copy of that
  // file could miss it.
  data.sql("INSERT INTO courses (name) VALUES ('Not yet checkpointed')");
  auto r = data.call(sync_snapshot, "sync_snapshot");
  ASSERT_TRUE(r.ok()) << r.error();
  // The reply must be marked as raw bytes, since a database file is not JSON.
  ASSERT_TRUE(r.value().raw);
  const std::string& bytes = r.value().body;
  ASSERT_GT(bytes.size(), 16u);
  // The header of an SQLite file is 15 characters and a NUL. The length 16 keeps that NUL in the
  // expected string.
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_TRUE(sync_leftovers(data).empty());

  fs::path copy = data.root() / "snapshot.sqlite3";
  write_file(copy, bytes);
  // The snapshot is opened from a file of its own, which shows that it is complete without the
  // live database or its log.
  auto conn = sql::open(copy.native(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(conn.ok());
  EXPECT_EQ(*sql::query_int(conn->get(), "SELECT COUNT(*) FROM courses"), 1);
}

TEST(SyncSnapshot, GivesTheSameCopyAsOneGzipStreamWhenAsked) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Compressed')");
  auto plain = data.call(sync_snapshot, "sync_snapshot");
  // The argument is a JSON boolean; the compressed reply must be the same database, only packed.
  auto packed = data.call(sync_snapshot, "sync_snapshot", R"({"gzip": true})");
  ASSERT_TRUE(plain.ok()) << plain.error();
  ASSERT_TRUE(packed.ok()) << packed.error();
  ASSERT_TRUE(packed.value().raw);
  EXPECT_LT(packed.value().body.size(), plain.value().body.size());
  // the copy is made afresh each time, but nothing changed between the two
  EXPECT_EQ(gunzip(packed.value().body), plain.value().body);
  EXPECT_TRUE(sync_leftovers(data).empty());

  // An explicit false means the same as leaving the argument out.
  auto unpacked = data.call(sync_snapshot, "sync_snapshot", R"({"gzip": false})");
  ASSERT_TRUE(unpacked.ok());
  EXPECT_EQ(unpacked.value().body, plain.value().body);
  // A string is refused and not read as a yes. The check looks for part of the message because
  // more detail may follow it.
  auto wrong = data.call(sync_snapshot, "sync_snapshot", R"({"gzip": "yes"})");
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().find("invalid args `gzip` for command `sync_snapshot`"),
            std::string::npos)
      << wrong.error();
}

TEST(SyncSnapshot, LeavesTheLiveConnectionFlushingAsBefore) {
  DataFolder data;
  // The setting belongs to the connection, so a snapshot that changed it and did not put it back
  // would alter how every later write is flushed.
  ASSERT_EQ(data.count("PRAGMA synchronous"), 2);  // FULL
  ASSERT_TRUE(data.call(sync_snapshot, "sync_snapshot").ok());
  EXPECT_EQ(data.count("PRAGMA synchronous"), 2);
}

TEST(SyncReplace, CurrentFileIsCopiedInWholeAndTheLiveFileStaysInWal) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  // The file to be received is built outside the live database, so its rows can reach the live
  // data only through the replacement.
  fs::path current = data.root() / "current.sqlite3";
  std::string rows;
  for (int i = 0; i < 300; ++i)
    rows += "INSERT INTO notes (title, body) VALUES ('n" + std::to_string(i) + "', hex(randomblob(3000)));";
  // Each body is 3000 random bytes as 6000 hex characters, so 300 notes come to about 1.8 MB and
  // the copy has to span many pages.
  make_database_file(current, kSchemaVersion, true, rows);
  auto r = data.call_bytes(sync_replace, "sync_replace", read_file(current));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 300);
  // The received file takes the place of the live data and is not merged with it.
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 0);
  // A second connection reads the file from disk, so the checks do not depend on what the
  // program's own connection has in memory.
  auto conn = sql::open(data.paths().db_path.native(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(conn.ok());
  // A failed query turns into an empty text, which differs from "ok" and so fails the test without
  // reading a missing value.
  EXPECT_EQ(sql::query_text(conn->get(), "PRAGMA integrity_check")->value_or(""), "ok");
  EXPECT_EQ(sql::query_text(conn->get(), "PRAGMA journal_mode")->value_or(""), "wal");
  EXPECT_EQ(count_reason(data, "pre-sync"), 1u);
  EXPECT_TRUE(sync_leftovers(data).empty());
}

TEST(SyncCommands, NeedTheDatabase) {
  // Started without a database, so both commands must answer this state by themselves.
  DataFolder data(false);
  data.start_without_database("broken");
  auto snap = data.call(sync_snapshot, "sync_snapshot");
  ASSERT_FALSE(snap.ok());
  EXPECT_EQ(snap.error(), kDataNotAvailable);
  // The body is no database either, but the missing live database is reported and not the bad
  // content.
  auto rep = data.call_bytes(sync_replace, "sync_replace", "bytes");
  ASSERT_FALSE(rep.ok());
  EXPECT_EQ(rep.error(), kDataNotAvailable);
}

TEST(SyncReplace, RefusesAJsonBody) {
  DataFolder data;
  // Sent as JSON, unlike the other replacements, which pass raw bytes.
  auto r = data.call(sync_replace, "sync_replace", "{}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Expected the database file as raw bytes");
}

TEST(SyncReplace, RejectsWhatIsNoBackupAndChangesNothing) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path no_app_id = data.root() / "no-app-id.sqlite3";
  // The false leaves out the mark by which the program knows its own files; the schema version is
  // right, so the missing mark alone causes the refusal.
  make_database_file(no_app_id, kSchemaVersion, false);
  fs::path newer = data.root() / "newer.sqlite3";
  // One above the current version: the migration test below ends at 6.
  make_database_file(newer, 7);
  // An empty body and 600 bytes of text are both no database, but they get different messages.
  struct Case {
    std::string body, error;
  } cases[] = {
      {"", "The synced copy was rejected: This file is not a Quillbee backup."},
      {std::string(600, 'x'),
       "The synced copy was rejected: This file is not a Quillbee backup (not a SQLite database)."},
      {read_file(no_app_id), "The synced copy was rejected: This database was not created by Quillbee."},
      {read_file(newer),
       "The synced copy was rejected: This backup was made by a newer version of Quillbee. Update "
       "the app to restore it."},
  };
  for (const auto& c : cases) {
    auto r = data.call_bytes(sync_replace, "sync_replace", c.body);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
  // Rejection comes before the safety backup is kept, so a stream of bad files does not fill the
  // backups folder.
  EXPECT_TRUE(folder_names(data.paths().backups_dir).empty());
  EXPECT_TRUE(sync_leftovers(data).empty());
  EXPECT_EQ(data.events().count(), 0u);
}

// The account stores each version as one gzip stream: handed over as it is,
// it is unpacked on its way into the received file and then treated exactly
// as the plain file would be.
TEST(SyncReplace, TakesTheAccountsGzipStreamAndUnpacksItOnTheWay) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path good = data.root() / "good.sqlite3";
  make_database_file(good, kSchemaVersion, true,
                     "INSERT INTO courses (name) VALUES ('From the cloud');");
  // Nothing tells the command that the body is compressed; the call is the same as for a plain
  // file, so the content itself has to show it.
  auto r = data.call_bytes(sync_replace, "sync_replace", gzip_bytes(read_file(good)));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().body, "null");
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'From the cloud'"), 1);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 0);
  EXPECT_EQ(count_reason(data, "pre-sync"), 1u);
  // One replacement sends one event, although it both makes a backup and swaps the data.
  ASSERT_EQ(data.events().count(), 1u);
  EXPECT_TRUE(sync_leftovers(data).empty());
}

TEST(SyncReplace, RefusesAGzipStreamThatIsDamagedOrHoldsNoQuillbeeFile) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path good = data.root() / "good.sqlite3";
  make_database_file(good);
  fs::path no_app_id = data.root() / "no-app-id.sqlite3";
  make_database_file(no_app_id, kSchemaVersion, false);
  // The damaged cases below are cut from this valid stream, so each differs from an acceptable
  // body in one respect.
  const std::string packed = gzip_bytes(read_file(good));
  // The safety backup is written while the received file is checked: a file
  // that fails leaves no record of it either.
  ASSERT_TRUE(data.call(backup_create, "backup_create").ok());
  // Read after the manual backup, so that there is a recorded state which a failed sync could
  // wrongly change.
  const std::string state_before = read_file(data.paths().backup_state_file);
  const auto backups_before = folder_names(data.paths().backups_dir);
  // A gzip stream begins with a 10-byte header and ends with 8 bytes of checksum and length.
  // Cutting 9 bytes removes those 8 and one byte of data, and replacing the last 8 leaves the data
  // whole with a wrong check. The final case unpacks well and is refused for what it holds.
  struct Case {
    const char* name;
    std::string body, error;
  } cases[] = {
      {"cut short", packed.substr(0, packed.size() - 9),
       "The synced copy was rejected: The file is damaged."},
      {"only its header", packed.substr(0, 10), "The synced copy was rejected: The file is damaged."},
      {"a bad check value", packed.substr(0, packed.size() - 8) + std::string(8, '\x5a'),
       "The synced copy was rejected: The file is damaged."},
      {"bytes after the member", packed + "more", "The synced copy was rejected: The file is damaged."},
      {"a file of another program", gzip_bytes(read_file(no_app_id)),
       "The synced copy was rejected: This database was not created by Quillbee."},
  };
  for (const auto& c : cases) {
    auto r = data.call_bytes(sync_replace, "sync_replace", c.body);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
    // Checked for each case, because a stream that fails half way has already written part of the
    // received file.
    EXPECT_TRUE(sync_leftovers(data).empty()) << c.name;
  }
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
  EXPECT_EQ(folder_names(data.paths().backups_dir), backups_before);
  // Compared byte for byte: not even a time of a last attempt may be recorded.
  EXPECT_EQ(read_file(data.paths().backup_state_file), state_before);
  EXPECT_EQ(data.events().count(), 1u);  // the manual backup's
}

// Files that pass the inspection alone but could carry code (a trigger, a
// full-text table) or leave the program without its tables.
TEST(SyncReplace, RefusesEveryFileWithoutThisProgramsLayout) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live'); INSERT INTO notes (title) VALUES ('Kept')");
  fs::path file = data.root() / "crafted.sqlite3";
  for (const auto& crafted : testing::crafted_databases()) {
    SCOPED_TRACE(crafted.label);
    // The same path is used for each crafted file, so the previous one has to go before the next
    // is written.
    fs::remove(file);
    testing::write_crafted_database(file, crafted);
    auto r = data.call_bytes(sync_replace, "sync_replace", read_file(file));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "The synced copy was rejected: This file doesn’t have the layout of a "
                         "Quillbee database.");
    // A write after each refusal shows that the live connection is still usable and not only
    // readable. The added rows pile up from case to case and are not counted.
    data.sql("INSERT INTO courses (name) VALUES ('Added')");
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 1);
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
  }
  EXPECT_TRUE(folder_names(data.paths().backups_dir).empty());
  EXPECT_TRUE(sync_leftovers(data).empty());
  EXPECT_EQ(data.events().count(), 0u);
}

TEST(SyncReplace, OlderFileIsBackedUpCopiedInAndMigrated) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path older = data.root() / "older.sqlite3";
  // Built at schema version 4, so the copied data has to be migrated before the program can use
  // it.
  make_database_file(older, 4, true, "INSERT INTO courses (name) VALUES ('From the cloud');");
  auto r = data.call_bytes(sync_replace, "sync_replace", read_file(older));
  ASSERT_TRUE(r.ok()) << r.error();
  // Success has nothing to report, so the body is the JSON null.
  EXPECT_EQ(r.value().body, "null");
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'From the cloud'"), 1);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 0);
  // The version has moved from 4 to 6, which shows that the migration ran on the received data and
  // not only on the old live file.
  EXPECT_EQ(data.count("PRAGMA user_version"), 6);
  EXPECT_EQ(count_reason(data, "pre-sync"), 1u);
  ASSERT_EQ(data.events().count(), 1u);
  EXPECT_EQ(data.events().events()[0].name, "backup-status");
  EXPECT_TRUE(sync_leftovers(data).empty());
}

TEST(SyncReplace, PausedWhenTheSafetyBackupFails) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  // From here on no safety backup can be written. Without a way back the replacement must not
  // start, even though the received file itself is good.
  break_backups_folder(data);
  fs::path good = data.root() / "good.sqlite3";
  make_database_file(good);
  auto r = data.call_bytes(sync_replace, "sync_replace", read_file(good));
  ASSERT_FALSE(r.ok());
  // Only the beginning and the end of the message are compared, because the reason between them
  // comes from the system.
  EXPECT_EQ(r.error().rfind("Sync paused: could not back up this computer’s data first (Backup "
                            "folder unavailable: ",
                            0),
            0u)
      << r.error();
  EXPECT_NE(r.error().find("). Nothing has been changed."), std::string::npos);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
  EXPECT_EQ(data.events().count(), 0u);
  EXPECT_TRUE(sync_leftovers(data).empty());
}

// A sync download's safety copy is the way back from a bad download, which
// may be noticed only days and many downloads later: of these copies the
// newest 20 and every one younger than 30 days stay; nothing else is touched.
TEST(SyncReplace, KeepsTheLatestTwentySyncCopiesAndEveryOneOfTheLastThirtyDays) {
  DataFolder data;
  // The clock is fixed so that the 30-day limit falls at the beginning of March: copies of 20
  // March lie inside it, those of 1 January outside.
  testing_support::ScopedPlatformClock clock(*parse_utc_string("2026-03-31T12:00:00Z"));
  // A general limit of 3 is set to show that sync copies are not cut down to it.
  data.sql("INSERT INTO settings (key, value) VALUES ('backup', '{\"keep\": 3}')");
  const fs::path& backups = data.paths().backups_dir;
  const fs::path sample = data.root() / "sample.sqlite3";
  make_database_file(sample);
  // The number n becomes the hour in the file name, so it must stay between 0 and 23, and a higher
  // n is a newer copy: day 20260101 with n = 5 gives
  // quillbee-20260101-050000-000-pre-sync.sqlite3.
  auto plant = [&](const std::string& day, int n, const char* reason) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s-%02d0000-000", day.c_str(), n);
    fs::copy_file(sample, backups / ("quillbee-" + std::string(stamp) + "-" + reason + ".sqlite3"));
  };
  for (int i = 0; i < 22; ++i) plant("20260101", i, "pre-sync");  // long ago
  for (int i = 0; i < 3; ++i) plant("20260320", i, "pre-sync");   // this month
  for (int i = 0; i < 2; ++i) plant("20250101", i, "pre-restore");
  fs::path good = data.root() / "good.sqlite3";
  // The received file carries the same setting, because the replacement also replaces the settings
  // table and the limit would otherwise be lost.
  make_database_file(good, kSchemaVersion, true,
                     "INSERT INTO settings (key, value) VALUES ('backup', '{\"keep\": 3}');");
  auto r = data.call_bytes(sync_replace, "sync_replace", read_file(good));
  ASSERT_TRUE(r.ok()) << r.error();
  // The new copy, the three of this month and the newest 16 of long ago make
  // 20; the other six of long ago go.
  EXPECT_EQ(count_reason(data, "pre-sync"), 20u);
  // The 22 old copies have the hours 00 to 21. Six go, so 05 is the newest one removed and 06 the
  // oldest one kept.
  EXPECT_FALSE(fs::exists(backups / "quillbee-20260101-050000-000-pre-sync.sqlite3"));
  EXPECT_TRUE(fs::exists(backups / "quillbee-20260101-060000-000-pre-sync.sqlite3"));
  // These are older than all the sync copies and still stay: the rule for sync copies does not
  // reach backups made for another reason.
  EXPECT_EQ(count_reason(data, "pre-restore"), 2u);

  // With more than 20 of this month, none of them goes.
  for (int i = 3; i < 23; ++i) plant("20260320", i, "pre-sync");
  // The month now has 23 planted copies, more than 20 by themselves, so the January copies left
  // from the first run fall outside both rules.
  r = data.call_bytes(sync_replace, "sync_replace", read_file(good));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(count_reason(data, "pre-sync"), 24u);
  EXPECT_EQ(count_reason(data, "pre-restore"), 2u);
}

// The page retries a failed download every 30 s: while another program holds
// the data, no try makes a safety backup, and the first try after it has let
// go goes through.
TEST(SyncReplace, AnotherProgramHoldingTheDataCostsNoSafetyBackupPerTry) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path good = data.root() / "good.sqlite3";
  make_database_file(good, kSchemaVersion, true, "INSERT INTO courses (name) VALUES ('Synced');");
  const std::string bytes = read_file(good);

  // Stands in for the other program by keeping the live database file open until let_go.
  quillbee::testing::OpenReader reader(data.paths().db_path);
  auto refused = data.call_bytes(sync_replace, "sync_replace", bytes);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "Another program is using Quillbee’s data right now, so nothing has been changed. "
            "Close it and try again.");
  // The refusal must come before the safety backup. With a try every 30 seconds, a copy for each
  // would be 120 an hour.
  EXPECT_EQ(count_reason(data, "pre-sync"), 0u);
  EXPECT_TRUE(sync_leftovers(data).empty());
  EXPECT_EQ(data.events().count(), 0u);
  reader.let_go();
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);

  auto r = data.call_bytes(sync_replace, "sync_replace", bytes);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Synced'"), 1);
  // Exactly one: the successful try made it, and the refused one added none.
  EXPECT_EQ(count_reason(data, "pre-sync"), 1u);
}

TEST(SyncReplace, WriteFailureLeavesTheLiveData) {
  DataFolder data;
  // The command names its received file after the process id, so the test can work out the path in
  // advance and block it.
  fs::path in = data.paths().data_dir / (".sync-in-" + std::to_string(::getpid()) + ".sqlite3");
  fs::create_directories(in);  // a folder where the received file should go
  auto r = data.call_bytes(sync_replace, "sync_replace", "anything");
  ASSERT_FALSE(r.ok());
  // The system's own reason follows this prefix, so only the beginning is compared. The leftovers
  // are not checked here, as the planted folder has such a name itself.
  EXPECT_EQ(r.error().rfind("Could not write synced data: ", 0), 0u) << r.error();
  EXPECT_EQ(data.events().count(), 0u);
}

}  // namespace
}  // namespace quillbee::commands

namespace quillbee::commands {
namespace {

TEST(SyncReplace, RefusesFilesThatCannotBeCopiedInOrAreUnsound) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live'); INSERT INTO notes (title) VALUES ('Kept')");
  fs::path file = data.root() / "received.sqlite3";
  // Pairs a label with a function that builds the file, so the one UTF-16 case and the list of
  // unsound files run through the same checks.
  std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> files = {
      {"UTF-16", testing::write_utf16_database}};
  for (const auto& unsound : testing::unsound_databases()) files.emplace_back(unsound.label, unsound.build);
  for (const auto& [label, build] : files) {
    SCOPED_TRACE(label);
    fs::remove(file);
    build(file);
    auto r = data.call_bytes(sync_replace, "sync_replace", read_file(file));
    ASSERT_FALSE(r.ok());
    // Either text is right: some files are refused when they are inspected, others only when the
    // copied data is checked for integrity.
    EXPECT_EQ(r.error().rfind("The synced copy was rejected: ", 0) == 0 ||
                  r.error().rfind("Restored data failed its integrity check (", 0) == 0,
              true)
        << r.error();
    // Checked inside the loop, so no refused file may leave a safety copy, whichever of the two
    // checks stopped it.
    EXPECT_EQ(count_reason(data, "pre-sync"), 0u);
    // The live data is as it was and takes writes.
    data.sql("INSERT INTO courses (name) VALUES ('Added')");
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 1);
  }
  // A manual backup still works after all the refusals, so none of them left the database or the
  // backup engine in a state that blocks later work.
  EXPECT_TRUE(data.call(backup_create, "backup_create").ok());
  EXPECT_TRUE(sync_leftovers(data).empty());
}

TEST(SyncReplace, ASecondReplacementWaitsForNoneAndIsRefused) {
  DataFolder data;
  fs::path good = data.root() / "good.sqlite3";
  make_database_file(good, kSchemaVersion, true, "INSERT INTO courses (name) VALUES ('First');");
  const std::string bytes = read_file(good);
  const fs::path in = data.paths().data_dir / (".sync-in-" + std::to_string(::getpid()) + ".sqlite3");
  // Starts as a failure, so the check at the end cannot pass unless the thread has stored a real
  // result.
  CommandResult first = fail("not run");
  {
    // The first replacement stops at the connection, which this test holds.
    auto db = data.state().current_database();
    ASSERT_TRUE(db.ok());
    // Held in an optional so that it can be released before the join. Joining while still holding
    // it would wait for ever, since the thread needs this lock to finish.
    std::optional<Database::Locked> conn((*db)->lock());
    // The received file appears once this call is under way. Waiting for it makes sure that the
    // second call meets a replacement in progress and does not become the first one itself.
    std::thread runner([&] { first = data.call_bytes(sync_replace, "sync_replace", bytes); });
    while (!fs::exists(in)) std::this_thread::yield();
    // Runs on the thread that holds the connection, so it has to be refused before it asks for the
    // connection; that it returns at all shows that it does not wait.
    auto second = data.call_bytes(sync_replace, "sync_replace", bytes);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), kSyncReplaceRunningText);
    conn.reset();  // let the first one go on
    // The result is written by the other thread and may be read only after the join.
    runner.join();
  }
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'First'"), 1);
  // A third call goes through, which shows that the mark of a running replacement is cleared when
  // the first one ends.
  auto third = data.call_bytes(sync_replace, "sync_replace", bytes);
  EXPECT_TRUE(third.ok()) << third.error();
}

TEST(SyncReplace, AWriteTheSystemRefusesRejectsTheFile) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path good = data.root() / "good.sqlite3";
  std::string rows;
  // 50 bodies of 6000 characters make about 300,000 bytes, well past the limit of 65,536 set
  // below. The file is built and read before that limit applies.
  for (int i = 0; i < 50; ++i) rows += "INSERT INTO notes (title, body) VALUES ('n', hex(randomblob(3000)));";
  make_database_file(good, kSchemaVersion, true, rows);
  const std::string bytes = read_file(good);
  // Carries the outcome out of the block, so that the assertions run after the limit has been
  // lifted; an assertion that left early would keep it for the rest of the process.
  Result<void> r;
  {
    // Files of this process may grow to 64 KiB only: the write past it fails.
    struct rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the command can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto result = data.call_bytes(sync_replace, "sync_replace", bytes);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    if (!result) r = result.failure();
  }
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Could not write synced data: File too large");
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
  // The failure comes while the received file is being written, before any safety backup is made.
  EXPECT_EQ(count_reason(data, "pre-sync"), 0u);
  // The part that was written goes too: on a full disk it would keep the disk full.
  EXPECT_TRUE(sync_leftovers(data).empty());
}

}  // namespace
}  // namespace quillbee::commands
