// The export's direct row writer must give exactly what dumping the SQL
// commands' rows with the JSON library gives.
#include "export/json_rows.h"

#include <gtest/gtest.h>

#include "commands/sql_statements.h"
#include "lib/sqlite.h"

namespace quillbee::exports {
namespace {

// Produces the expected text by the slow route: read the rows, nest them, dump the whole document
// and cut the array out. The replace handler turns invalid UTF-8 into U+FFFD, where the default
// one would throw.
std::string library_dump(sqlite3* db, const std::string& sql, int depth) {
  auto rows = query_rows(db, sql);
  EXPECT_TRUE(rows.ok());
  // Nest the array at `depth` the way the document does, then cut it out.
  Json doc = Json(*rows);
  // At depth 2 this gives {"k": {"k": [...]}}, which indents the array's later lines by four more
  // spaces.
  for (int i = 0; i < depth; ++i) doc = Json{{"k", doc}};
  std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
  // The outer k is followed by a brace, so only the innermost one matches. After the array come
  // only closing braces, so the last bracket in the text is its end.
  size_t start = text.find(depth ? "\"k\": [" : "[");
  start = text.find('[', start);
  size_t end = text.rfind(']');
  return text.substr(start, end - start + 1);
}

TEST(AppendRowsPretty, MatchesTheRowReaderDumpedByTheLibrary) {
  auto conn = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok());
  sqlite3* db = conn->get();
  // Column a has REAL affinity, so 90 is read back as a float, while the untyped z keeps each
  // value's own type. 1e308 * 10 overflows to infinity, which JSON cannot express.
  ASSERT_TRUE(sql::exec(db,
                        "CREATE TABLE t (id INTEGER PRIMARY KEY, b TEXT, a REAL, c BLOB, z);"
                        "INSERT INTO t (b, a, c, z) VALUES "
                        "('plain', 90, x'00', 9223372036854775807),"
                        "('quote \" back \\ slash / {[,:]}', 0.1, NULL, -9223372036854775808),"
                        "(char(1) || char(8) || char(9) || char(10) || char(12) || char(13) || "
                        " char(31) || char(127), -0.0, NULL, 1e308 * 10),"
                        "(CAST(x'41ff42' AS TEXT), 1e-7, NULL, 'é 東京 😀'),"
                        "(NULL, 123456789.125, NULL, 3.0);"
                        "CREATE TABLE empty (x);")
                  .ok());
  const char* queries[] = {
      "SELECT * FROM t ORDER BY rowid",
      "SELECT id AS x, b AS x, a FROM t ORDER BY rowid",  // repeated name: the rightmost wins
      "SELECT * FROM empty",
  };
  for (const char* q : queries)
    for (int depth : {0, 2}) {
      std::string out;
      ASSERT_TRUE(append_rows_pretty(out, db, q, depth).ok());
      EXPECT_EQ(out, library_dump(db, q, depth)) << q << " at " << depth;
    }
  std::string out;
  Status bad = append_rows_pretty(out, db, "SELECT * FROM missing", 0);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "no such table: missing");
}

}  // namespace
}  // namespace quillbee::exports
