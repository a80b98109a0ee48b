// The statement guard: the interface's SQL text through the real raw-SQL
// commands (guard, authorizer, binding) on an in-memory database with the
// program's schema, restored to its pristine state before every input.
//
// Input: one selector byte (db_select, db_execute or db_transaction), then
// the SQL text; a NUL byte may follow it with a JSON array of parameters; for
// a transaction, bytes 0x01 split the text into up to four statements.
//
// Properties: nothing crashes; whatever the interface sends, afterwards the
// schema, the schema version and the attached databases are as before and no
// transaction is left open; every answer is valid UTF-8.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "commands/sql_statements.h"
#include "fuzz_support.h"
#include "lib/runtime.h"
#include "lib/utf8.h"

namespace quillbee::fuzz {
namespace {

class NoEvents : public EventSink {
 public:
  void emit(const std::string&, const std::string&) override {}
};

// Ends a statement that would run for ever (a recursive query without an
// end) after a fixed amount of work, so one input cannot stall the run. The
// program's own statement time limit, where it sets one, takes its place
// while a command runs.
constexpr int kProgressEvery = 1000;
constexpr int kMaxProgressCalls = 20000;
int progress_calls = 0;
int stop_runaway(void*) { return ++progress_calls > kMaxProgressCalls; }

// What the interface must never be able to change.
std::string fingerprint(sqlite3* db) {
  std::string out;
  for (const char* sql :
       {"SELECT group_concat(type || ' ' || name || ' ' || ifnull(sql, ''), char(10)) FROM "
        "(SELECT * FROM main.sqlite_schema ORDER BY type, name)",
        "SELECT group_concat(name, ',') FROM pragma_database_list",
        "SELECT count(*) FROM temp.sqlite_schema", "PRAGMA user_version",
        "PRAGMA foreign_keys", "PRAGMA query_only", "PRAGMA trusted_schema"}) {
    auto v = sql::query_text(db, sql);
    out += v ? v->value_or("NULL") : "error: " + v.error();
    out += '\n';
  }
  return out;
}

struct World {
  sql::ConnectionPtr pristine = migrated_memory_database();
  sqlite3* db = nullptr;
  std::string pristine_fingerprint;
  sqlite3_int64 changes_at_restore = -1;
  std::unique_ptr<AppState> state;
  Runtime runtime{1, 1};
  NoEvents events;

  World() {
    // While a command runs, the program's own statement time limit stands
    // in for the fixed amount of work below. At its usual 30 s, a query that
    // never ends (a recursive one whose step does not move) would outlast
    // libFuzzer's per-input timeout and be reported as a hang, not stopped.
    set_interface_statement_time_limit(std::chrono::milliseconds(250));
    sql::ConnectionPtr conn = migrated_memory_database();
    db = conn.get();
    // One value is kept to a few MB so that an input cannot spend gigabytes.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 8 << 20);
    // Looking at the temporary schema creates it, so the pristine print is
    // taken once it exists.
    (void)fingerprint(db);
    pristine_fingerprint = fingerprint(db);
    DataPaths paths = DataPaths::from_data_dir("/nonexistent/quillbee-fuzz");
    state = std::make_unique<AppState>(
        paths, std::make_shared<Database>(paths, std::move(conn)), std::nullopt);
  }

  // With the online-backup copy the program's restore uses: sqlite3_deserialize
  // would be quicker, but SQLite 3.40 reads freed memory when a connection
  // that used a pragma table function is deserialised into.
  void restore_pristine() {
    sqlite3_backup* copy = sqlite3_backup_init(db, "main", pristine.get(), "main");
    require(copy != nullptr, "the pristine copy starts", sqlite3_errmsg(db));
    int rc = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    require(rc == SQLITE_DONE, "the pristine database is restored", sqlite3_errmsg(db));
  }
};

World& world() {
  static World* w = new World;
  return *w;
}

}  // namespace
}  // namespace quillbee::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillbee;
  using namespace quillbee::fuzz;
  if (size == 0) return 0;
  static const char* const kCommands[] = {"db_select", "db_execute", "db_transaction"};
  const std::string command = kCommands[data[0] % 3];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The guard itself sees the raw bytes, invalid UTF-8 included.
  (void)check_statement_allowed(text);

  Json params = Json::array();
  if (size_t nul = text.find('\0'); nul != std::string::npos) {
    Json parsed = Json::parse(text.substr(nul + 1), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_array()) params = std::move(parsed);
    text.resize(nul);
  }
  Json args = Json::object();
  if (command == "db_transaction") {
    Json statements = Json::array();
    size_t start = 0;
    for (int i = 0; i < 4 && start <= text.size(); ++i) {
      size_t end = text.find('\x01', start);
      if (i == 3 || end == std::string::npos) end = text.size();
      statements.push_back({{"sql", text.substr(start, end - start)}, {"params", params}});
      start = end + 1;
    }
    args["statements"] = std::move(statements);
  } else {
    args["sql"] = text;
    args["params"] = params;
  }
  // The channel carries JSON, so the text arrives with invalid UTF-8 replaced.
  const std::string body = args.dump(-1, ' ', false, Json::error_handler_t::replace);

  World& w = world();
  // Only inputs that changed rows need the pristine copy back; a change of
  // anything else is a finding that the fingerprint below reports.
  if (sqlite3_total_changes64(w.db) != w.changes_at_restore) {
    w.restore_pristine();
    w.changes_at_restore = sqlite3_total_changes64(w.db);
  }
  progress_calls = 0;
  sqlite3_progress_handler(w.db, kProgressEvery, stop_runaway, nullptr);
  CommandContext ctx{*w.state, w.runtime, w.events};
  std::optional<CommandResult> answer;
  bool handled = invoke_handler(ctx, CommandRequest{command, false, body},
                                [&](CommandResult r) { answer.emplace(std::move(r)); });
  sqlite3_progress_handler(w.db, 0, nullptr, nullptr);
  require(handled && answer.has_value(), "a synchronous command answers at once");
  const std::string& reply = *answer ? (*answer)->body : answer->error();
  require(is_valid_utf8(reply), "the answer is valid UTF-8", reply);

  require(sqlite3_get_autocommit(w.db) != 0, "no transaction is left open", body);
  const std::string now = fingerprint(w.db);
  require(now == w.pristine_fingerprint, "the schema and settings are unchanged",
          body + "\n--- became ---\n" + now);
  return 0;
}
