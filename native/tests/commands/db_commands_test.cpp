// The three raw-SQL commands through the dispatcher, on a migrated database.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "commands/app_state.h"
#include "commands/sql_statements.h"
#include "lib/sqlite.h"
#include "sql_test_support.h"

namespace quillbee {
namespace {

using testing_support::body_or_failure;
using testing_support::failure_or_body;
using testing_support::SqlCommandsEnv;

class DbCommandsTest : public ::testing::Test {
 protected:
  SqlCommandsEnv env;

  // Success and failure share one string: a failure comes back as its text behind "FAILED: ", so a
  // single comparison covers both.
  std::string select(const std::string& sql, const Json& params = Json::array()) {
    return body_or_failure(env.call("db_select", {{"sql", sql}, {"params", params}}));
  }
  // Hands back the result itself, so a test can ask whether it succeeded, read the body or compare
  // the error.
  CommandResult execute(const std::string& sql, const Json& params = Json::array()) {
    return env.call("db_execute", {{"sql", sql}, {"params", params}});
  }
  CommandResult transaction(const Json& statements) {
    return env.call("db_transaction", {{"statements", statements}});
  }
  // Answers -1 when the query fails. No COUNT yields that, so a failed query cannot pass for an
  // empty table.
  long long count(const std::string& sql) {
    auto conn = env.database()->lock();
    auto r = sql::query_int(conn, sql);
    return r ? *r : -1;
  }
};

TEST_F(DbCommandsTest, SelectAnswersRowObjects) {
  ASSERT_TRUE(execute("INSERT INTO courses (id, name, credits) VALUES (7, 'Chemistry', 4.0)"));
  // Two columns are called name here, and the later one wins: the reply holds the id 7, not
  // 'Chemistry'. Keys come out in alphabetical order rather than in the order selected, and 4.0
  // keeps its decimal point.
  EXPECT_EQ(select("SELECT name, id, credits, deleted_at, id AS name FROM courses WHERE id = ?",
                   Json::array({7})),
            R"([{"credits":4.0,"deleted_at":null,"id":7,"name":7}])");
}

// db_select does not demand a reading statement. The INSERT runs to its end, and since it produces
// no rows the answer is an empty list.
TEST_F(DbCommandsTest, SelectOfAnInsertInsertsAndAnswersNothing) {
  EXPECT_EQ(select("INSERT INTO courses (name) VALUES (?)", Json::array({"History"})), "[]");
  EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE name = 'History'"), 1);
}

TEST_F(DbCommandsTest, SelectAnswersInvalidUtf8AsReplacementCharacters) {
  // The bytes are M, a, C0, t, h and a hyphen. C0 can never begin a valid UTF-8 character, so that
  // one byte becomes U+FFFD (EF BF BD) and the t after it survives.
  ASSERT_TRUE(execute("INSERT INTO courses (name) VALUES (CAST(x'4d61c074682d' AS TEXT))"));
  EXPECT_EQ(select("SELECT name FROM courses"), "[{\"name\":\"Ma\xEF\xBF\xBDth-\"}]");
}

TEST_F(DbCommandsTest, GuardAndAuthorizerRefuseThroughEveryCommand) {
  // The keyword stands behind spaces, mixed case, an empty comment, a line comment, EXPLAIN or an
  // empty statement, so a comparison of the first characters alone would let some of these
  // through.
  const char* refused[] = {"  PRAGMA user_version", "PrAgMa user_version = 1", "VACUUM",
                           "/**/pragma user_version", "-- x\nDROP TABLE courses",
                           "EXPLAIN PRAGMA foreign_keys = OFF", "END", ";VACUUM"};
  for (const char* sql : refused) {
    EXPECT_EQ(failure_or_body(env.call("db_select", {{"sql", sql}, {"params", Json::array()}})),
              kStatementNotPermitted)
        << sql;
    EXPECT_EQ(failure_or_body(execute(sql)), kStatementNotPermitted) << sql;
    // Inside a transaction the refusal has the same plain text as from the other two commands,
    // with no statement number added.
    EXPECT_EQ(failure_or_body(transaction(Json::array({Json::object({{"sql", sql}})}))),
              kStatementNotPermitted)
        << sql;
  }
  // Past the guard, the authorizer stops the table-valued pragma functions.
  EXPECT_EQ(failure_or_body(env.call(
                "db_select",
                {{"sql", "SELECT name FROM pragma_table_info('courses')"}, {"params", Json::array()}})),
            kStatementNotPermitted);
  EXPECT_EQ(count("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'courses'"), 1);
  // Once a command is over the connection is as free as before.
  auto conn = env.database()->lock();
  // Writes the version that is already stored, so this tests permission without altering anything.
  // It would fail if a command left its restrictions on the shared connection.
  EXPECT_TRUE(sql::exec(conn, "PRAGMA user_version = " + std::to_string(kSchemaVersion)));
}

// A leading WITH can introduce a write as well as a read, so it must not be refused for the word
// alone. The recursion ends by itself: 1 and 2 each add a row, and 3 fails x < 3.
TEST_F(DbCommandsTest, SelectAllowsHarmlessLeadingWith) {
  EXPECT_EQ(select("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3) "
                   "SELECT x FROM n"),
            R"([{"x":1},{"x":2},{"x":3}])");
}

TEST_F(DbCommandsTest, ExecuteAnswersExecResult) {
  // One bound value fills both uses of ?1, so a single parameter inserts two rows and changes is
  // 2. lastInsertId belongs to the second row, which has the highest id.
  auto inserted = execute("INSERT INTO courses (name) VALUES (?1), (?1)", Json::array({"Art"}));
  ASSERT_TRUE(inserted) << inserted.error();
  long long last = count("SELECT MAX(id) FROM courses");
  EXPECT_EQ(inserted->body, "{\"changes\":2,\"lastInsertId\":" + std::to_string(last) + "}");

  // A SELECT that finds nothing is accepted by db_execute. SQLite keeps its change count and last
  // insert id until another write, so the reply repeats the numbers of the INSERT before it.
  auto read = execute("SELECT id FROM courses WHERE id < 0");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->body, "{\"changes\":2,\"lastInsertId\":" + std::to_string(last) + "}");

  EXPECT_EQ(failure_or_body(execute("SELECT id FROM courses")), kExecuteReturnedRows);
  // This statement would also return a row, but the wrong number of parameters is reported first,
  // so the count is checked before the statement runs.
  EXPECT_EQ(failure_or_body(execute("SELECT ?1", Json::array({1, 2}))),
            "Wrong number of parameters passed to query. Got 2, needed 1");
  EXPECT_EQ(failure_or_body(execute("SELECT 1; SELECT 2")), kMultipleStatements);
}

TEST_F(DbCommandsTest, ExecuteThatYieldsRowsLeavesNoChangeBehind) {
  // SQLite makes all the changes of a RETURNING statement before it hands out the first row. By
  // the time the row is noticed 'Ghost' is already inserted, so refusing the statement has to undo
  // it as well.
  EXPECT_EQ(failure_or_body(execute("INSERT INTO courses (name) VALUES ('Ghost') RETURNING id")),
            kExecuteReturnedRows);
  EXPECT_EQ(count("SELECT COUNT(*) FROM courses"), 0);
  // A RETURNING statement that yields nothing is an ordinary execute.
  auto quiet = execute("UPDATE courses SET name = 'x' WHERE id < 0 RETURNING id");
  EXPECT_TRUE(quiet) << quiet.error();
  // And the connection is back in autocommit either way.
  auto conn = env.database()->lock();
  // Autocommit is off while a transaction is open. One left behind here would swallow the commands
  // that follow on this connection.
  EXPECT_TRUE(sqlite3_get_autocommit(conn));
}

TEST_F(DbCommandsTest, TransactionBindsReferencesToEarlierInsertIds) {
  // A $ref holds the position, counted from 0, of an earlier statement whose insert id is to be
  // bound; further keys beside it are ignored. A statement may be a map or an array of the SQL and
  // its parameters, and the array may leave the parameters out.
  auto r = transaction(Json::parse(R"j([
    {"sql": "INSERT INTO courses (name) VALUES (?)", "params": ["Physics"]},
    {"sql": "INSERT INTO assignments (course_id, title) VALUES (?, ?)",
     "params": [{"$ref": 0, "ignored": true}, "Lab report"]},
    ["UPDATE courses SET term = 'Fall' WHERE id = ?", [{"$ref": 0}]],
    ["INSERT INTO courses (name) VALUES ('Music')"]
  ])j"));
  ASSERT_TRUE(r) << r.error();
  long long course = count("SELECT id FROM courses WHERE name = 'Physics'");
  long long assignment = count("SELECT id FROM assignments");
  long long music = count("SELECT id FROM courses WHERE name = 'Music'");
  EXPECT_EQ(count("SELECT course_id FROM assignments"), course);
  EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE term = 'Fall'"), 1);
  // The zeros only hold the shape of the reply; the real ids are read from the tables and filled
  // in below.
  Json expected = Json::parse(R"([{"changes":1,"lastInsertId":0},{"changes":1,"lastInsertId":0},
                                  {"changes":1,"lastInsertId":0},{"changes":1,"lastInsertId":0}])");
  expected[0]["lastInsertId"] = course;
  expected[1]["lastInsertId"] = assignment;
  // The third statement is an UPDATE, which leaves SQLite's last insert id alone, so it repeats
  // the id of the assignment inserted before it.
  expected[2]["lastInsertId"] = assignment;
  expected[3]["lastInsertId"] = music;
  EXPECT_EQ(r->body, expected.dump());
}

// The shop's purchase: each statement depends on the one just before it having inserted, read
// through changes() of the same connection, so the list must run back to back on it.
TEST_F(DbCommandsTest, TransactionStatementsSeeTheChangesOfTheOneBefore) {
  // The first statement takes 20 only if the sum reaches 20 and the item is not owned. The second
  // adds the item only if the first changed one row, and the third logs it only if the second did.
  // Any write slipped in between would change what changes() answers.
  const Json purchase = Json::parse(R"j([
    {"sql": "INSERT INTO rewards (amount, reason) SELECT ?1, ?2 WHERE (SELECT COALESCE(SUM(amount), 0) FROM rewards) >= ?3 AND NOT EXISTS (SELECT 1 FROM owned_items WHERE item_key = ?4)",
     "params": [-20, "Bought Party hat", 20, "partyhat"]},
    {"sql": "INSERT OR IGNORE INTO owned_items (item_key) SELECT ?1 WHERE changes() = 1 AND (SELECT reason FROM rewards WHERE id = last_insert_rowid()) = ?2",
     "params": ["partyhat", "Bought Party hat"]},
    {"sql": "INSERT INTO activity (kind, entity, entity_id, course_id, summary) SELECT 'shop', 'owned_items', NULL, NULL, ?1 WHERE changes() = 1",
     "params": ["Bought Party hat for 20 bones"]}
  ])j");
  ASSERT_TRUE(execute("INSERT INTO rewards (amount, reason) VALUES (19, 'seed')"));
  // With 19 in the table, 19 >= 20 fails and the first statement inserts nothing. changes() is
  // then 0, so the other two insert nothing either. The transaction still succeeds: a purchase
  // that falls short is no error, and only the counts tell.
  auto short_of_bones = transaction(purchase);
  ASSERT_TRUE(short_of_bones) << short_of_bones.error();
  EXPECT_EQ(count("SELECT COUNT(*) FROM owned_items"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM activity"), 0);

  // 19 + 1 = 20 just meets the price, and the inserted -20 brings the sum back to 0.
  ASSERT_TRUE(execute("INSERT INTO rewards (amount, reason) VALUES (1, 'seed')"));
  auto bought = transaction(purchase);
  ASSERT_TRUE(bought) << bought.error();
  EXPECT_EQ(count("SELECT COALESCE(SUM(amount), 0) FROM rewards"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM owned_items WHERE item_key = 'partyhat'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM activity WHERE kind = 'shop'"), 1);
}

TEST_F(DbCommandsTest, NonReferencesBindAsJsonText) {
  // Only a whole number from 0 up counts as a reference. The first INSERT gives position 0 a real
  // id, so the string "0" would have something to point at if it were taken for a number. Each of
  // these objects is stored as its own JSON text instead.
  auto r = transaction(Json::parse(R"j([
    {"sql": "INSERT INTO courses (name) VALUES ('Base')"},
    {"sql": "INSERT INTO courses (name) VALUES (?)", "params": [{"$ref": -1}]},
    {"sql": "INSERT INTO courses (name) VALUES (?)", "params": [{"$ref": 0.5}]},
    {"sql": "INSERT INTO courses (name) VALUES (?)", "params": [{"$ref": "0"}]}
  ])j"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(select("SELECT name FROM courses ORDER BY id"),
            R"([{"name":"Base"},{"name":"{\"$ref\":-1}"},{"name":"{\"$ref\":0.5}"},)"
            R"({"name":"{\"$ref\":\"0\"}"}])");
}

TEST_F(DbCommandsTest, FirstFailureRollsBackTheWholeTransaction) {
  // This row gives the 'Twice' case an id to collide with and the SELECT case a row to return. It
  // must also outlive every rollback below.
  ASSERT_TRUE(execute("INSERT INTO courses (id, name) VALUES (1, 'Kept')"));
  const char* insert = "INSERT INTO courses (name) VALUES ('Lost')";
  struct Case {
    const char* second;
    std::string text;
  };
  // Each case is the second statement, at position 1. A $ref of 1 therefore points at the
  // statement itself, which is refused as a later one: only smaller positions have an insert id
  // yet.
  const Case cases[] = {
      {R"j({"sql": "INSERT INTO courses (name) VALUES (?)", "params": [{"$ref": 1}]})j",
       "Statement 1 references a later statement"},
      {R"j({"sql": "INSERT INTO courses (id, name) VALUES (1, 'Twice')"})j",
       "UNIQUE constraint failed: courses.id"},
      {R"j({"sql": "INSERT INTO assignments (title, priority) VALUES ('t', 7)"})j",
       "CHECK constraint failed: priority BETWEEN 0 AND 3"},
      {R"({"sql": "SELECT * FROM courses"})", kExecuteReturnedRows},
      {R"({"sql": "DROP TABLE assignments"})", kStatementNotPermitted},
      {R"j({"sql": "SELECT 1 FROM pragma_table_info('courses')"})j", kStatementNotPermitted},
      {R"({"sql": "DELETE FROM courses", "params": [1]})",
       "Wrong number of parameters passed to query. Got 1, needed 0"},
  };
  for (const Case& c : cases) {
    Json step = Json::object({{"sql", insert}});
    // The failing statement stands between two good INSERTs: the first has to be undone and the
    // last must not take effect. Either would show up as a 'Lost' row in the select below.
    Json list = Json::array({step, Json::parse(c.second), step});
    EXPECT_EQ(failure_or_body(transaction(list)), c.text) << c.second;
    EXPECT_EQ(select("SELECT id, name FROM courses"), R"([{"id":1,"name":"Kept"}])");
    EXPECT_EQ(count("SELECT COUNT(*) FROM assignments"), 0);
    // The lock lasts only to the end of this round, before the next case sends its transaction.
    auto conn = env.database()->lock();
    EXPECT_TRUE(sqlite3_get_autocommit(conn));
  }
}

TEST_F(DbCommandsTest, EmptyTransactionAnswersEmptyList) {
  // Having nothing to run is a success with no results, not a failure.
  EXPECT_EQ(body_or_failure(transaction(Json::array())), "[]");
}

// The body is kept as text because a parsed JSON object holds one value for each key, so the
// duplicated keys these cases need would be gone before the command saw them.
struct DecodeCase {
  const char* body;
  const char* outcome;  // the failure text, or "ok"
};

TEST_F(DbCommandsTest, DecodesStatementItems) {
  const std::string prefix = "invalid args `statements` for command `db_transaction`: ";
  // The accepted statements end in WHERE 0 so that they return no rows; otherwise they would be
  // refused for that reason and say nothing about decoding. Unknown keys may repeat, and a
  // repeated sql inside one of them does not count as the statement's own.
  const DecodeCase cases[] = {
      {R"({"statements":[{"sql":"SELECT 1 WHERE 0","sql":"SELECT 2 WHERE 0"}]})",
       "duplicate field `sql`"},
      {R"({"statements":[{"sql":"SELECT 1 WHERE 0"},{"params":[],"sql":"SELECT 1 WHERE 0","params":[]}]})",
       "duplicate field `params`"},
      // An ignored key written twice does not hide a duplicated `sql`.
      {R"({"statements":[{"a":1,"a":2,"sql":"SELECT 1 WHERE 0","sql":"SELECT 1 WHERE 0"}]})",
       "duplicate field `sql`"},
      {R"({"statements":[{"params":[]}]})", "missing field `sql`"},
      {R"({"statements":[{"sql":"SELECT 1 WHERE 0","params":null}]})",
       "invalid type: null, expected a sequence"},
      {R"({"statements":[{"sql":"SELECT 1 WHERE 0","params":{"a":1}}]})",
       "invalid type: map, expected a sequence"},
      {R"({"statements":[{"sql":5}]})", "invalid type: integer `5`, expected a string"},
      {R"({"statements":[[]]})", "invalid length 0, expected 1 or 2 elements"},
      {R"({"statements":[["SELECT 1 WHERE 0",[],[]]]})", "invalid length 3, expected 1 or 2 elements"},
      {R"({"statements":[[5]]})", "invalid type: integer `5`, expected a string"},
      {R"({"statements":[["SELECT 1 WHERE 0",null]]})", "invalid type: null, expected a sequence"},
      {R"({"statements":["SELECT 1"]})",
       "invalid type: string \"SELECT 1\", expected a map or a sequence"},
      {R"({"statements":{}})", "invalid type: map, expected a sequence"},
      {R"({})", "command db_transaction missing required key statements"},
      {R"({"statements":[{"sql":"SELECT 1 WHERE 0","other":1,"other":2}]})", "ok"},
      {R"({"statements":[["SELECT ? WHERE 0",[1]],["SELECT 1 WHERE 0"]]})", "ok"},
      {R"({"statements":[{"sql":"SELECT 1 WHERE 0","extra":{"sql":1,"sql":2}}]})", "ok"},
  };
  for (const DecodeCase& c : cases) {
    auto r = env.call_raw("db_transaction", c.body);
    // Every failure names the argument and the command first, even when statements is missing
    // altogether; only the reason after that differs.
    std::string expected = std::string(c.outcome) == "ok" ? "ok" : prefix + c.outcome;
    EXPECT_EQ(r ? "ok" : r.error(), expected) << c.body;
  }
}

TEST_F(DbCommandsTest, SelectAndExecuteDecodeTheirArguments) {
  // params must be present here even when there is nothing to bind, unlike in a statement of
  // db_transaction, which may leave it out.
  EXPECT_EQ(failure_or_body(env.call_raw("db_select", R"({"sql":"SELECT 1"})")),
            "invalid args `params` for command `db_select`: command db_select missing required "
            "key params");
  EXPECT_EQ(failure_or_body(env.call_raw("db_select", R"({"sql":"SELECT 1","params":{}})")),
            "invalid args `params` for command `db_select`: invalid type: map, expected a "
            "sequence");
  EXPECT_EQ(failure_or_body(env.call_raw("db_execute", R"({"sql":1,"params":[]})")),
            "invalid args `sql` for command `db_execute`: invalid type: integer `1`, expected a "
            "string");
}

TEST_F(DbCommandsTest, FtsTokenizerAndExtensionLoadingAreRefusedInEveryForm) {
  // The text gives the function's own lower-case name, also for the call below that spells it
  // FTS3_Tokenizer.
  const std::string tokenizer = "The function fts3_tokenizer is not permitted from the interface.";
  struct Case {
    const char* command;
    Json args;
    std::string text;
  };
  // Calls in a subquery, inside another function, in the source of an INSERT and behind WHERE 0
  // are all refused. The last kind returns no row, so the refusal must not wait for one.
  const Case cases[] = {
      // One argument answers a pointer into the library.
      {"db_select",
       {{"sql", "SELECT hex(fts3_tokenizer(?1)) AS p"}, {"params", Json::array({"simple"})}},
       tokenizer},
      // Two arguments install one, a bound second argument whatever the setting.
      {"db_select",
       {{"sql", "SELECT fts3_tokenizer(?1, ?2)"}, {"params", Json::array({"evil", "AAAAAAAA"})}},
       tokenizer},
      {"db_select",
       {{"sql", "SELECT (SELECT FTS3_Tokenizer('porter')) AS p"}, {"params", Json::array()}},
       tokenizer},
      {"db_execute",
       {{"sql", "SELECT fts3_tokenizer(?1) WHERE 0"}, {"params", Json::array({"simple"})}},
       tokenizer},
      {"db_execute",
       {{"sql", "INSERT INTO courses (name) SELECT hex(fts3_tokenizer(?1))"},
        {"params", Json::array({"simple"})}},
       tokenizer},
      {"db_transaction",
       {{"statements", Json::parse(R"j([["INSERT INTO courses (name) VALUES ('Lost')"],
                                        ["SELECT fts3_tokenizer('x', 'AAAAAAAA') WHERE 0"]])j")}},
       tokenizer},
      {"db_select",
       {{"sql", "SELECT load_extension('/tmp/nothing.so') AS x"}, {"params", Json::array()}},
       "The function load_extension is not permitted from the interface."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure_or_body(env.call(c.command, c.args)), c.text) << c.args.dump();
  // Zero covers both the INSERT that calls the function itself and the harmless INSERT listed
  // before the refused statement in the transaction.
  EXPECT_EQ(count("SELECT COUNT(*) FROM courses"), 0);
  // Other functions are untouched.
  EXPECT_EQ(select("SELECT upper(?1) AS u, hex('A') AS h", Json::array({"a"})),
            R"([{"h":"41","u":"A"}])");

  auto conn = env.database()->lock();
  // Passing -1 to sqlite3_db_config leaves the setting as it is and only reports it. The starting
  // -1 is no possible report, so the 0 below really comes from SQLite.
  int enabled = -1;
  sqlite3_db_config(conn, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &enabled);
  EXPECT_EQ(enabled, 0);
  // Nothing was registered by the refused two-argument call.
  auto looked_up = sql::query_text(conn, "SELECT fts3_tokenizer('evil')");
  // Outside the commands the one-argument form may run, so this failure is SQLite's own lookup
  // finding no such name rather than a refusal.
  ASSERT_FALSE(looked_up);
  EXPECT_EQ(looked_up.error(), "unknown tokenizer: evil");
}

// A time limit that has passed as soon as a command starts: the first look
// at the clock, a thousand steps into a statement, stops it, so the test
// waits on nothing.
class PassedStatementTimeLimit {
 public:
  PassedStatementTimeLimit() : saved_(interface_statement_time_limit()) {
    set_interface_statement_time_limit(std::chrono::milliseconds(0));
  }
  // The limit is a setting outside this object, so it is put back even when a failed ASSERT leaves
  // the test early. Otherwise later tests would run with no time at all.
  ~PassedStatementTimeLimit() { set_interface_statement_time_limit(saved_); }

 private:
  std::chrono::milliseconds saved_;
};

TEST_F(DbCommandsTest, RunawayStatementsStopAtTheTimeLimitAndLeaveNothingBehind) {
  PassedStatementTimeLimit limit;
  // The recursion has no WHERE to end it, so only the time limit can.
  const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) ";
  const std::string stopped = "The query took too long and was stopped.";
  // count(*) gives its first row only after reading all of them, which never happens here. The
  // stop must therefore come while a row is still being worked out, not between rows.
  EXPECT_EQ(select(endless + "SELECT count(*) FROM c"), "FAILED: " + stopped);
  EXPECT_EQ(failure_or_body(execute("INSERT INTO courses (name) " + endless + "SELECT 'n' || x FROM c")),
            stopped);
  // The first INSERT finishes before the second is stopped, so it has to be rolled back along with
  // the rows already written.
  EXPECT_EQ(failure_or_body(transaction(Json::array(
                {Json::array({"INSERT INTO courses (name) VALUES ('Lost')"}),
                 Json::array({"INSERT INTO courses (name) " + endless + "SELECT 'n' || x FROM c"})}))),
            stopped);
  EXPECT_EQ(count("SELECT COUNT(*) FROM courses"), 0);
  // A statement that ends before the first look at the clock still runs.
  EXPECT_EQ(select("SELECT 1 AS one"), R"([{"one":1}])");

  // The limit is the interface's alone: once the command is over, the same
  // connection runs a statement of many thousand steps to its end.
  auto conn = env.database()->lock();
  EXPECT_TRUE(sqlite3_get_autocommit(conn));
  // The zero limit is still set at this point, as its guard lives to the end of the test. Counting
  // to 100000 would be stopped at once if the check stayed on the connection after a command.
  auto counted = sql::query_int(conn, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                                      "FROM c WHERE x < 100000) SELECT count(*) FROM c");
  ASSERT_TRUE(counted) << counted.error();
  EXPECT_EQ(*counted, 100000);
}

// One function call is one step of a statement, so the time limit cannot stop
// it: on the longest values the connection allows, the slowest calls the
// interface may make must still end well inside the limit, with the right
// answer. (A generous bound: the limit itself.)
TEST_F(DbCommandsTest, SingleCallsOnTheLongestValuesEndInsideTheTimeLimit) {
  // printf stops one byte short of the limit.
  const std::string longest = "(SELECT printf('%.*c', 8388000, 'a'))";
  // The b at the end never occurs in the long text, so a search can match a long run of a's and
  // still fail at each position.
  const std::string half = "(printf('%.*c', 4194000, 'a') || 'b')";
  // For trim, the character to match comes last, after 4194000 others. The LIKE and GLOB patterns
  // are 1 + 497 + 2 = 500 characters, the longest that is accepted. rows holds the correct answer,
  // so a call that is fast but wrong fails too.
  struct Case {
    const char* what;
    std::string sql;
    std::string rows;
  } cases[] = {
      {"instr", "SELECT instr(" + longest + ", " + half + ") AS v", R"([{"v":0}])"},
      {"replace", "SELECT length(replace(" + longest + ", " + half + ", 'x')) AS v",
       R"([{"v":8388000}])"},
      {"trim", "SELECT length(trim(" + longest + ", printf('%.*c', 4194000, 'b') || 'a')) AS v",
       R"([{"v":0}])"},
      {"LIKE", "SELECT " + longest + " LIKE '%' || printf('%.*c', 497, 'a') || 'b%' AS v",
       R"([{"v":0}])"},
      {"GLOB", "SELECT " + longest + " GLOB '*' || printf('%.*c', 497, 'a') || 'b*' AS v",
       R"([{"v":0}])"},
  };
  for (const Case& c : cases) {
    // The steady clock does not jump when the system time is set, so such a change cannot spoil
    // the measurement.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(select(c.sql), c.rows) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - started, kInterfaceStatementTimeLimit) << c.what;
  }
}

// Past the limits: a value longer than any field keeps, a pattern longer than
// any search, and a result larger than can be answered at once each fail with
// a sentence instead of taking the machine's memory.
TEST_F(DbCommandsTest, ValuesPatternsAndResultsPastTheirLimitsFailWithASentence) {
  // A failure here would otherwise print megabytes of rows.
  auto select = [this](const std::string& sql) { return this->select(sql).substr(0, 200); };
  // Each half fits by itself; joined they make 10000000 bytes, past the 8388608 that one value may
  // have.
  EXPECT_EQ(select("SELECT printf('%.*c', 5000000, 'x') || printf('%.*c', 5000000, 'x') AS x"),
            "FAILED: A value in this query is longer than 8 MB, more than Quillbee keeps in one "
            "field.");
  // SQLite's printf answers NULL for a text it may not make.
  EXPECT_EQ(select("SELECT printf('%.*c', 999999999, 'x') AS x"), R"([{"x":null}])");
  EXPECT_EQ(select("SELECT zeroblob(9000000) AS x"),
            "FAILED: A value in this query is longer than 8 MB, more than Quillbee keeps in one "
            "field.");
  EXPECT_EQ(select("SELECT 'a' LIKE printf('%.*c', 501, '%') AS x"),
            "FAILED: LIKE or GLOB pattern too complex");
  // Each value is well within the limit for a field, but 200 rows of 1000000 bytes make 200 MB, so
  // it is the total that has to be refused.
  EXPECT_EQ(select("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 200) "
                   "SELECT printf('%.*c', 1000000, 'x') AS x FROM r"),
            "FAILED: The result of this query is larger than 128 MB, more than can be answered at "
            "once.");
  // Up to the limits everything still works.
  EXPECT_EQ(select("SELECT length(zeroblob(8388608)) AS n"), R"([{"n":8388608}])");
  EXPECT_EQ(select("SELECT 'abc' LIKE printf('%.*c', 500, '%') AS x"), R"([{"x":1}])");
}

// A write that failed after filling the log with pages must not leave the log
// at that size: it is emptied once the write is undone.
TEST_F(DbCommandsTest, FailedLargeWriteLeavesNoLargeLog) {
  // The thousand rows of 100000 bytes come first, about 100 MB, and the row with the NULL title
  // last. The failure thus arrives only after the pages have been written.
  const std::string large_then_failing =
      "INSERT INTO notes (title, body) "
      "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1000) "
      "SELECT 'n', printf('%.*c', 100000, 'x') FROM r UNION ALL SELECT NULL, ''";
  EXPECT_EQ(failure_or_body(execute(large_then_failing)), "NOT NULL constraint failed: notes.title");
  EXPECT_EQ(failure_or_body(transaction(Json::array({Json::array({large_then_failing})}))),
            "NOT NULL constraint failed: notes.title");
  EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 0);
  std::error_code ec;
  // The log may not exist at all. The error code keeps that from throwing, and a missing log
  // counts as size 0 below.
  const auto log_size = std::filesystem::file_size(env.paths().db_path.string() + "-wal", ec);
  // The bound is 64 * 1048576 = 67108864 bytes, less than the text of a single attempt, so a log
  // still holding one would exceed it.
  EXPECT_LE(ec ? 0 : log_size, 64u << 20);
}

TEST(DbCommandsWithoutDatabase, AnswerNotAvailableAfterDecoding) {
  SqlCommandsEnv env(/*with_database=*/false);
  // These arguments all decode, so the missing database is the only thing left to fail on, even
  // for an empty list of statements.
  const char* ok_bodies[][2] = {
      {"db_select", R"({"sql":"SELECT 1","params":[]})"},
      {"db_execute", R"({"sql":"SELECT 1","params":[]})"},
      {"db_transaction", R"({"statements":[]})"},
  };
  for (auto& c : ok_bodies)
    EXPECT_EQ(failure_or_body(env.call_raw(c[0], c[1])), kDataNotAvailable) << c[0];
  // Arguments that do not decode are reported as such even without a database, so decoding comes
  // before the database is asked for.
  EXPECT_EQ(failure_or_body(env.call_raw("db_transaction", R"({"statements":[[]]})")),
            "invalid args `statements` for command `db_transaction`: invalid length 0, expected 1 "
            "or 2 elements");
}

}  // namespace
}  // namespace quillbee
