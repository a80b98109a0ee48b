// The interface's raw SQL: the statement guard, the authorizer and time
// limit around its statements, single-statement execution and the statement
// list of a transaction (binding and rows are lib/sql_rows.h). Every
// operation runs on a connection its caller has locked.
#pragma once
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "lib/json.h"
#include "lib/result.h"
#include "lib/sql_rows.h"

namespace quillbee {

inline constexpr const char* kExecuteReturnedRows =
    "Execute returned results - did you mean to call query?";
inline constexpr const char* kStatementTookTooLong = "The query took too long and was stopped.";

// The largest answer of one db_select, as JSON text: many times a whole real
// database, yet a statement that yields endless rows stops long before it
// takes the machine's memory.
inline constexpr std::size_t kLargestSelectResult = 128u << 20;  // 128 MiB

// A value or statement over the connection's length limits.
std::string too_long_text();

// "The function {name} is not permitted from the interface."
std::string function_not_permitted_text(std::string_view name);

// What one statement changed, as the connection's counters report it.
struct ExecResult {
  std::int64_t changes = 0;
  std::int64_t last_insert_id = 0;
};
OrderedJson to_json(const ExecResult& r);

// One item of a transaction's statement list.
struct Statement {
  std::string sql;
  Json params = Json::array();
};

// Refuses schema, pragma, attachment and transaction-control statements by
// the first word of the text, after white space, comments and empty
// statements.
Status check_statement_allowed(std::string_view sql);

// Keeps the interface's statements from changing the schema, the
// connection's settings, attachments or transaction state whatever their
// first word, and from calling functions that reach past SQL (fts3_tokenizer
// hands out and takes raw pointers): while alive, the connection's authorizer
// denies those actions. A statement it stops fails with
// kStatementNotPermitted, or for a function with SQLite's own words, which
// explain() turns into function_not_permitted_text. Install it only around
// the interface's own statements (not around BEGIN, COMMIT or ROLLBACK
// issued on their behalf).
class InterfaceAuthorizer {
 public:
  explicit InterfaceAuthorizer(sqlite3* db);
  ~InterfaceAuthorizer();
  InterfaceAuthorizer(const InterfaceAuthorizer&) = delete;
  InterfaceAuthorizer& operator=(const InterfaceAuthorizer&) = delete;

  // The first function whose call was refused, if any.
  const std::optional<std::string>& refused_function() const { return refused_function_; }
  Failure explain(Failure failure) const;

 private:
  static int decide(void* self, int action, const char* a, const char* b, const char* c,
                    const char* d);
  sqlite3* db_;
  std::optional<std::string> refused_function_;
};

// How long one command's statements may run: generous, so that a long query
// on a large database still finishes, yet a runaway statement cannot hold the
// connection (and the window) for ever. Process-wide so tests can shorten it.
inline constexpr std::chrono::milliseconds kInterfaceStatementTimeLimit{30000};
std::chrono::milliseconds interface_statement_time_limit();
void set_interface_statement_time_limit(std::chrono::milliseconds limit);

// While alive, stops any statement of the connection once `limit` has passed
// since construction: the statement fails with SQLITE_INTERRUPT (inside an
// explicit transaction SQLite may roll the transaction back). Install it only
// around the interface's own statements, never around backups, exports or
// migrations, and end it before the ROLLBACK that follows a stopped statement.
class StatementTimeLimit {
 public:
  StatementTimeLimit(sqlite3* db, std::chrono::steady_clock::duration limit);
  ~StatementTimeLimit();
  StatementTimeLimit(const StatementTimeLimit&) = delete;
  StatementTimeLimit& operator=(const StatementTimeLimit&) = delete;

  // Whether a statement was stopped because the limit passed.
  bool reached() const { return reached_; }

 private:
  static int check(void* self);
  sqlite3* db_;
  std::chrono::steady_clock::time_point deadline_;
  bool reached_ = false;
};

// Guards, runs one statement that must yield no row, and answers the
// connection's counters right after it.
Result<ExecResult> execute_statement(sqlite3* db, std::string_view sql, const Json& params);

// Replaces each top-level parameter {"$ref": k} (k a non-negative integer) of
// statement `index` by the last insert id of earlier statement k.
Result<Json> resolve_statement_references(const Json& params, std::size_t index,
                                          const std::vector<ExecResult>& earlier);

// Decodes the statement list under `key`: objects {sql, params?} or arrays
// [sql] / [sql, params], with the decoder's texts for what does not fit.
Result<std::vector<Statement>> decode_statements(const CommandArgs& args,
                                                 const std::string& key);

}  // namespace quillbee
