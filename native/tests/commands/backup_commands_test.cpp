// The backup commands against a real data folder. Most of these need the
// backup engine: they make, list, inspect and restore real backup files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_data_support.h"
#include "backup/backup_names.h"
#include "backup/pre_migration.h"
#include "backup/scheduler.h"
#include "commands/handlers.h"
#include "support/crafted_databases.h"
#include "support/database_reader.h"

namespace quillbee::commands {
namespace {

using testing_support::DataFolder;
using testing_support::folder_names;
using testing_support::make_database_file;
using testing_support::read_file;
using testing_support::ScopedPlatformClock;
using testing_support::write_file;
namespace fs = std::filesystem;

// Expected word for word, curly apostrophe included, by backup_verify and by backup_restore in
// both situations tested here: with a live database open and with a damaged one in its place.
constexpr const char* kNotOurLayout = "This file doesn’t have the layout of a Quillbee database.";
// Expected when the chosen path leads to the database's own file, whether directly, through a
// link, by way of "..", or as its write-ahead log. It holds even if that file is damaged and no
// database is open.
constexpr const char* kOverItself =
    "This backup is the live database itself and can’t be restored over itself.";

// Turns arguments into the JSON text that DataFolder::call hands to a command.
std::string body(const Json& j) { return j.dump(); }

// Calls value(), so the result must be a success; the tests assert r.ok() before they come here.
Json reply_json(const CommandResult& r) { return Json::parse(r.value().body); }

// Goes through list_backups, so only files the listing recognises are found, and the reason has to
// match exactly. Names come back in the listing's order.
std::vector<std::string> backups_with(const DataFolder& data, const std::string& reason) {
  std::vector<std::string> out;
  for (const auto& e : backup::list_backups(data.paths().backups_dir))
    if (e.reason == reason) out.push_back(e.file_name);
  return out;
}

// "Manual" shows that the match is case-sensitive, and "" that an empty reason is not taken for a
// missing one. The other four are reasons a caller may not ask for through this command.
TEST(BackupCreate, RefusesEveryReasonButManualAndPreDelete) {
  DataFolder data;
  for (const char* reason : {"Manual", "scheduled", "launch", "pre-restore", "pre-migration", ""}) {
    auto r = data.call(backup_create, "backup_create", body({{"reason", reason}}));
    ASSERT_FALSE(r.ok()) << reason;
    EXPECT_EQ(r.error(), "Unsupported backup type.");
  }
  // The reason is checked before anything is attempted, so no state is announced. A backup that
  // was tried and failed does send an event, as FailureStillSendsTheNewState shows.
  EXPECT_EQ(data.events().count(), 0u);
  EXPECT_TRUE(folder_names(data.paths().backups_dir).empty());
}

// A missing reason and a null one both mean a manual backup. Only the pre-delete backup is marked
// automatic.
TEST(BackupCreate, MakesManualWithoutOrWithNullReasonAndPreDelete) {
  DataFolder data;
  struct Case {
    std::string args, reason;
    bool automatic;
  } cases[] = {{"{}", "manual", false},
               {R"({"reason": null})", "manual", false},
               {R"({"reason": "pre-delete"})", "pre-delete", true}};
  // Running total of events across the cases, since they share one data folder. It is raised
  // inside the assertion before the comparison, so the three cases expect 1, 2 and 3: exactly one
  // event for each backup.
  size_t events = 0;
  for (const auto& c : cases) {
    auto r = data.call(backup_create, "backup_create", c.args);
    ASSERT_TRUE(r.ok()) << c.args << ": " << r.error();
    Json entry = reply_json(r);
    EXPECT_EQ(entry["reason"], c.reason);
    EXPECT_EQ(entry["automatic"], c.automatic);
    EXPECT_TRUE(fs::exists(entry["path"].get<std::string>()));
    ASSERT_EQ(data.events().count(), ++events);
    auto event = data.events().events().back();
    EXPECT_EQ(event.name, "backup-status");
    // The announced state has to name the file just made, not the one from the case before.
    EXPECT_EQ(Json::parse(event.payload)["lastSuccessFile"], entry["fileName"]);
  }
}

// A transaction that asks for the pre-delete backup first: the backup holds
// the rows as they were, and the statements commit only when it was made.
TEST(TransactionAfterBackup, CommitsOnlyOnceTheBackupIsMade) {
  // Each case runs in a fresh data folder. The reason goes in as "safetyBackup", and the last two
  // fields say how the reply fails and whether a pre-delete backup remains afterwards.
  struct Case {
    const char* name;
    const char* reason;
    const char* statement;
    bool backups_folder_is_a_file;
    const char* failure;  // the start of the reply's failure, or null
    bool backup_kept;
  } cases[] = {
      {"made", "pre-delete", "DELETE FROM notes", false, nullptr, true},
      {"backup failed", "pre-delete", "DELETE FROM notes", true, "Backup folder unavailable: ", false},
      {"statement failed", "pre-delete", "DELETE FROM no_such_table", false, "no such table", true},
      {"unsupported reason", "manual", "DELETE FROM notes", false, "Unsupported backup type.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder data;
    // Two rows, so the outcomes are easy to tell apart: the DELETE has no WHERE clause and leaves
    // 0 if it commits, while anything short of a commit leaves 2.
    data.sql("INSERT INTO notes (title, deleted_at) VALUES ('one', '2026-03-02T10:00:00Z'), ('two', NULL)");
    // A plain file where the folder belongs makes the backup fail while the database itself stays
    // usable. The folder has to go first, since a file can't be written over it.
    if (c.backups_folder_is_a_file) {
      fs::remove_all(data.paths().backups_dir);
      write_file(data.paths().backups_dir, "in the way");
    }
    Json args = {{"statements", Json::array({{{"sql", c.statement}}})}, {"safetyBackup", c.reason}};
    auto r = data.call(db_transaction, "db_transaction", body(args));
    // A null failure marks the case that must succeed. In the others both notes survive, even in
    // "statement failed", where the backup was already made when the statement broke.
    if (c.failure) {
      ASSERT_FALSE(r.ok());
      // rfind with position 0 can only match at the very start, so this is a "starts with" test.
      // The rest of the message may vary with the system.
      EXPECT_EQ(r.error().rfind(c.failure, 0), 0u) << r.error();
      EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 2);
    } else {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 0);
    }
    // With a plain file in the folder's place there is nothing to list, so the listing is skipped
    // and the count taken as 0.
    auto kept = c.backups_folder_is_a_file ? std::vector<std::string>{} : backups_with(data, "pre-delete");
    ASSERT_EQ(kept.size(), c.backup_kept ? 1u : 0u);
    if (c.backup_kept) {
      // Read-only, so that looking at the backup can't alter it. Two notes in it prove that it was
      // taken before the DELETE ran: in the "made" case the live table is already down to 0.
      auto backup = sql::open((data.paths().backups_dir / kept[0]).native(), SQLITE_OPEN_READONLY);
      ASSERT_TRUE(backup.ok()) << backup.error();
      EXPECT_EQ(*sql::query_int(backup->get(), "SELECT COUNT(*) FROM notes"), 2);
      // The snapshot and the copy being written leave nothing of themselves.
      for (const std::string& name : folder_names(data.paths().backups_dir))
        EXPECT_NE(name.front(), '.') << name;
    }
    // Every attempt at the backup is announced, as backup_create announces it.
    EXPECT_EQ(data.events().count(), std::string(c.reason) == "pre-delete" ? 1u : 0u);
  }
}

// The 600 bytes of 'x' are no SQLite database, and they are written before start() so that the
// opening meets them. Without a database the command stops before any attempt, hence no event.
TEST(BackupCreate, WithoutDatabaseSendsNothing) {
  DataFolder data(false);
  write_file(data.paths().db_path, std::string(600, 'x'));
  data.start();
  auto r = data.call(backup_create, "backup_create");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kDataNotAvailable);
  EXPECT_EQ(data.events().count(), 0u);
}

// Unlike a refused reason, an attempt that fails changes the backup state, and that new state is
// sent even though the command itself returns an error.
TEST(BackupCreate, FailureStillSendsTheNewState) {
  DataFolder data;
  break_backups_folder(data);
  auto r = data.call(backup_create, "backup_create");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("Backup folder unavailable: ", 0), 0u) << r.error();
  ASSERT_EQ(data.events().count(), 1u);
  Json state = Json::parse(data.events().events()[0].payload);
  // The announced error and the command's reply carry the same text. lastSuccessAt stays null
  // because no backup has been made in this folder yet.
  EXPECT_EQ(state["lastError"], r.error());
  EXPECT_TRUE(state["lastFailureAt"].is_string());
  EXPECT_TRUE(state["lastSuccessAt"].is_null());
}

// A full disk fails the backup and the state file's replacement alike; the
// failure must still reach the student and start the back-off. A folder
// where the state file's temporary copy goes stands for the full disk: the
// old file stays as it was.
TEST(BackupCreate, AFailureTheStateFileCannotTakeIsStillShownAndWaitedOut) {
  // The clock is put in place before the data folder is built and moves only when the test sets
  // it, so the times below can be compared exactly.
  const SystemTime start = *parse_utc_string("2026-03-14T08:00:00Z");
  ScopedPlatformClock clock(start);
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Bio')");
  ASSERT_TRUE(data.call(backup_create, "backup_create").ok());
  // The state file as the one successful backup left it. The failure further down must not change
  // a byte of it.
  const std::string written = read_file(data.paths().backup_state_file);

  // The inner folder "x" matters: an empty folder could simply be removed or replaced, one with
  // something in it can't.
  fs::create_directories(data.paths().data_dir / "backup-state.tmp-write" / "x");
  break_backups_folder(data);
  // Seven hours on it is 15:00, which keeps the failure time apart from the success at 08:00. It
  // is also past the default interval of 6 hours, so a wake-up that does nothing later on is
  // explained by the back-off and not by a backup that isn't due.
  clock.clock().set(start + std::chrono::hours(7));
  auto r = data.call(backup_create, "backup_create");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(read_file(data.paths().backup_state_file), written);

  // Two events in all: index 0 is the first backup's success and index 1 the failure.
  ASSERT_EQ(data.events().count(), 2u);
  Json sent = Json::parse(data.events().events()[1].payload);
  // The state sent joins the earlier success with the new failure, though the file on disk still
  // knows only the success.
  EXPECT_EQ(sent["lastSuccessAt"], "2026-03-14T08:00:00Z");
  EXPECT_EQ(sent["lastFailureAt"], "2026-03-14T15:00:00Z");
  EXPECT_EQ(sent["lastError"], r.error());
  auto overview = data.call(backup_overview, "backup_overview");
  ASSERT_TRUE(overview.ok()) << overview.error();
  // The overview has to agree with the event rather than with the outdated file, otherwise the
  // failure would vanish from view at the next refresh.
  EXPECT_EQ(reply_json(overview)["state"], sent);

  // The scheduler waits 15 minutes after that failure before it tries again.
  backup::BackupScheduler scheduler(data.state(), data.events(), nullptr);
  // 15:10 is 10 minutes after the failure and inside the wait, so the wake-up tries nothing.
  clock.clock().set(start + std::chrono::hours(7) + std::chrono::minutes(10));
  EXPECT_FALSE(scheduler.run_wake_up().backup_attempted);
  // 15:16 is 16 minutes after the failure, past the wait. The backups folder is still broken here,
  // so the check is that a backup was attempted, not that it worked.
  clock.clock().set(start + std::chrono::hours(7) + std::chrono::minutes(16));
  EXPECT_TRUE(scheduler.run_wake_up().backup_attempted);

  // Once the file takes writes again it holds the failure too.
  fs::remove_all(data.paths().data_dir / "backup-state.tmp-write");
  // Clears away what break_backups_folder left there. The backup that follows has to create the
  // folder again by itself.
  fs::remove(data.paths().backups_dir);
  ASSERT_TRUE(data.call(backup_create, "backup_create").ok());
  // This success writes the whole state, so the failure that the file could not take earlier
  // appears in it now. The clock still stands at 15:16, which gives the success time.
  Json file = Json::parse(read_file(data.paths().backup_state_file));
  EXPECT_TRUE(file["lastFailureAt"].is_string());
  EXPECT_EQ(file["lastSuccessAt"], "2026-03-14T15:16:00Z");
}

// The settings row holds JSON text. Its values differ from the defaults of 20 and 6.0, so they can
// only have come from the database, and 2.5 shows that fractions of an hour are kept.
TEST(BackupOverview, ReadsSettingsStateAndFiles) {
  DataFolder data;
  data.sql("INSERT INTO settings (key, value) VALUES ('backup', '{\"keep\": 5, \"intervalHours\": 2.5}')");
  ASSERT_TRUE(data.call(backup_create, "backup_create").ok());
  auto r = data.call(backup_overview, "backup_overview");
  ASSERT_TRUE(r.ok()) << r.error();
  // Compares the raw text, all 10 characters of it, because the order of the keys is part of what
  // is checked and a parsed Json object doesn't preserve it.
  EXPECT_EQ(r.value().body.substr(0, 10), R"({"state":{)");
  Json o = reply_json(r);
  EXPECT_EQ(o["keep"], 5);
  EXPECT_EQ(o["intervalHours"], 2.5);
  EXPECT_EQ(o["folder"], data.paths().backups_dir.string());
  ASSERT_EQ(o["backups"].size(), 1u);
  EXPECT_EQ(o["state"]["lastSuccessFile"], o["backups"][0]["fileName"]);
  // Parsed a second time as OrderedJson, which keeps the keys as the reply wrote them, so that the
  // full order can be compared.
  std::vector<std::string> keys;
  OrderedJson ordered = OrderedJson::parse(r.value().body);
  for (auto& [k, v] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"state", "intervalHours", "keep", "backups", "folder"}));
}

// The overview must work when the database can't be opened: the settings fall back to their
// defaults, and the backups are still listed, since a student in this state needs them for a
// restore.
TEST(BackupOverview, WithoutDatabaseUsesDefaults) {
  DataFolder data(false);
  write_file(data.paths().db_path, std::string(600, 'x'));
  // Placed in the folder by hand before the start. The reason expected below is the last part of
  // this name.
  make_database_file(data.paths().backups_dir / "quillbee-20260314-091502-026-manual.sqlite3");
  data.start();
  auto r = data.call(backup_overview, "backup_overview");
  ASSERT_TRUE(r.ok());
  Json o = reply_json(r);
  EXPECT_EQ(o["keep"], 20);
  // Searched for in the text because 6 and 6.0 compare equal once parsed. The reply has to write
  // the number with its decimal point.
  EXPECT_EQ(r.value().body.find(R"("intervalHours":6.0)") != std::string::npos, true);
  ASSERT_EQ(o["backups"].size(), 1u);
  EXPECT_EQ(o["backups"][0]["reason"], "manual");
  EXPECT_EQ(o["state"], Json::parse(R"({"lastError":null,"lastFailureAt":null,
      "lastSuccessAt":null,"lastSuccessFile":null})"));
}

// The path may lie anywhere, not just in the backups folder; both files here sit in the root
// beside the data. Neither the refusal nor the success sends an event, as inspecting a file
// changes no state.
TEST(BackupVerify, InspectsAnyFile) {
  DataFolder data;
  fs::path text = data.root() / "notes.txt";
  write_file(text, std::string(600, 'a'));
  auto r = data.call(backup_verify, "backup_verify", body({{"path", text}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "This file is not a Quillbee backup (not a SQLite database).");

  fs::path good = data.root() / "copy.sqlite3";
  make_database_file(good, kSchemaVersion, true, "INSERT INTO courses (name) VALUES ('A'), ('B');");
  r = data.call(backup_verify, "backup_verify", body({{"path", good}}));
  ASSERT_TRUE(r.ok()) << r.error();
  Json info = reply_json(r);
  EXPECT_EQ(info["courses"], 2);
  // The file was built with kSchemaVersion but the number is written out here, so this line has to
  // change whenever that constant does.
  EXPECT_EQ(info["schemaVersion"], 6);
  EXPECT_TRUE(info["createdAt"].is_null());
  EXPECT_EQ(data.events().count(), 0u);
}

// With a live database open, a restore that fails at the inspection still sends one event, yet
// makes no safety copy. With no database open the same kind of failure sends none, as
// InspectionFailureSendsNothing shows.
TEST(BackupRestore, TextFileOnLiveDatabaseAnnouncesButBacksNothingUp) {
  DataFolder data;
  fs::path text = data.root() / "notes.txt";
  write_file(text, std::string(600, 'a'));
  auto r = data.call(backup_restore, "backup_restore", body({{"path", text}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "This file is not a Quillbee backup (not a SQLite database).");
  EXPECT_EQ(data.events().count(), 1u);
  EXPECT_TRUE(backups_with(data, "pre-restore").empty());
}

// 'Added later' goes in after the backup was made, so it exists only in the live data. One course
// after the restore, and that one 'Kept', means that the data was replaced and not merged.
TEST(BackupRestore, LiveDatabaseGetsTheBackupBackAfterASafetyCopy) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Kept')");
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  std::string path = reply_json(made)["path"];
  data.sql("INSERT INTO courses (name) VALUES ('Added later')");
  // Drops the event of backup_create, so that the count at the end covers the restore alone.
  data.events().clear();

  auto r = data.call(backup_restore, "backup_restore", body({{"path", path}}));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(reply_json(r)["courses"], 1);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses"), 1);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Kept'"), 1);
  EXPECT_EQ(backups_with(data, "pre-restore").size(), 1u);
  EXPECT_EQ(data.events().count(), 1u);
}

// The source is a sound database, so the only thing that can stop this restore is the safety
// backup. Without that copy there would be no way back, so the live data must stay as it is.
TEST(BackupRestore, CancelledWhenTheSafetyBackupFails) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live')");
  fs::path source = data.root() / "other.sqlite3";
  make_database_file(source);
  break_backups_folder(data);
  auto r = data.call(backup_restore, "backup_restore", body({{"path", source}}));
  ASSERT_FALSE(r.ok());
  // The backup's own error is wrapped in the restore's sentence, in brackets. Only the fixed start
  // and end are compared, because the system's wording stands between them.
  EXPECT_EQ(r.error().rfind("Restore cancelled: could not back up your current data first (Backup "
                            "folder unavailable: ",
                            0),
            0u)
      << r.error();
  EXPECT_NE(r.error().find("). Nothing has been changed."), std::string::npos);
  // The source file was given no courses, so a count of 1 shows that the live data is still there.
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses"), 1);
  EXPECT_EQ(data.events().count(), 1u);
}

// Another program that has the data open (here reading it) keeps the restore
// from taking it: after the wait, a sentence that says so, nothing changed and
// no safety backup left; once it has let go, the same restore goes through.
TEST(BackupRestore, WaitsForAnotherProgramHoldingTheDataAndLeavesNoSafetyBackup) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Kept')");
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  std::string path = reply_json(made)["path"];
  data.sql("INSERT INTO courses (name) VALUES ('Added later')");

  // Holds the database open from outside the program's own connection until let_go() is called.
  quillbee::testing::OpenReader reader(data.paths().db_path);
  auto r = data.call(backup_restore, "backup_restore", body({{"path", path}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(),
            "Another program is using Quillbee’s data right now, so nothing has been changed. "
            "Close it and try again.");
  EXPECT_TRUE(backups_with(data, "pre-restore").empty());
  reader.let_go();
  // Counted once the reader has gone. Both courses are there, so the failed restore replaced
  // nothing.
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses"), 2);

  // Running the same restore again shows that the failed one left nothing behind that blocks it.
  // The single pre-restore backup at the end belongs to this second run.
  auto again = data.call(backup_restore, "backup_restore", body({{"path", path}}));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses"), 1);
  EXPECT_EQ(backups_with(data, "pre-restore").size(), 1u);
}

// The copy made before a restore the student chose is the way back from that
// choice: no later restore, backup or sync download deletes it.
TEST(BackupRestore, NeverDeletesThePreRestoreBackups) {
  DataFolder data;
  data.sql("INSERT INTO settings (key, value) VALUES ('backup', '{\"keep\": 3}')");
  // Made after the setting is stored, so the backup contains "keep": 3 and each restore in the
  // loop brings that limit back. If it were made earlier, the first restore would drop the
  // setting.
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  std::string path = reply_json(made)["path"];
  // Five restores against a limit of 3: if pre-restore copies counted towards it, two of them
  // would be gone by the end.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(data.call(backup_restore, "backup_restore", body({{"path", path}})).ok());
  fs::path good = data.root() / "good.sqlite3";
  make_database_file(good);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(data.call_bytes(sync_replace, "sync_replace", read_file(good)).ok());
  // Exact counts, one copy for each replacement: 5 from the restores and 4 from the sync
  // downloads, with the manual backup being restored from still in place.
  EXPECT_EQ(backups_with(data, "pre-restore").size(), 5u);
  EXPECT_EQ(backups_with(data, "pre-sync").size(), 4u);
  EXPECT_EQ(backups_with(data, "manual").size(), 1u);
}

// These files are refused for how their contents are stored or because they are damaged. After
// each refusal the live connection must still read and write, which is why the loop adds a course
// every time round.
TEST(BackupRestore, RefusesFilesThatCannotBeCopiedInOrAreUnsound) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live'); INSERT INTO notes (title) VALUES ('Kept')");
  fs::path file = data.root() / "chosen.sqlite3";
  // Each entry pairs a label with a function that builds the file at a given path. The UTF-16
  // database is listed by hand and the unsound ones are added from the shared support code.
  std::vector<std::pair<std::string, void (*)(const fs::path&)>> files = {
      {"UTF-16", testing::write_utf16_database}};
  for (const auto& unsound : testing::unsound_databases()) files.emplace_back(unsound.label, unsound.build);
  for (const auto& [label, build] : files) {
    SCOPED_TRACE(label);
    // The same path is used for every file, so the previous one is removed before the next is
    // built.
    fs::remove(file);
    build(file);
    auto r = data.call(backup_restore, "backup_restore", body({{"path", file}}));
    ASSERT_FALSE(r.ok());
    // Either sentence will do, since the loop mixes both kinds of file. The bracket at the end of
    // the second is followed by details that differ from file to file.
    EXPECT_TRUE(r.error().starts_with("This backup stores its text as UTF-16") ||
                r.error().starts_with("Restored data failed its integrity check ("))
        << r.error();
    EXPECT_TRUE(backups_with(data, "pre-restore").empty());
    // 'Added' piles up with each round, so the checks ask for 'Live' by name instead of counting
    // all the courses.
    data.sql("INSERT INTO courses (name) VALUES ('Added')");
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 1);
  }
  EXPECT_TRUE(data.call(backup_create, "backup_create").ok());
}

// Each of these files passes the inspection alone; none may reach the live
// data, and the refusal comes before any safety backup.
TEST(BackupRestore, RefusesEveryFileWithoutThisProgramsLayout) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Live'); INSERT INTO notes (title) VALUES ('Kept')");
  fs::path file = data.root() / "crafted.sqlite3";
  for (const auto& crafted : testing::crafted_databases()) {
    SCOPED_TRACE(crafted.label);
    fs::remove(file);
    testing::write_crafted_database(file, crafted);
    // Cleared for each file, so that the count of 1 below stands for this restore and not for the
    // rounds before it.
    data.events().clear();

    // Verify and restore must give the same answer, otherwise a file could be shown as good and
    // then be turned down, or the reverse.
    auto verified = data.call(backup_verify, "backup_verify", body({{"path", file}}));
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error(), kNotOurLayout);

    auto r = data.call(backup_restore, "backup_restore", body({{"path", file}}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kNotOurLayout);
    EXPECT_EQ(data.events().count(), 1u);
    EXPECT_TRUE(backups_with(data, "pre-restore").empty());
    // The working copy that a restore puts beside the database must not be left over after a
    // refusal.
    EXPECT_FALSE(fs::exists(data.paths().data_dir / "quillbee.restoring"));

    // The live data is as it was, and adding a course leaves the notes alone.
    data.sql("INSERT INTO courses (name) VALUES ('Added')");
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM notes"), 1);
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Live'"), 1);
    // Triggers and views live in the schema and would come along with a file copied in whole. None
    // may turn up in the live database.
    EXPECT_EQ(data.count("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"), 0);
    // And the next start opens it.
    auto reopened = open_database(data.paths(), backup::pre_migration_backup(data.paths()));
    EXPECT_TRUE(reopened.ok()) << reopened.error();
  }
}

TEST(BackupRestore, TheLiveFileIsRefusedBeforeAnySafetyBackup) {
  DataFolder data;
  data.sql("INSERT INTO settings (key, value) VALUES ('backup', '{\"keep\": 3}')");
  // Three pre-restore backups already: one more would prune the oldest.
  for (const char* stamp : {"20260101-080000-000", "20260102-080000-000", "20260103-080000-000"})
    make_database_file(data.paths().backups_dir /
                       ("quillbee-" + std::string(stamp) + "-pre-restore.sqlite3"));
  // The complete list of names, compared after each attempt. It would reveal an added safety
  // backup as well as an old one pruned to make room.
  const auto before = folder_names(data.paths().backups_dir);
  fs::create_symlink(data.paths().db_path, data.root() / "link.sqlite3");
  // += appends to the name without a separator, giving "quillbee.sqlite3-wal", where / would look
  // for a file inside a folder.
  fs::path wal = data.paths().db_path;
  wal += "-wal";
  // The log has to exist for the last case to mean anything: a missing file would be refused for
  // being missing and not for belonging to the live database.
  ASSERT_TRUE(fs::exists(wal));
  // Four ways to the same data: the file itself, a link to it, a detour through "..", and its
  // write-ahead log. Comparing the paths as text would catch only the first.
  for (const fs::path& p : {data.paths().db_path, data.root() / "link.sqlite3",
                            data.paths().backups_dir / ".." / "quillbee.sqlite3", wal}) {
    auto r = data.call(backup_restore, "backup_restore", body({{"path", p}}));
    ASSERT_FALSE(r.ok()) << p;
    EXPECT_EQ(r.error(), kOverItself) << p;
    EXPECT_EQ(folder_names(data.paths().backups_dir), before) << p;
  }
}

// A data folder in which no database is open, and a sound backup holding one course, 'Saved'. A
// test first lays out the files it needs, then starts the program with start_broken() or
// data.start_without_database(), and then calls restore(). The clock stands still, so the name
// given to a damaged file that is set aside is known beforehand.
class RestoreIntoMissing : public ::testing::Test {
 protected:
  // The body runs after all members are initialised, so the path in backup is ready when the file
  // is built there.
  RestoreIntoMissing() : data(false) {
    make_database_file(backup, kSchemaVersion, true, "INSERT INTO courses (name) VALUES ('Saved');");
  }
  // The junk must be in place before start(), so that the opening fails on it. The ASSERT needs a
  // function returning void, and when it fails it leaves only this function, not the test that
  // called it.
  void start_broken() {
    write_file(data.paths().db_path, std::string(600, 'x'));
    data.start();
    ASSERT_TRUE(data.state().startup_error().has_value());
  }
  // Looks at the file when called, so a test can put another one at the same path beforehand.
  CommandResult restore() {
    return data.call(backup_restore, "backup_restore", body({{"path", backup}}));
  }

  // Must stay ahead of backup: members are initialised in the order of their declaration, and
  // backup asks data for its root.
  DataFolder data;
  fs::path backup = data.root() / "chosen.sqlite3";
  ScopedPlatformClock clock{*parse_utc_string("2026-03-14T09:15:02Z")};
  // Built from local time, so the digits depend on the machine's time zone; in UTC the name is
  // quillbee-unreadable-20260314-091502.sqlite3. The side files append their ending to the whole
  // name, as in "...sqlite3-wal".
  std::string aside = "quillbee-unreadable-" +
                      local_stamp(*parse_utc_string("2026-03-14T09:15:02Z"), "%Y%m%d-%H%M%S") +
                      ".sqlite3";
};

TEST_F(RestoreIntoMissing, SetsTheDamagedFileAsideAndInstallsTheBackup) {
  start_broken();
  // Written only after the failed start, so that opening the database can't have touched them.
  // Left beside the restored file, they would be taken for its own log and index.
  write_file(data.paths().db_path.string() + "-wal", "stale log");
  write_file(data.paths().db_path.string() + "-shm", "stale index");
  auto r = restore();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(reply_json(r)["courses"], 1);
  // The damaged file is kept byte for byte, and its log and index move under the same new name, so
  // the three still belong together.
  EXPECT_EQ(read_file(data.paths().data_dir / aside), std::string(600, 'x'));
  EXPECT_EQ(read_file(data.paths().data_dir / (aside + "-wal")), "stale log");
  EXPECT_EQ(read_file(data.paths().data_dir / (aside + "-shm")), "stale index");
  EXPECT_FALSE(fs::exists(data.paths().data_dir / "quillbee.restoring"));
  // The restored database is opened at once: the startup error is gone without a restart, queries
  // work, and so does backup_create at the end, which needs an open database.
  EXPECT_FALSE(data.state().startup_error().has_value());
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Saved'"), 1);
  EXPECT_EQ(data.events().count(), 1u);
  EXPECT_TRUE(data.call(backup_create, "backup_create").ok());
}

TEST_F(RestoreIntoMissing, NoDatabaseFileMeansNothingSetAsideButAStrayLogGoes) {
  // A real write-ahead log of another database: replayed onto the restored
  // file it would bring that database's pages with it.
  fs::path other = data.root() / "other.sqlite3";
  make_database_file(other);
  {
    // The log is copied while this connection is open, because SQLite folds the log into the
    // database and deletes it when the last connection closes. Turning the automatic checkpoint
    // off keeps 'Foreign' in the log until then.
    auto conn = sql::open(other.native(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(sql::exec(conn->get(), "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                       "INSERT INTO courses (name) VALUES ('Foreign');")
                    .ok());
    fs::copy_file(other.string() + "-wal", data.paths().db_path.string() + "-wal");
  }
  // Only the log exists here, with no database file beside it, so the test sets the startup
  // failure itself rather than provoking it with junk.
  data.start_without_database("The database failed its integrity check (damaged).");
  auto r = restore();
  ASSERT_TRUE(r.ok()) << r.error();
  // No database was there to move, so the set-aside name stays free, yet the log is still moved
  // under that name with its ending.
  EXPECT_FALSE(fs::exists(data.paths().data_dir / aside));
  EXPECT_TRUE(fs::exists(data.paths().data_dir / (aside + "-wal")));
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Saved'"), 1);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Foreign'"), 0);
  EXPECT_FALSE(data.state().startup_error().has_value());
  EXPECT_EQ(data.events().count(), 1u);
}

TEST_F(RestoreIntoMissing, AHotJournalWithoutItsDatabaseIsMovedAsideToo) {
  // A journal of another database, left hot by a crash: opened beside the
  // restored file it would be rolled back into it.
  fs::path other = data.root() / "other.sqlite3";
  // The 'Foreign' row gives the DELETE below something to change, so that there are old pages for
  // the journal to record.
  make_database_file(other, kSchemaVersion, true, "INSERT INTO courses (name) VALUES ('Foreign');");
  const std::string journal = data.paths().db_path.string() + "-journal";
  {
    // The transaction needs a process that dies in the middle of it: closing the connection
    // properly would roll back and delete the journal. The child leaves through _exit, which runs
    // no destructors or exit handlers, so it doesn't tidy up the folder that the parent is still
    // using.
    pid_t pid = ::fork();
    if (pid == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(other.c_str(), &db);
      // BEGIN has no COMMIT, and DELETE mode makes SQLite use a rollback journal, which it would
      // remove once the transaction ended.
      sqlite3_exec(db, "PRAGMA journal_mode = DELETE; BEGIN; DELETE FROM courses; "
                       "UPDATE meta SET value = value;", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA cache_size = 1;", nullptr, nullptr, nullptr);
      // Spill the change to the file, then die with the journal hot.
      sqlite3_db_cacheflush(db);
      std::error_code ec;
      // Copied inside the child while the transaction is open, under the name SQLite would look
      // for beside the restored database. A failed copy is passed on through the exit status.
      fs::copy_file(other.string() + "-journal", journal, ec);
      ::_exit(ec ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Waits for the child first, so the copy is complete before the parent goes on. Status 0 means
    // that the copy succeeded.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_TRUE(fs::exists(journal));
  data.start_without_database("The database failed its integrity check (damaged).");
  auto r = restore();
  ASSERT_TRUE(r.ok()) << r.error();
  // It must be gone from beside the database before the restored file is opened, but it is kept
  // under the set-aside name and not deleted.
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_TRUE(fs::exists(data.paths().data_dir / (aside + "-journal")));
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Saved'"), 1);
}

// The log belonging to the damaged database can't be moved, and a restore that went on regardless
// would open the new file beside it. So the whole restore has to fail and put back what it had
// already moved.
TEST_F(RestoreIntoMissing, FailsWhenAStaleLogCannotBeMovedAside) {
  // A folder that is not empty can be neither renamed over a file nor removed.
  fs::create_directories(data.paths().db_path.string() + "-wal/inner");
  // Blocks the name the log would move to: a folder can't be renamed over an existing file.
  // Together with the folder above, this leaves no way to get the log out of the way.
  write_file(data.paths().data_dir / (aside + "-wal"), "in the way");
  start_broken();
  auto r = restore();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("Could not move the damaged database aside: ", 0), 0u) << r.error();
  // The program stays in its broken state, with the startup error still set, so the student can
  // try again.
  EXPECT_TRUE(data.state().startup_error().has_value());
  // The damaged file is still in place, and its set-aside name was undone.
  EXPECT_EQ(read_file(data.paths().db_path), std::string(600, 'x'));
  EXPECT_FALSE(fs::exists(data.paths().data_dir / aside));
  EXPECT_EQ(data.events().count(), 0u);
}

TEST_F(RestoreIntoMissing, CopyFailureLeavesNoHandle) {
  start_broken();
  // A folder that isn't empty, standing at the name of the working copy, makes the copying fail at
  // its first step.
  fs::create_directories(data.paths().data_dir / "quillbee.restoring" / "inner");
  auto r = restore();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("Could not copy the backup: ", 0), 0u) << r.error();
  // The failed restore must not leave a database marked as open: asking for the current one still
  // gives an error.
  EXPECT_FALSE(data.state().current_database().ok());
  // Nothing was moved: the copy comes before everything else.
  EXPECT_EQ(read_file(data.paths().db_path), std::string(600, 'x'));
  EXPECT_FALSE(fs::exists(data.paths().data_dir / aside));
  EXPECT_EQ(data.events().count(), 0u);
}

// Nothing was ever written at missing.sqlite3. The inspection comes before any change, so the
// damaged file stays where it is and no event is sent.
TEST_F(RestoreIntoMissing, InspectionFailureSendsNothing) {
  start_broken();
  auto r = data.call(backup_restore, "backup_restore",
                     body({{"path", data.root() / "missing.sqlite3"}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "The backup file could not be found.");
  EXPECT_EQ(data.events().count(), 0u);
  EXPECT_EQ(read_file(data.paths().db_path), std::string(600, 'x'));
}

// Even when there is no working data to lose, a file with a foreign layout is refused. The damaged
// file may still be worth rescuing, so it isn't set aside for a restore that won't happen.
TEST_F(RestoreIntoMissing, RefusesAFileWithoutThisProgramsLayoutAndKeepsTheDamagedFile) {
  start_broken();
  for (const auto& crafted : testing::crafted_databases()) {
    SCOPED_TRACE(crafted.label);
    // Replaces the fixture's sound backup, since restore() reads from this path.
    fs::remove(backup);
    testing::write_crafted_database(backup, crafted);
    auto r = restore();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kNotOurLayout);
    EXPECT_EQ(read_file(data.paths().db_path), std::string(600, 'x'));
    EXPECT_FALSE(fs::exists(data.paths().data_dir / aside));
    EXPECT_FALSE(fs::exists(data.paths().data_dir / "quillbee.restoring"));
    EXPECT_TRUE(data.state().startup_error().has_value());
    EXPECT_EQ(data.events().count(), 0u);
  }
}

// The file is also no SQLite database, so the expected sentence shows that being the database's
// own path is what decides here, ahead of what the file contains.
TEST_F(RestoreIntoMissing, TheDamagedFileItselfIsRefused) {
  start_broken();
  auto r = data.call(backup_restore, "backup_restore", body({{"path", data.paths().db_path}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kOverItself);
  EXPECT_EQ(read_file(data.paths().db_path), std::string(600, 'x'));
  EXPECT_FALSE(fs::exists(data.paths().data_dir / aside));
}

// The command takes a file name, not a path, and must not be led out of the backups folder. The
// linked file is a sound database, so it is refused for where it lies and not for what it holds.
TEST(BackupSaveCopy, NamesOnlyFilesInsideBackups) {
  DataFolder data;
  fs::path outside = data.root() / "outside.sqlite3";
  make_database_file(outside);
  fs::create_symlink(outside, data.paths().backups_dir / "link.sqlite3");
  fs::path dest = data.root() / "saved.sqlite3";
  // The wording depends on the name: if it ends in a file name the backup "could not be found",
  // while an empty text, ".." and "/" give no file name at all and are invalid. The first case is
  // refused although a file does exist one level above the backups folder.
  struct Case {
    std::string file_name, error;
  } cases[] = {
      {"../quillbee.sqlite3", "That backup could not be found."},
      {"link.sqlite3", "That backup could not be found."},
      {"nothing-here.sqlite3", "That backup could not be found."},
      {"", "Invalid backup"},
      {"..", "Invalid backup"},
      {"/", "Invalid backup"},
  };
  for (const auto& c : cases) {
    auto r = data.call(backup_save_copy, "backup_save_copy",
                       body({{"fileName", c.file_name}, {"dest", dest}}));
    ASSERT_FALSE(r.ok()) << c.file_name;
    EXPECT_EQ(r.error(), c.error) << c.file_name;
  }
  // One destination serves all six cases, so this shows that none of the refusals wrote anything
  // there.
  EXPECT_FALSE(fs::exists(dest));
}

TEST(BackupSaveCopy, CopiesAndChecksTheCopy) {
  DataFolder data;
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  std::string name = reply_json(made)["fileName"];
  fs::path dest = data.root() / "My backup.sqlite3";
  // No folder "sub" exists, so the name only works if it is reduced to its last part before the
  // file is looked up.
  auto r = data.call(backup_save_copy, "backup_save_copy",
                     body({{"fileName", "sub/../" + name}, {"dest", dest}}));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().body, "null");
  EXPECT_EQ(read_file(dest), read_file(data.paths().backups_dir / name));
  // The working copy takes the destination's name with ".copying" in place of the extension, and
  // must be gone once the copy is done.
  EXPECT_FALSE(fs::exists(data.root() / "My backup.copying"));

  // A file in Backups that is no backup is copied, then reported.
  write_file(data.paths().backups_dir / "notes.sqlite3", std::string(600, 'n'));
  fs::path dest2 = data.root() / "notes-copy.sqlite3";
  r = data.call(backup_save_copy, "backup_save_copy",
                body({{"fileName", "notes.sqlite3"}, {"dest", dest2}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "This file is not a Quillbee backup (not a SQLite database).");
  // The check runs on the finished copy, so a failure there reports the problem but leaves the
  // file at the destination.
  EXPECT_TRUE(fs::exists(dest2));
}

// The backup itself is fine, and the fault lies with the destination: "plain" is a file, so
// nothing can be created beneath it. Only the start of the message is fixed, as the rest gives the
// cause.
TEST(BackupSaveCopy, CopyFailureText) {
  DataFolder data;
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  // The destination's folder is a file.
  write_file(data.root() / "plain", "x");
  auto r = data.call(backup_save_copy, "backup_save_copy",
                     body({{"fileName", reply_json(made)["fileName"]},
                           {"dest", data.root() / "plain" / "copy.sqlite3"}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("Could not save the copy: ", 0), 0u) << r.error();
}

}  // namespace
}  // namespace quillbee::commands
