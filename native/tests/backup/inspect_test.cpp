/*
 * Checks how inspect_backup refuses a file, what it reports about a good one, and how that report
 * looks as JSON. Each file is built on the spot, from raw bytes, from plain SQL or as a database
 * at a chosen schema version, and is then inspected by path. Refusals are compared by their text,
 * so the wording is part of what is tested.
 */
#include <gtest/gtest.h>

#include "backup/backup_names.h"
#include "backup/inspect.h"
#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::TempDir;

// One course and the only note carry a deleted_at, so the live counts are 2 courses, 3
// assignments, 1 study session and 0 notes.
constexpr const char* kSampleRows = R"(
  INSERT INTO courses (name) VALUES ('Biology'), ('Chemistry');
  INSERT INTO courses (name, deleted_at) VALUES ('Dropped', '2026-01-01T00:00:00Z');
  INSERT INTO assignments (title) VALUES ('Essay'), ('Lab report'), ('Reading');
  INSERT INTO study_sessions (title) VALUES ('Review');
  INSERT INTO notes (title, deleted_at) VALUES ('Old', '2026-01-01T00:00:00Z');
)";

// The file gets only what the SQL creates, with none of the app's own tables. The connection
// closes on return, before the file is inspected. A failed ASSERT leaves this helper but not the
// calling test, which then goes on with an incomplete file.
void make_plain_sqlite(const std::filesystem::path& file, const std::string& sql) {
  auto conn = sql::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok());
  auto r = sql::exec(conn->get(), sql);
  ASSERT_TRUE(r.ok()) << r.error();
}

TEST(InspectBackup, RefusesWhatIsNotOneOfOurBackups) {
  TempDir tmp;
  // SQLite's smallest page is 512 bytes, so no database fits in 400. The 600-byte text file below
  // is long enough and has to get the more specific refusal instead.
  testing::write_file(tmp / "small.sqlite3", std::string(400, '\0'));
  std::filesystem::create_directory(tmp / "folder.sqlite3");
  testing::write_file(tmp / "text.sqlite3", std::string(600, 'a'));
  make_plain_sqlite(tmp / "foreign.sqlite3", "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  make_plain_sqlite(tmp / "other-app.sqlite3",
                    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
                    "INSERT INTO meta VALUES ('app_id', 'someone-else');");
  // The schema is that of version 6 and only the stamp says 7, so the version number alone has to
  // cause the refusal.
  testing::make_database_at_version(tmp / "newer.sqlite3", 6, "PRAGMA user_version = 7;");

  struct Case {
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"missing.sqlite3", "The backup file could not be found."},
      {"small.sqlite3", "This file is not a Quillbee backup."},
      {"folder.sqlite3", "This file is not a Quillbee backup."},
      {"text.sqlite3", "This file is not a Quillbee backup (not a SQLite database)."},
      {"foreign.sqlite3", "This database was not created by Quillbee."},
      {"other-app.sqlite3", "This database was not created by Quillbee."},
      {"newer.sqlite3",
       "This backup was made by a newer version of Quillbee. Update the app to restore it."},
  };
  for (const Case& c : cases) {
    auto r = inspect_backup(tmp / c.file);
    ASSERT_FALSE(r.ok()) << c.file;
    EXPECT_EQ(r.error(), c.text) << c.file;
  }
}

TEST(InspectBackup, DamagedFileFailsItsCheck) {
  TempDir tmp;
  auto file = tmp / "damaged.sqlite3";
  testing::make_database_at_version(file, 6, kSampleRows);
  // Keep the header page, scribble over every page after it.
  std::string bytes = testing::read_file(file);
  // The first 4096 bytes stay intact so that the file still passes for a SQLite database and gets
  // as far as the damage check. The multiplied index is cut to one byte: 4097 * 7 = 28679 leaves
  // 7.
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  testing::write_file(file, bytes);
  auto r = inspect_backup(file);
  ASSERT_FALSE(r.ok());
  // Either text will do, since SQLite may stop with an error on the broken pages or finish its
  // check and report them.
  EXPECT_TRUE(r.error().rfind("The backup is damaged: ", 0) == 0 ||
              r.error().rfind("The backup failed its integrity check (", 0) == 0)
      << r.error();
}

TEST(InspectBackup, CountsLiveRowsAndReadsTheName) {
  TempDir tmp;
  auto named = tmp / "quillbee-20260314-091502-026-manual.sqlite3";
  testing::make_database_at_version(named, 3, kSampleRows);
  auto r = inspect_backup(named);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->path, named.string());
  EXPECT_EQ(r->schema_version, 3);
  EXPECT_EQ(r->size_bytes, std::filesystem::file_size(named));
  EXPECT_EQ(r->courses, 2);
  EXPECT_EQ(r->assignments, 3);
  EXPECT_EQ(r->study_sessions, 1);
  EXPECT_EQ(r->notes, 0);
  // The expected time comes from parsing the same name, so the test holds in whatever time zone it
  // runs.
  EXPECT_EQ(r->created_at, parse_backup_file_name(named)->created_at);

  auto unnamed = tmp / "copy-from-a-stick.sqlite3";
  std::filesystem::copy_file(named, unnamed);
  auto u = inspect_backup(unnamed);
  ASSERT_TRUE(u.ok()) << u.error();
  // The bytes are the same as before and only the name differs, so the time of creation must come
  // from the name and is left out when that does not parse.
  EXPECT_FALSE(u->created_at.has_value());
}

TEST(InspectBackup, MissingTablesCountZero) {
  TempDir tmp;
  auto file = tmp / "sparse.sqlite3";
  // Only meta and notes exist here. The app_id marks the file as ours and version 5 is not too
  // new, so the absent tables must count as zero instead of failing the inspection.
  make_plain_sqlite(file,
                    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
                    "INSERT INTO meta VALUES ('app_id', 'quillbee');"
                    "CREATE TABLE notes (title TEXT, deleted_at TEXT);"
                    "INSERT INTO notes VALUES ('a', NULL), ('b', NULL);"
                    "PRAGMA user_version = 5;");
  auto r = inspect_backup(file);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->courses, 0);
  EXPECT_EQ(r->assignments, 0);
  EXPECT_EQ(r->study_sessions, 0);
  EXPECT_EQ(r->notes, 2);
}

TEST(BackupInfoJson, KeysInRecordOrder) {
  // The four counts differ from one another, so two swapped fields would show up in the text. An
  // absent created_at must appear as null, not as a missing key.
  BackupInfo i{"/b/x.sqlite3", 5, 8192, 1, 2, 3, 4, std::nullopt};
  EXPECT_EQ(to_json(i).dump(),
            R"({"path":"/b/x.sqlite3","schemaVersion":5,"sizeBytes":8192,"courses":1,)"
            R"("assignments":2,"studySessions":3,"notes":4,"createdAt":null})");
  i.created_at = "2026-03-14T08:15:02Z";
  EXPECT_EQ(to_json(i)["createdAt"], "2026-03-14T08:15:02Z");
}

}  // namespace
}  // namespace quillbee::backup
