// Running one statement with parameters bound from JSON and reading its rows
// as JSON objects (keys in ascending byte order, the rightmost of same-named
// columns winning). The SQL commands and the exports both read rows here, so
// a value is the same whichever of them answers it. Every operation runs on
// a connection its caller has locked.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"
#include "lib/sqlite.h"

namespace quillbee {

// Only an authorizer answers SQLITE_AUTH; what it stops reads this, whoever
// installed it.
inline constexpr const char* kStatementNotPermitted =
    "This statement is not permitted from the interface.";
inline constexpr const char* kMultipleStatements = "Multiple statements provided";

// A parameter as SQLite stores it: NULL, INTEGER, REAL or TEXT.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

SqlValue json_to_sql_value(const Json& value);

// A compiled statement with the parameter values it points into; the values
// are declared first so that they outlive the statement.
struct PreparedStatement {
  std::vector<SqlValue> values;
  sql::StatementPtr stmt;  // null when the text held no statement
};

// Compiles exactly one statement (a second one fails with
// kMultipleStatements) and binds positional parameters from a JSON array,
// whose length must match the statement's.
Result<PreparedStatement> prepare_statement(sqlite3* db, std::string_view sql, const Json& params);
// The failure of a step that answered `rc`.
Failure statement_step_failure(sqlite3* db, int rc);
// The failure for a text that held no statement at all.
inline constexpr const char* kNoStatementText = "There is no SQL statement to run.";
Failure no_statement_failure();

// Runs one statement with positional parameters (a JSON array) and answers
// its rows. No guard and no read-only check: callers decide what may run.
Result<std::vector<Json>> query_rows(sqlite3* db, std::string_view sql,
                                     const Json& params = Json::array());

// The same rows written straight to JSON array text, byte for byte what
// dumping query_rows' answer compactly gives, without building JSON values.
// A text that grows past `max_bytes` stops the statement and fails with
// result_too_large_text(max_bytes).
Result<std::string> query_rows_json_text(sqlite3* db, std::string_view sql,
                                         const Json& params = Json::array(),
                                         std::size_t max_bytes = SIZE_MAX);

// "The result of this query is larger than {n} MB, more than can be answered at once."
std::string result_too_large_text(std::size_t max_bytes);

}  // namespace quillbee
