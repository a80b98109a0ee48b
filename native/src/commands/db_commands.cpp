// The interface's three raw-SQL commands. Each holds the connection for its
// whole run, so nothing else interleaves with a statement or a transaction
// (nor with the safety backup a transaction may ask to be made first);
// the interface's own statements run under the authorizer and the time limit,
// the transaction control issued on their behalf outside both (a ROLLBACK
// after a stopped statement must not be stopped in turn).
#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "backup/backup_settings.h"
#include "backup/backup_status.h"
#include "backup/create_backup.h"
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

// A safety backup taken before the statements of a transaction run: its
// snapshot is taken on the connection first; the backup is then made of it,
// flushed, checked and put in place (and recorded) on a thread of its own
// while the statements run on the connection, and they may commit only once
// all of that has succeeded.
class SafetyBackup {
 public:
  SafetyBackup(sqlite3* conn, const DataPaths& paths, const std::string& reason)
      : backup_(paths, reason, backup::read_backup_settings(conn).keep) {
    copied_ = backup_.copy(conn);
    if (!copied_) return;
    try {
      made_ = std::async(std::launch::async, [this] { return make(); });
    } catch (const std::system_error&) {
      // No thread to be had: the backup is made here, before the statements.
      std::promise<Result<backup::BackupEntry>> now;
      now.set_value(make());
      made_ = now.get_future();
    }
  }
  ~SafetyBackup() {
    if (made_.valid()) made_.wait();
  }
  SafetyBackup(const SafetyBackup&) = delete;
  SafetyBackup& operator=(const SafetyBackup&) = delete;

  bool copied() const { return copied_.ok(); }

  // Waits for the backup (or records why there is none) and announces the
  // attempt, as backup_create does. Once only.
  Status finish(CommandContext& ctx) {
    Result<backup::BackupEntry> kept = made_.valid() ? made_.get() : backup_.keep();
    backup::emit_backup_status(ctx.events, ctx.state.paths().backup_state_file);
    if (!kept) return kept.failure();
    return {};
  }

 private:
  Result<backup::BackupEntry> make() {
    (void)backup_.check();
    return backup_.keep();
  }

  backup::TwoStepBackup backup_;
  Status copied_;
  std::future<Result<backup::BackupEntry>> made_;
};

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
  auto safety = args.optional_string("safetyBackup");
  if (!safety) return safety.failure();
  if (safety->has_value() && **safety != "pre-delete") return fail("Unsupported backup type.");
  auto database = ctx.state.current_database();
  if (!database) return database.failure();

  auto conn = (*database)->lock();
  std::optional<SafetyBackup> backup;
  if (safety->has_value()) {
    backup.emplace(conn, (*database)->paths(), **safety);
    // Nothing runs when the copy could not even be taken.
    if (!backup->copied()) return backup->finish(ctx).failure();
  }
  if (auto begun = sql::exec(conn, "BEGIN DEFERRED"); !begun) {
    if (backup) (void)backup->finish(ctx);
    return begun.failure();
  }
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
  // The statements commit only once their backup is complete and on the
  // device; a backup that failed commits nothing and is the reply.
  if (backup) {
    if (Status kept = backup->finish(ctx); !kept) {
      (void)sql::exec(conn, "ROLLBACK");
      shrink_large_log(conn);
      return kept.failure();
    }
  }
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
