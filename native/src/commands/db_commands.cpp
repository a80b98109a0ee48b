// The interface's three raw-SQL commands. Each holds the connection for its
// whole run, so nothing else interleaves with a statement or a transaction;
// the interface's own statements run under the authorizer and the time limit,
// the transaction control issued on their behalf outside both (a ROLLBACK
// after a stopped statement must not be stopped in turn).
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "commands/sql_statements.h"
#include "lib/database.h"
#include "lib/sql_bounds.h"
#include "lib/sqlite.h"

namespace quillbee::commands {
namespace {

constexpr const char* kExecuteSavepoint = "interface_execute";

// A log this large after a failed write holds mostly pages of the write that
// was undone.
constexpr sqlite3_int64 kLargestKeptLog = 64 << 20;

// Leaves no transaction behind after a failed statement, whatever SQLite
// already rolled back by itself.
void roll_back_savepoint(sqlite3* db) {
  (void)sql::exec(db, std::string("ROLLBACK TO ") + kExecuteSavepoint);
  (void)sql::exec(db, std::string("RELEASE ") + kExecuteSavepoint);
  if (!sqlite3_get_autocommit(db)) (void)sql::exec(db, "ROLLBACK");
}

// Runs the interface's own statements and tells a failure by what stopped
// them: the time limit, or a function the authorizer refused.
template <class Run>
auto run_interface_statements(sqlite3* db, Run run) -> decltype(run()) {
  InterfaceAuthorizer authorizer(db);
  StatementTimeLimit limit(db, interface_statement_time_limit());
  auto outcome = run();
  if (outcome) return outcome;
  if (limit.reached()) return fail(kStatementTookTooLong);
  if (sqlite3_errcode(db) == SQLITE_TOOBIG) return fail(too_long_text());
  return authorizer.explain(outcome.failure());
}

// A write the time limit stopped (or any failed one) is rolled back, but the
// log keeps every page it wrote: gigabytes after a runaway INSERT, until the
// program ends. Once the log is that large it is copied back and emptied.
void shrink_large_log(sqlite3* db) {
  sqlite3_int64 size = 0;
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
      !log->pMethods || log->pMethods->xFileSize(log, &size) != SQLITE_OK)
    return;
  if (size > kLargestKeptLog) (void)wal_checkpoint(db, CheckpointMode::Truncate);
}

}  // namespace

CommandResult db_select(CommandContext& ctx, const CommandArgs& args) {
  auto sql = args.string("sql");
  if (!sql) return sql.failure();
  auto params = args.array("params");
  if (!params) return params.failure();
  auto database = ctx.state.current_database();
  if (!database) return database.failure();

  auto conn = (*database)->lock();
  if (auto allowed = check_statement_allowed(*sql); !allowed) return allowed.failure();
  Result<std::string> rows =
      run_interface_statements(conn, [&] {
        return query_rows_json_text(conn, *sql, *params, kLargestSelectResult);
      });
  if (!rows) {
    shrink_large_log(conn);
    return rows.failure();
  }
  return Reply{std::move(rows).value(), false};
}

CommandResult db_execute(CommandContext& ctx, const CommandArgs& args) {
  auto sql = args.string("sql");
  if (!sql) return sql.failure();
  auto params = args.array("params");
  if (!params) return params.failure();
  auto database = ctx.state.current_database();
  if (!database) return database.failure();

  auto conn = (*database)->lock();
  // A statement refused after it ran (one that yields rows, such as an
  // INSERT … RETURNING) must not leave its changes behind, so every execute
  // runs inside its own savepoint.
  if (auto begun = sql::exec(conn, std::string("SAVEPOINT ") + kExecuteSavepoint); !begun)
    return begun.failure();
  Result<ExecResult> result =
      run_interface_statements(conn, [&] { return execute_statement(conn, *sql, *params); });
  if (!result) {
    roll_back_savepoint(conn);
    shrink_large_log(conn);
    return result.failure();
  }
  if (auto released = sql::exec(conn, std::string("RELEASE ") + kExecuteSavepoint); !released) {
    roll_back_savepoint(conn);
    return released.failure();
  }
  return Reply::json(to_json(*result));
}

CommandResult db_transaction(CommandContext& ctx, const CommandArgs& args) {
  auto statements = decode_statements(args, "statements");
  if (!statements) return statements.failure();
  auto database = ctx.state.current_database();
  if (!database) return database.failure();

  auto conn = (*database)->lock();
  if (auto begun = sql::exec(conn, "BEGIN DEFERRED"); !begun) return begun.failure();
  std::vector<ExecResult> results;
  results.reserve(statements->size());
  // One time limit for the whole list: the connection is held for all of it.
  Status outcome = run_interface_statements(conn, [&]() -> Status {
    for (size_t i = 0; i < statements->size(); ++i) {
      const Statement& s = (*statements)[i];
      auto params = resolve_statement_references(s.params, i, results);
      if (!params) return params.failure();
      auto r = execute_statement(conn, s.sql, *params);
      if (!r) return r.failure();
      results.push_back(*r);
    }
    return {};
  });
  if (outcome) outcome = sql::exec(conn, "COMMIT");
  if (!outcome) {
    (void)sql::exec(conn, "ROLLBACK");
    shrink_large_log(conn);
    return outcome.failure();
  }
  OrderedJson answer = OrderedJson::array();
  for (const ExecResult& r : results) answer.push_back(to_json(r));
  return Reply::json(answer);
}

}  // namespace quillbee::commands
