/*
 * Checks the raw SQL layer from two sides: what it refuses to run, and what it answers for the
 * statements it does run. Refusal is tested first as a look at the beginning of the text, then as
 * an SQLite authorizer that acts while a statement is compiled. The remaining tests follow a
 * statement through binding, stepping and reading, where rows come back either as Json objects or
 * directly as JSON text and both forms must agree. The fixture gives each database test a fresh
 * database behind a lock, and its helpers take that lock themselves, so tests call them while
 * holding none.
 */
#include "commands/sql_statements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib/sqlite.h"
#include "sql_test_support.h"

namespace quillbee {
namespace {

using testing_support::SqlCommandsEnv;

class SqlStatementsTest : public ::testing::Test {
 protected:
  // Declared before db because db is initialised from it; members are also destroyed in reverse,
  // so the handle goes before the environment.
  SqlCommandsEnv env;
  DatabaseHandle db = env.database();

  // Returns the rows as text or the failure behind a prefix, so one string comparison covers both
  // outcomes and a failing query prints its reason in the test output.
  std::string select_text(const std::string& sql, const Json& params = Json::array()) {
    auto conn = db->lock();
    auto r = query_rows_json_text(conn, sql, params);
    return r ? *r : "FAILED: " + r.error();
  }
  // The mirror of select_text for queries that should fail: an unexpected success is prefixed, so
  // it cannot pass for the failure text a test expects.
  std::string failure_of_select(const std::string& sql, const Json& params = Json::array()) {
    auto conn = db->lock();
    auto r = query_rows_json_text(conn, sql, params);
    return r ? "SUCCEEDED: " + *r : r.error();
  }
  // Answers -1 when the query fails. No COUNT gives that value, so an expected 0 cannot be met by
  // a query that did not run.
  long long count(const std::string& sql) {
    auto conn = db->lock();
    auto r = sql::query_int(conn, sql);
    return r ? *r : -1;
  }
};

// ---------------------------------------------------------------------------
// Guard

struct GuardCase {
  // A plain C string, so a case ends at its first NUL byte; text with a NUL inside needs a
  // std::string built with a length and has a test of its own.
  const char* sql;
  bool allowed;
};

// Needs no database, because the guard judges the text alone. That is why nonsense such as
// "droplets" is refused while an unterminated comment passes and is left for the compiler to
// judge.
TEST(StatementGuard, RefusesByFirstWordAfterBlanksCommentsAndEmptyStatements) {
  const GuardCase cases[] = {
      {"PRAGMA user_version", false},
      {"   \t\n PRAGMA user_version", false},
      {"PrAgMa foreign_keys = OFF", false},
      {"VACUUM", false},
      {"vacuum into '/tmp/x.sqlite3'", false},
      {"ATTACH ':memory:' AS other", false},
      {"detach other", false},
      {"DROP TABLE courses", false},
      {"alter table courses add column x", false},
      {"Create table t(x)", false},
      {"BEGIN", false},
      {"commit", false},
      {"ROLLBACK", false},
      {"savepoint a", false},
      {"RELEASE a", false},
      {"pragmatic nonsense", false},  // a plain prefix test
      {"droplets", false},
      {"\xC2\xA0\xE3\x80\x80pragma x", false},  // Unicode white space
      {"-- a note\nPRAGMA user_version = 9", false},
      {"/* a */ pragma user_version", false},
      {"/**/pragma user_version", false},
      {"-- x\nDROP TABLE courses", false},
      {"/* one */ -- two\n  /* three */\tdrop table courses", false},
      {"EXPLAIN PRAGMA cache_size = 5", false},
      {"explain select 1", false},
      {"END", false},
      {"end transaction", false},
      {";VACUUM", false},
      {" ; ;  pragma user_version", false},
      {"SELECT 1", true},
      {"  select * from courses", true},
      {"WITH x AS (SELECT 1 AS v) SELECT v FROM x", true},
      {"INSERT INTO courses (name) VALUES ('pragma')", true},
      {"update courses set name = 'drop'", true},
      {"DELETE FROM courses", true},
      {"-- only a comment", true},
      {"", true},
      {"/* unterminated pragma", true},
      {"select 1; pragma user_version", true},  // only the beginning is examined
  };
  for (const GuardCase& c : cases) {
    Status s = check_statement_allowed(c.sql);
    EXPECT_EQ(s.ok(), c.allowed) << c.sql;
    if (!s.ok()) {
      // Every refusal carries the same text, whichever word caused it.
      EXPECT_EQ(s.error(), kStatementNotPermitted) << c.sql;
    }
  }
}

TEST_F(SqlStatementsTest, ExecuteRefusesBeforeCompiling) {
  auto conn = db->lock();
  // The text would not compile. Getting the guard's answer instead of a syntax error shows that
  // the guard ran first.
  auto r = execute_statement(conn, "  PRAGMA this is not (( even SQL", Json::array());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kStatementNotPermitted);
}

// What the authorizer stops, with the guard out of the way (query_rows has
// none), and that it is gone again once its scope ends.
TEST_F(SqlStatementsTest, AuthorizerDeniesSchemaPragmaAttachAndTransactionControl) {
  const char* denied[] = {
      "CREATE TABLE t (x)",
      "CREATE TEMP TABLE t (x)",
      "CREATE INDEX i ON courses (name)",
      "CREATE VIEW v AS SELECT 1",
      "CREATE TEMP VIEW v AS SELECT 1",
      "CREATE TRIGGER tr AFTER INSERT ON courses BEGIN SELECT 1; END",
      "CREATE VIRTUAL TABLE vt USING fts4 (x)",
      "DROP TABLE assignments",
      "DROP INDEX idx_assignments_due",
      "ALTER TABLE courses ADD COLUMN z TEXT",
      "PRAGMA user_version = 9",
      "PRAGMA foreign_keys = OFF",
      "EXPLAIN PRAGMA foreign_keys = OFF",
      "ATTACH ':memory:' AS other",
      "DETACH main",
      "BEGIN",
      "COMMIT",
      "END",
      "SAVEPOINT s",
      "RELEASE s",
      "VACUUM",
      "SELECT * FROM pragma_table_info('courses')",
      "SELECT 1; PRAGMA case_sensitive_like = 1",
  };
  {
    auto conn = db->lock();
    // Created after the lock is taken and therefore destroyed before it is released, so the
    // connection is not handed on with the authorizer still in place.
    InterfaceAuthorizer authorizer(conn);
    for (const char* sql : denied) {
      auto r = query_rows(conn, sql);
      ASSERT_FALSE(r) << sql;
      EXPECT_EQ(r.error(), kStatementNotPermitted) << sql;
    }
    // Ordinary work goes on under it.
    auto rows = query_rows(conn, "SELECT name FROM sqlite_master WHERE name = 'courses'");
    // Reading sqlite_master stays allowed: the authorizer stops changes to the schema, not looking
    // at it.
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->size(), 1u);
    auto inserted = execute_statement(conn, "INSERT INTO courses (name) VALUES ('A')", Json::array());
    EXPECT_TRUE(inserted) << inserted.error();
  }
  // None of the refused CREATE statements left an object behind in the main schema, and the table
  // named in the refused DROP is still there.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('t', 'i', 'v', 'tr', 'vt')"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'assignments'"), 1);
  EXPECT_EQ(count("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
  EXPECT_GT(count("SELECT COUNT(*) FROM pragma_table_info('courses')"), 0);
}

// ---------------------------------------------------------------------------
// Binding

struct BindCase {
  const char* param;     // JSON text of the one parameter
  const char* type;      // SQLite's typeof()
  // Compared byte for byte, so it also fixes the number format and the order of keys: {"b": 1,
  // "a": [1, 2]} is bound as text with "a" first and without blanks.
  const char* row_json;  // the value as it comes back
};

TEST_F(SqlStatementsTest, BindsJsonValuesByTheTable) {
  // The integer cases sit on the edges of a signed 64-bit value. 9223372036854775807 still fits
  // and stays an integer; one more does not, and is bound as the real 9.223372036854776e+18.
  // Likewise 2.0 and 1e2 stay real although they are whole numbers.
  const BindCase cases[] = {
      {"null", "null", "null"},
      {"true", "integer", "1"},
      {"false", "integer", "0"},
      {"-5", "integer", "-5"},
      {"2", "integer", "2"},
      {"9223372036854775807", "integer", "9223372036854775807"},
      {"-9223372036854775808", "integer", "-9223372036854775808"},
      {"9223372036854775808", "real", "9.223372036854776e+18"},
      {"18446744073709551615", "real", "1.8446744073709552e+19"},
      {"-9223372036854775809", "real", "-9.223372036854776e+18"},
      {"2.0", "real", "2.0"},
      {"1e2", "real", "100.0"},
      {"0.1", "real", "0.1"},
      {"\"text\"", "text", "\"text\""},
      {"{\"a\":1}", "text", "\"{\\\"a\\\":1}\""},
      {"{\"b\": 1, \"a\": [1, 2]}", "text", "\"{\\\"a\\\":[1,2],\\\"b\\\":1}\""},
      {"[1, \"x\", null, {\"$ref\": 0}]", "text", "\"[1,\\\"x\\\",null,{\\\"$ref\\\":0}]\""},
  };
  for (const BindCase& c : cases) {
    // The value is wrapped in an array of its own, so a case that is itself an array of four
    // elements is bound as one text parameter and not as four parameters.
    Json params = Json::array({Json::parse(c.param)});
    // For the case "2.0" this builds [{"t":"real","v":2.0}].
    std::string expected =
        std::string("[{\"t\":\"") + c.type + "\",\"v\":" + c.row_json + "}]";
    // Both columns use ?1, which counts as one parameter, so the type and the value are those of
    // the same binding.
    EXPECT_EQ(select_text("SELECT typeof(?1) AS t, ?1 AS v", params), expected) << c.param;
  }
}

// std::get throws when the variant holds another alternative, so each line checks the kind as well
// as the value.
TEST(JsonToSqlValue, GivesTheStoredKind) {
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(json_to_sql_value(Json(nullptr))));
  EXPECT_EQ(std::get<std::int64_t>(json_to_sql_value(Json(true))), 1);
  EXPECT_EQ(std::get<std::int64_t>(json_to_sql_value(Json::parse("-5"))), -5);
  // 2^64 - 1 has no exact double. The JSON value and the literal both round to 2^64, which is why
  // an exact comparison holds.
  EXPECT_EQ(std::get<double>(json_to_sql_value(Json::parse("18446744073709551615"))),
            18446744073709551615.0);
  EXPECT_EQ(std::get<double>(json_to_sql_value(Json::parse("2.0"))), 2.0);
  EXPECT_EQ(std::get<std::string>(json_to_sql_value(Json::parse("{\"a\":1}"))), "{\"a\":1}");
}

// ---------------------------------------------------------------------------
// Rows

struct RowCase {
  const char* sql;
  // The exact bytes expected, including the order of keys and the escapes.
  const char* json;
};

TEST_F(SqlStatementsTest, MapsRowsToObjectsWithSortedKeys) {
  // Keys are ordered by their bytes, so "B" comes before "a_" and "é" comes last. When a column
  // name repeats, the last value wins: 1 AS x, 2 AS x gives {"x":2}. Blobs and infinities become
  // null, since JSON has no form for an infinity.
  const RowCase cases[] = {
      {"SELECT 2 AS b, 1 AS a", R"([{"a":1,"b":2}])"},
      {"SELECT 1 AS x, 2 AS x", R"([{"x":2}])"},
      {"SELECT 1 AS x, 'y' AS y, 3 AS x", R"([{"x":3,"y":"y"}])"},
      {"SELECT 1 AS b, 2 AS B, 3 AS \"é\", 4 AS a_", R"([{"B":2,"a_":4,"b":1,"é":3}])"},
      {"SELECT x'00ff' AS blob", R"([{"blob":null}])"},
      {"SELECT NULL AS n", R"([{"n":null}])"},
      {"SELECT 9e999 AS inf, -9e999 AS ninf", R"([{"inf":null,"ninf":null}])"},
      {"SELECT 1.0 AS r, 0.1 AS s, 1e100 AS t, 1.5e-7 AS u, 123456.789 AS v",
       R"([{"r":1.0,"s":0.1,"t":1e+100,"u":1.5e-07,"v":123456.789}])"},
      {"SELECT 9223372036854775807 AS big, -1 AS neg", R"([{"big":9223372036854775807,"neg":-1}])"},
      {"SELECT 'a\"b\\c' || char(10) || char(9) || char(1) || char(127) AS s",
       "[{\"s\":\"a\\\"b\\\\c\\n\\t\\u0001\x7f\"}]"},
      {"SELECT 'é ✓ 😀 /' AS u", R"([{"u":"é ✓ 😀 /"}])"},
      {"SELECT 1 AS \"we\"\"ird\"", R"([{"we\"ird":1}])"},
      {"SELECT 1 AS v WHERE 0", "[]"},
      {"SELECT 1 AS v UNION ALL SELECT 2 UNION ALL SELECT 3", R"([{"v":1},{"v":2},{"v":3}])"},
      {"SELECT 1", R"([{"1":1}])"},
  };
  for (const RowCase& c : cases) EXPECT_EQ(select_text(c.sql), c.json) << c.sql;
}

TEST_F(SqlStatementsTest, ReplacesInvalidUtf8InText) {
  // Each bad sequence becomes U+FFFD: the cut-off pair e2 82 gives one, while c0 and af give one
  // each. The expected "B" is a separate literal because a hex escape takes in all hex digits that
  // follow, and "\xBDB" would be read as a single escape.
  const RowCase cases[] = {
      {"SELECT CAST(x'41ff42' AS TEXT) AS t", "[{\"t\":\"A\xEF\xBF\xBD" "B\"}]"},
      {"SELECT CAST(x'e282' AS TEXT) AS t", "[{\"t\":\"\xEF\xBF\xBD\"}]"},
      {"SELECT CAST(x'c3a9c0af22' AS TEXT) AS t",
       "[{\"t\":\"\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\\\"\"}]"},
  };
  for (const RowCase& c : cases) {
    EXPECT_EQ(select_text(c.sql), c.json) << c.sql;
    // Locked after select_text has returned and released its own lock; the Json reader is then
    // held to the same expectation as the text reader.
    auto conn = db->lock();
    auto rows = query_rows(conn, c.sql);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(Json(*rows).dump(), c.json) << c.sql;
  }
}

// Both row readers write the same bytes, and every REAL survives the trip
// through its text.
TEST_F(SqlStatementsTest, FastTextMatchesJsonRowsAndRoundTripsReals) {
  {
    auto conn = db->lock();
    // Fills 400 rows whose reals fall into three ranges by x % 3. random() / 7.0 stays below about
    // 1.4e18, so even the scale 1e280 gives at most about 1.4e298, which is still finite. The
    // texts carry quotes and control characters to exercise escaping.
    ASSERT_TRUE(sql::exec(conn,
                          "CREATE TEMP TABLE mix (i INTEGER, r REAL, t TEXT, b BLOB, n);"
                          "WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k "
                          "WHERE x < 400) INSERT INTO mix SELECT random(), "
                          "random() / 7.0 * (CASE x % 3 WHEN 0 THEN 1e-300 WHEN 1 THEN 1.0 "
                          "ELSE 1e280 END), printf('t%d\"%s', x, char(x % 40)), "
                          "randomblob(4), NULL FROM k;"));
  }
  auto conn = db->lock();
  // The columns are deliberately not in key order, and r appears twice under different names, so
  // both readers must sort: b, i, i2, n, r, t.
  const char* sql = "SELECT i, r, t, b, n, r AS i2 FROM mix";
  auto rows = query_rows(conn, sql);
  auto text = query_rows_json_text(conn, sql);
  ASSERT_TRUE(rows && text);
  // The table's contents are random, so there is no fixed expected text; the two readers are
  // checked against each other on the same stored rows.
  EXPECT_EQ(Json(*rows).dump(), *text);

  Json parsed = Json::parse(*text);
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn, "SELECT r FROM mix", -1, &raw, nullptr), SQLITE_OK);
  // Declared after conn, so it is destroyed first, while the connection is still locked.
  sql::StatementPtr stmt(raw);
  size_t i = 0;
  while (sqlite3_step(raw) == SQLITE_ROW) {
    ASSERT_LT(i, parsed.size());
    // Exact equality on purpose: the text must carry enough digits to give back the same double,
    // not merely a close one. Rows are paired by position, as both queries read the same table
    // without an ORDER BY.
    EXPECT_EQ(parsed[i]["r"].get<double>(), sqlite3_column_double(raw, 0));
    ++i;
  }
  // The loop also ends when a step fails, so the count makes sure that all rows were compared.
  EXPECT_EQ(i, 400u);
}

// ---------------------------------------------------------------------------
// Preparing

struct PrepareCase {
  const char* sql;
  const char* params;
  const char* outcome;  // the failure text, or the rows' JSON
};

TEST_F(SqlStatementsTest, CountsParameters) {
  // Surplus parameters are reported at the first one without a place: three values for ?1 still
  // say "Got 2, needed 1". The number needed is the highest index, so ?5 alone needs five, while ?
  // and ?1 together need one.
  const PrepareCase cases[] = {
      {"SELECT ?1 AS a", "[1, 2]", "Wrong number of parameters passed to query. Got 2, needed 1"},
      {"SELECT ?1 AS a", "[1, 2, 3]", "Wrong number of parameters passed to query. Got 2, needed 1"},
      {"SELECT ? AS a, ? AS b", "[]", "Wrong number of parameters passed to query. Got 0, needed 2"},
      {"SELECT ?5 AS a", "[1]", "Wrong number of parameters passed to query. Got 1, needed 5"},
      {"SELECT 1 AS a", "[1]", "Wrong number of parameters passed to query. Got 1, needed 0"},
      {"SELECT :x AS a, @y AS b, $z AS c", "[1, 2, 3]", R"([{"a":1,"b":2,"c":3}])"},
      {"SELECT ? AS a, ?1 AS b", "[\"x\"]", R"([{"a":"x","b":"x"}])"},
  };
  for (const PrepareCase& c : cases) {
    auto conn = db->lock();
    auto r = query_rows_json_text(conn, c.sql, Json::parse(c.params));
    EXPECT_EQ(r ? *r : r.error(), c.outcome) << c.sql << " " << c.params;
  }
}

TEST_F(SqlStatementsTest, AllowsOneStatementAndReportsCompileErrors) {
  // What follows the first statement is compiled too: blanks, comments and semicolons are
  // accepted, another statement is not. An error there quotes the remaining text, so in " SELEC 2"
  // the offset is 1, counted from just after the first semicolon.
  const PrepareCase cases[] = {
      {"SELECT 1 AS a; SELECT 2 AS b", "[]", "Multiple statements provided"},
      {"SELECT 1 AS a;;; SELECT 2 AS b", "[]", "Multiple statements provided"},
      {"SELECT 1 AS a;", "[]", R"([{"a":1}])"},
      {"SELECT 1 AS a; -- done", "[]", R"([{"a":1}])"},
      {"SELECT 1 AS a ; ; /* done */ ", "[]", R"([{"a":1}])"},
      {"SELEC 1", "[]", "near \"SELEC\": syntax error in SELEC 1 at offset 0"},
      {"SELECT 1 AS a; SELEC 2", "[]", "near \"SELEC\": syntax error in  SELEC 2 at offset 1"},
      {"SELECT * FROM nowhere", "[]", "no such table: nowhere"},
      {"", "[]", kNoStatementText},
      {"  -- nothing here", "[]", kNoStatementText},
  };
  for (const PrepareCase& c : cases) {
    auto conn = db->lock();
    auto r = query_rows_json_text(conn, c.sql, Json::parse(c.params));
    EXPECT_EQ(r ? *r : r.error(), c.outcome) << c.sql;
    auto rows = query_rows(conn, c.sql, Json::parse(c.params));
    EXPECT_EQ(rows ? Json(*rows).dump() : rows.error(), c.outcome) << c.sql;
  }
}

// SQLite reads no further than a NUL byte, so nothing after one ever runs.
TEST_F(SqlStatementsTest, TextAfterANulByteNeverRuns) {
  // The length is given because a plain literal would end at the NUL: 13 bytes of SELECT, the NUL
  // and 24 bytes after it make 38.
  const std::string sql("SELECT 1 AS a\0; DROP TABLE assignments", 38);
  ASSERT_TRUE(check_statement_allowed(sql));
  {
    auto conn = db->lock();
    InterfaceAuthorizer authorizer(conn);
    auto rows = query_rows_json_text(conn, sql);
    EXPECT_EQ(rows ? *rows : rows.error(), R"([{"a":1}])");
    // With the NUL in front, SQLite sees an empty text, so the answer is the one for no statement
    // at all.
    auto hidden = execute_statement(conn, std::string("\0DROP TABLE assignments", 23), Json::array());
    EXPECT_EQ(hidden ? "ran" : hidden.error(), kNoStatementText);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'assignments'"), 1);
}

TEST_F(SqlStatementsTest, QueryRowsRunsWritesAndAnswersWhatTheyYield) {
  // A write without RETURNING yields no rows, which is an empty array and not a failure.
  EXPECT_EQ(select_text("INSERT INTO courses (name) VALUES (?)", Json::array({"Biology"})), "[]");
  EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE name = 'Biology'"), 1);
  EXPECT_EQ(select_text("INSERT INTO courses (name) VALUES ('Art') RETURNING name"),
            R"([{"name":"Art"}])");
  // A failure while stepping answers no rows at all.
  EXPECT_EQ(failure_of_select("SELECT CASE WHEN value > 2 THEN json('{') ELSE value END AS v "
                              "FROM json_each('[1,2,3]')"),
            "malformed JSON");
}

// ---------------------------------------------------------------------------
// Executing

TEST_F(SqlStatementsTest, ExecuteAnswersCountersAndRefusesRows) {
  // One lock is held for the whole test, because the counters belong to the connection and each
  // check builds on the statement before it.
  auto conn = db->lock();
  auto first = execute_statement(conn, "INSERT INTO courses (name) VALUES (?1)", Json::array({"A"}));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->changes, 1);
  EXPECT_GT(first->last_insert_id, 0);
  EXPECT_EQ(to_json(*first).dump(),
            "{\"changes\":1,\"lastInsertId\":" + std::to_string(first->last_insert_id) + "}");

  auto second = execute_statement(conn, "INSERT INTO courses (name) VALUES ('B'), ('C')",
                                  Json::array());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->changes, 2);
  // The insert id is that of the last row: B takes the id after A, and C the one after that.
  EXPECT_EQ(second->last_insert_id, first->last_insert_id + 2);

  // Nothing inserted: the insert id stays; a read leaves the counters as they were.
  auto none = execute_statement(conn, "UPDATE courses SET name = 'Z' WHERE id < 0", Json::array());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->changes, 0);
  EXPECT_EQ(none->last_insert_id, second->last_insert_id);
  auto read = execute_statement(conn, "SELECT 1 WHERE 0", Json::array());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->changes, 0);
  EXPECT_EQ(read->last_insert_id, second->last_insert_id);

  // What counts is whether a row comes back, not that it is a SELECT: the same kind of statement
  // with WHERE 0 was accepted just before.
  auto rows = execute_statement(conn, "SELECT 1", Json::array());
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error(), kExecuteReturnedRows);

  auto bad = execute_statement(conn, "INSERT INTO courses (name, grade_rounding) VALUES ('D', 9)",
                               Json::array());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "CHECK constraint failed: grade_rounding BETWEEN 0 AND 3");
  auto multiple = execute_statement(conn, "DELETE FROM courses; DELETE FROM assignments",
                                    Json::array());
  ASSERT_FALSE(multiple);
  EXPECT_EQ(multiple.error(), kMultipleStatements);
  auto empty = execute_statement(conn, "/* nothing */", Json::array());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), kNoStatementText);
}

// ---------------------------------------------------------------------------
// References

struct RefCase {
  const char* params;
  // The statement's own position in the batch; a reference must point below it.
  size_t index;
  const char* outcome;  // resolved parameters or the failure text
};

TEST(StatementReferences, ResolvesOnlyTopLevelNonNegativeIntegerRefs) {
  // Each result is the number of changes followed by the insert id, so a reference to 0 becomes 42
  // and one to 1 becomes 77.
  const std::vector<ExecResult> earlier = {{1, 42}, {1, 77}};
  // Two results exist in each case, yet {"$ref":1} at index 1 is refused: the limit is the
  // statement's position, not the number of results. The largest unsigned value is refused as well
  // and does not wrap round to a small index. Anything that is not a top-level whole number stays
  // as it was given.
  const RefCase cases[] = {
      {R"([{"$ref":0}])", 1, "[42]"},
      {R"([{"$ref":1,"note":"x"}, "a", {"$ref":0}])", 2, R"([77,"a",42])"},
      {R"([{"$ref":-1}])", 1, R"([{"$ref":-1}])"},
      {R"([{"$ref":0.5}])", 1, R"([{"$ref":0.5}])"},
      {R"([{"$ref":0.0}])", 1, R"([{"$ref":0.0}])"},
      {R"([{"$ref":1e0}])", 1, R"([{"$ref":1.0}])"},
      {R"([{"$ref":"0"}])", 1, R"([{"$ref":"0"}])"},
      {R"([{"ref":0}])", 1, R"([{"ref":0}])"},
      {R"([[{"$ref":0}], {"x":{"$ref":0}}])", 1, R"([[{"$ref":0}],{"x":{"$ref":0}}])"},
      {R"([{"$ref":1}])", 1, "Statement 1 references a later statement"},
      {R"([{"$ref":0}])", 0, "Statement 0 references a later statement"},
      {R"([{"$ref":18446744073709551615}])", 2, "Statement 2 references a later statement"},
      {"[]", 0, "[]"},
  };
  for (const RefCase& c : cases) {
    auto r = resolve_statement_references(Json::parse(c.params), c.index, earlier);
    EXPECT_EQ(r ? r->dump() : r.error(), c.outcome) << c.params;
  }
}

}  // namespace
}  // namespace quillbee
