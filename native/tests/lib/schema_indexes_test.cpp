// Deleting a row makes SQLite look up the rows that refer to it (to cascade
// or set them to NULL). A referring column that leads no index turns each of
// those look-ups into a scan of the whole child table, so purging thousands
// of items grows with the square of their number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/database.h"
#include "lib/sqlite.h"

namespace quillbee {
namespace {

TEST(SchemaIndexes, EveryForeignKeyColumnLeadsAnIndex) {
  auto conn = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok());
  for (const Migration& m : migrations()) ASSERT_TRUE(sql::exec(conn->get(), std::string(m.sql)).ok());

  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn->get(),
                               "SELECT t.name || '.' || f.\"from\" FROM sqlite_master t, "
                               "pragma_foreign_key_list(t.name) f WHERE t.type = 'table' "
                               "AND NOT EXISTS (SELECT 1 FROM sqlite_master i, pragma_index_info(i.name) c "
                               "WHERE i.type = 'index' AND i.tbl_name = t.name AND c.seqno = 0 "
                               "AND c.name = f.\"from\") ORDER BY 1",
                               -1, &raw, nullptr),
            SQLITE_OK);
  sql::StatementPtr stmt(raw);
  std::vector<std::string> unindexed;
  while (sqlite3_step(raw) == SQLITE_ROW)
    unindexed.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
  EXPECT_EQ(unindexed, std::vector<std::string>{});
}

}  // namespace
}  // namespace quillbee
