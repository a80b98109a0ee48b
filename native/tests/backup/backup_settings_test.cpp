/*
 * Checks that backup settings, stored as JSON under the key 'backup' in the settings table, come
 * out as usable numbers whatever the row holds. One test replaces that row again and again in a
 * single migrated database and reads it back each time; the other reads a database that has no
 * tables.
 */
#include <gtest/gtest.h>

#include "backup/backup_settings.h"
#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::TempDir;

struct SettingsCase {
  const char* value;  // nullptr: no row
  std::uint64_t keep;
  double interval_hours;
};

TEST(ReadBackupSettings, ClampsAndFallsBackToDefaults) {
  // Numbers out of range are clamped: keep 1 becomes 3, 500 becomes 200, and an interval of -2
  // becomes 0. Values of the wrong kind give the default instead, so keep -4 and 10.0 both yield
  // 20, while -0 counts as zero and yields 3.
  const SettingsCase cases[] = {
      {nullptr, 20, 6.0},
      {R"({})", 20, 6.0},
      {R"({"keep": 7, "intervalHours": 1.5})", 7, 1.5},
      {R"({"keep": 1})", 3, 6.0},
      {R"({"keep": 0})", 3, 6.0},
      {R"({"keep": -0})", 3, 6.0},
      {R"({"keep": 3})", 3, 6.0},
      {R"({"keep": 200})", 200, 6.0},
      {R"({"keep": 500})", 200, 6.0},
      {R"({"keep": 18446744073709551615})", 200, 6.0},
      {R"({"keep": 10.0})", 20, 6.0},
      {R"({"keep": -4})", 20, 6.0},
      {R"({"keep": "5"})", 20, 6.0},
      {R"({"keep": null})", 20, 6.0},
      {R"({"intervalHours": -2})", 20, 0.0},
      {R"({"intervalHours": 0})", 20, 0.0},
      {R"({"intervalHours": 24})", 20, 24.0},
      {R"({"intervalHours": "6"})", 20, 6.0},
      {R"({"intervalHours": true})", 20, 6.0},
      {"not json", 20, 6.0},
      {"[1, 2]", 20, 6.0},
      {"12", 20, 6.0},
  };
  TempDir tmp;
  auto db = testing::open_fresh(DataPaths::from_data_dir(tmp.path()));
  ASSERT_TRUE(db);
  auto conn = db->lock();
  for (const SettingsCase& c : cases) {
    // Leaves the null row with nothing to read and keeps the insert below from meeting the
    // previous value.
    ASSERT_TRUE(sql::exec(conn, "DELETE FROM settings WHERE key = 'backup'").ok());
    if (c.value) {
      sqlite3_stmt* raw = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(conn, "INSERT INTO settings (key, value) VALUES ('backup', ?1)",
                                   -1, &raw, nullptr),
                SQLITE_OK);
      sql::StatementPtr stmt(raw);
      sqlite3_bind_text(raw, 1, c.value, -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE);
    }
    BackupSettings s = read_backup_settings(conn);
    EXPECT_EQ(s.keep, c.keep) << (c.value ? c.value : "no row");
    EXPECT_EQ(s.interval_hours, c.interval_hours) << (c.value ? c.value : "no row");
  }
}

TEST(ReadBackupSettings, NoSettingsTableGivesDefaults) {
  TempDir tmp;
  // Creating the file runs no migration, so the settings table doesn't exist when it is queried.
  auto conn = sql::open((tmp / "empty.sqlite3").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok());
  BackupSettings s = read_backup_settings(conn->get());
  EXPECT_EQ(s.keep, 20u);
  EXPECT_EQ(s.interval_hours, 6.0);
}

}  // namespace
}  // namespace quillbee::backup
