/*
 * Builds in-memory databases by running the migration scripts up to a chosen version, then asks
 * check_schema_layout whether each matches a claimed version. Every pairing of made and claimed
 * version is tried, so a check that accepts a neighbouring version's layout fails here. Crafted
 * database files on disk go through the same check with the version they report themselves.
 */
#include "lib/schema_layout.h"

#include <gtest/gtest.h>

#include "lib/database.h"
#include "lib/sqlite.h"
#include "support/crafted_databases.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::TempDir;

// Stops at the first script past migrations_run, which relies on the table being in ascending
// version order. Zero runs no script and gives an empty database.
sql::ConnectionPtr database_after(int migrations_run) {
  auto conn = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  EXPECT_TRUE(conn.ok());
  for (const Migration& m : quillbee::migrations()) {
    if (m.version > migrations_run) break;
    EXPECT_TRUE(sql::exec(conn->get(), std::string(m.sql)).ok());
  }
  return std::move(conn).value();
}

TEST(SchemaLayout, EachVersionHasExactlyTheLayoutItsScriptsMake) {
  for (int made = 0; made <= kSchemaVersion; ++made) {
    auto conn = database_after(made);
    for (int claimed = -1; claimed <= kSchemaVersion + 1; ++claimed) {
      // An empty database passes for a claim of 0 and also for -1; every other pairing off the
      // diagonal must be refused.
      bool same = claimed == made || (made == 0 && claimed < 0);
      auto r = check_schema_layout(conn.get(), claimed);
      EXPECT_EQ(r.ok(), same) << "made " << made << ", claimed " << claimed;
      if (!same) {
        EXPECT_EQ(r.error(), kNotOurLayout);
      }
    }
  }
}

// ANALYZE (and "PRAGMA optimize") adds SQLite's statistics tables to a file
// the program made; they hold numbers for the query planner only.
TEST(SchemaLayout, SqliteStatisticsTablesAreNoDifference) {
  auto conn = database_after(kSchemaVersion);
  ASSERT_TRUE(sql::exec(conn.get(), "INSERT INTO courses (name) VALUES ('A'); ANALYZE;").ok());
  ASSERT_EQ(*sql::query_int(conn.get(),
                            "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"),
            1);
  EXPECT_TRUE(check_schema_layout(conn.get(), kSchemaVersion).ok());
}

TEST(SchemaLayout, CraftedFilesDoNotHaveTheLayoutOfTheVersionTheyClaim) {
  TempDir tmp;
  for (const auto& crafted : testing::crafted_databases()) {
    SCOPED_TRACE(crafted.label);
    auto file = tmp / "crafted.sqlite3";
    // Each round reuses one path, so the previous crafted file has to go first.
    std::filesystem::remove(file);
    testing::write_crafted_database(file, crafted);
    auto conn = sql::open(file.string(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(conn.ok());
    auto claimed = schema_version(conn->get());
    ASSERT_TRUE(claimed.ok());
    auto r = check_schema_layout(conn->get(), *claimed);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), kNotOurLayout);
  }
}

}  // namespace
}  // namespace quillbee
