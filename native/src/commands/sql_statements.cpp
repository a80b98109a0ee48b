#include "commands/sql_statements.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <map>

#include "lib/json_text.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"

namespace quillbee {
namespace {

// ---------------------------------------------------------------------------
// The guard

// Length of the UTF-8 sequence at s[i] when it encodes a White_Space
// character, else 0. No White_Space character needs four bytes.
size_t whitespace_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned c = byte(i);
  if (c < 0x80) return is_unicode_whitespace(c) ? 1 : 0;
  size_t n;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned d = byte(i + k);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800)) return 0;  // overlong
  return is_unicode_whitespace(cp) ? n : 0;
}

// Where the first word of the first real statement starts: white space,
// comments and empty statements all come before it, since SQLite skips them
// too before compiling.
size_t first_word_start(std::string_view sql) {
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    if (size_t w = whitespace_length(sql, i)) {
      i += w;
    } else if (sql[i] == ';') {
      ++i;
    } else if (sql.compare(i, 2, "--") == 0) {
      size_t nl = sql.find('\n', i + 2);
      i = nl == std::string_view::npos ? n : nl + 1;
    } else if (sql.compare(i, 2, "/*") == 0) {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
    } else {
      break;
    }
  }
  return i;
}

constexpr std::array<std::string_view, 14> kRefusedPrefixes = {
    "pragma", "attach",    "detach",  "vacuum",  "drop",    "alter", "create",
    "begin",  "commit",    "rollback", "savepoint", "release", "explain", "end"};

// ---------------------------------------------------------------------------
// Authorizer

// Functions the interface never needs and must not reach: fts3_tokenizer
// answers a pointer into the library with one argument and installs any
// pointer with two (a bound second argument passes whatever the connection's
// setting says); load_extension would run a shared library.
constexpr std::array<const char*, 2> kRefusedFunctions = {"fts3_tokenizer", "load_extension"};

// The refused function's own name (the call may write it in any case), or
// null for any other function.
const char* refused_function_named(const char* name) {
  if (name == nullptr) return nullptr;
  for (const char* refused : kRefusedFunctions)
    if (sqlite3_stricmp(name, refused) == 0) return refused;
  return nullptr;
}

// VM steps between two looks at the clock: frequent enough to stop within
// milliseconds, rare enough to cost nothing measurable.
constexpr int kStepsPerDeadlineCheck = 1000;

std::atomic<std::int64_t> time_limit_ms{kInterfaceStatementTimeLimit.count()};

int deny_schema_and_control(int action) {
  switch (action) {
    case SQLITE_PRAGMA:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

// ---------------------------------------------------------------------------
// Preparing and binding

// A compiled statement with the parameter values it points into; the values
// are declared first so that they outlive the statement.
struct Prepared {
  std::vector<SqlValue> values;
  sql::StatementPtr stmt;  // null when the text held no statement
};

// Only the authorizer answers SQLITE_AUTH, and what it stops is refused
// with the guard's own words.
Failure compile_failure(sqlite3* db, int rc, std::string_view sql) {
  if (rc == SQLITE_AUTH) return fail(kStatementNotPermitted);
  std::string message = sql::error_text(db);
  int offset = sqlite3_error_offset(db);
  if (offset >= 0)
    return fail(message + " in " + std::string(sql) + " at offset " + std::to_string(offset));
  return fail(message);
}

Failure step_failure(sqlite3* db, int rc) {
  if (rc == SQLITE_AUTH) return fail(kStatementNotPermitted);
  return fail(sql::error_text(db));
}

Failure no_statement_failure() { return fail(sqlite3_errstr(SQLITE_MISUSE)); }

Result<sql::StatementPtr> compile(sqlite3* db, std::string_view sql, const char** tail) {
  if (sql.size() > static_cast<size_t>(INT_MAX)) return fail(sqlite3_errstr(SQLITE_TOOBIG));
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, tail);
  sql::StatementPtr stmt(raw);
  if (rc != SQLITE_OK) return compile_failure(db, rc, sql);
  return stmt;
}

Status bind_value(sqlite3* db, sqlite3_stmt* stmt, int position, const SqlValue& value) {
  int rc = std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return sqlite3_bind_null(stmt, position);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(stmt, position, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(stmt, position, v);
        } else {
          return sqlite3_bind_text64(stmt, position, v.data(), v.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        }
      },
      value);
  if (rc != SQLITE_OK) return fail(rc == SQLITE_MISUSE ? sqlite3_errstr(rc) : sql::error_text(db));
  return {};
}

Result<Prepared> prepare(sqlite3* db, std::string_view sql, const Json& params) {
  Prepared p;
  const char* tail = nullptr;
  auto first = compile(db, sql, &tail);
  if (!first) return first.failure();
  p.stmt = std::move(first).value();

  if (tail != nullptr) {
    size_t used = static_cast<size_t>(tail - sql.data());
    if (used < sql.size()) {
      std::string_view rest = sql.substr(used);
      const char* ignored = nullptr;
      auto second = compile(db, rest, &ignored);
      if (!second) return second.failure();
      if (*second) return fail(kMultipleStatements);
    }
  }

  if (params.is_array()) {
    p.values.reserve(params.size());
    for (const Json& v : params) p.values.push_back(json_to_sql_value(v));
  }

  const size_t needed = p.stmt ? static_cast<size_t>(sqlite3_bind_parameter_count(p.stmt.get())) : 0;
  size_t got = 0;
  for (const SqlValue& v : p.values) {
    if (got + 1 > needed) {
      got = needed + 1;
      break;
    }
    QB_TRY(bind_value(db, p.stmt.get(), static_cast<int>(got + 1), v));
    ++got;
  }
  if (got != needed)
    return fail("Wrong number of parameters passed to query. Got " + std::to_string(got) +
                ", needed " + std::to_string(needed));
  return p;
}

// ---------------------------------------------------------------------------
// Rows

std::vector<std::string> column_names(sqlite3_stmt* stmt) {
  int count = sqlite3_column_count(stmt);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    names.push_back(utf8_lossy(name ? std::string_view(name) : std::string_view()));
  }
  return names;
}

Json cell_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, column);
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      int n = sqlite3_column_bytes(stmt, column);
      return Json(utf8_lossy(t ? std::string_view(t, static_cast<size_t>(n)) : std::string_view()));
    }
    default:
      return Json(nullptr);
  }
}

// The fixed shape of every row object of one statement: which column feeds
// each key, in ascending byte order of the keys, with the text written
// before that key's value.
struct RowLayout {
  std::vector<int> columns;
  std::vector<std::string> prefixes;
};

RowLayout row_layout(sqlite3_stmt* stmt) {
  RowLayout layout;
  for (const RowKey& key : row_key_order(stmt)) {
    std::string prefix(layout.columns.empty() ? "{" : ",");
    append_json_string(prefix, key.name);
    prefix.push_back(':');
    layout.columns.push_back(key.column);
    layout.prefixes.push_back(std::move(prefix));
  }
  return layout;
}

}  // namespace

OrderedJson to_json(const ExecResult& r) {
  OrderedJson j = OrderedJson::object();
  j["changes"] = r.changes;
  j["lastInsertId"] = r.last_insert_id;
  return j;
}

Status check_statement_allowed(std::string_view sql) {
  std::string_view rest = sql.substr(first_word_start(sql));
  char head[16];
  size_t n = std::min(rest.size(), sizeof head);
  for (size_t i = 0; i < n; ++i) {
    char c = rest[i];
    head[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view lowered(head, n);
  for (std::string_view word : kRefusedPrefixes)
    if (lowered.substr(0, word.size()) == word) return fail(kStatementNotPermitted);
  return {};
}

SqlValue json_to_sql_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return static_cast<std::int64_t>(value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      std::uint64_t u = value.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
      return static_cast<double>(u);
    }
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::array:
    case Json::value_t::object:
      return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    default:
      return nullptr;
  }
}

std::string function_not_permitted_text(std::string_view name) {
  return "The function " + std::string(name) + " is not permitted from the interface.";
}

InterfaceAuthorizer::InterfaceAuthorizer(sqlite3* db) : db_(db) {
  sqlite3_set_authorizer(db_, &InterfaceAuthorizer::decide, this);
}

InterfaceAuthorizer::~InterfaceAuthorizer() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

// For SQLITE_FUNCTION the function's name comes in the fourth argument.
int InterfaceAuthorizer::decide(void* self, int action, const char*, const char* function,
                                const char*, const char*) {
  if (action == SQLITE_FUNCTION) {
    const char* refused = refused_function_named(function);
    if (!refused) return SQLITE_OK;
    auto* authorizer = static_cast<InterfaceAuthorizer*>(self);
    if (!authorizer->refused_function_) authorizer->refused_function_ = refused;
    return SQLITE_DENY;
  }
  return deny_schema_and_control(action);
}

// A denied function makes the compile fail with SQLite's own "not
// authorized to use function" error rather than SQLITE_AUTH, so any failure
// after a refusal is the refusal's.
Failure InterfaceAuthorizer::explain(Failure failure) const {
  if (refused_function_) return fail(function_not_permitted_text(*refused_function_));
  return failure;
}

std::chrono::milliseconds interface_statement_time_limit() {
  return std::chrono::milliseconds(time_limit_ms.load());
}

void set_interface_statement_time_limit(std::chrono::milliseconds limit) {
  time_limit_ms.store(limit.count());
}

StatementTimeLimit::StatementTimeLimit(sqlite3* db, std::chrono::steady_clock::duration limit)
    : db_(db), deadline_(std::chrono::steady_clock::now() + limit) {
  sqlite3_progress_handler(db_, kStepsPerDeadlineCheck, &StatementTimeLimit::check, this);
}

StatementTimeLimit::~StatementTimeLimit() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int StatementTimeLimit::check(void* self) {
  auto* limit = static_cast<StatementTimeLimit*>(self);
  if (std::chrono::steady_clock::now() < limit->deadline_) return 0;
  limit->reached_ = true;
  return 1;
}

Result<std::vector<Json>> query_rows(sqlite3* db, std::string_view sql, const Json& params) {
  auto p = prepare(db, sql, params);
  if (!p) return p.failure();
  sqlite3_stmt* stmt = p->stmt.get();
  if (!stmt) return no_statement_failure();
  const std::vector<std::string> names = column_names(stmt);
  std::vector<Json> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Json row = Json::object();
    for (size_t i = 0; i < names.size(); ++i) row[names[i]] = cell_value(stmt, static_cast<int>(i));
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return step_failure(db, rc);
  return rows;
}

Result<std::string> query_rows_json_text(sqlite3* db, std::string_view sql, const Json& params) {
  auto p = prepare(db, sql, params);
  if (!p) return p.failure();
  sqlite3_stmt* stmt = p->stmt.get();
  if (!stmt) return no_statement_failure();
  const RowLayout layout = row_layout(stmt);
  const size_t keys = layout.columns.size();
  std::string out;
  out.reserve(4096);
  out.push_back('[');
  bool first = true;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!first) out.push_back(',');
    first = false;
    if (keys == 0) {
      out.append("{}", 2);
      continue;
    }
    for (size_t k = 0; k < keys; ++k) {
      out.append(layout.prefixes[k]);
      append_json_cell(out, stmt, layout.columns[k]);
    }
    out.push_back('}');
  }
  if (rc != SQLITE_DONE) return step_failure(db, rc);
  out.push_back(']');
  return out;
}

Result<ExecResult> execute_statement(sqlite3* db, std::string_view sql, const Json& params) {
  QB_TRY(check_statement_allowed(sql));
  auto p = prepare(db, sql, params);
  if (!p) return p.failure();
  sqlite3_stmt* stmt = p->stmt.get();
  if (!stmt) return no_statement_failure();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    sqlite3_reset(stmt);
    return fail(kExecuteReturnedRows);
  }
  if (rc != SQLITE_DONE) {
    Failure f = step_failure(db, rc);
    sqlite3_reset(stmt);
    return f;
  }
  ExecResult r{static_cast<std::int64_t>(sqlite3_changes64(db)),
               static_cast<std::int64_t>(sqlite3_last_insert_rowid(db))};
  sqlite3_reset(stmt);
  return r;
}

Result<Json> resolve_statement_references(const Json& params, std::size_t index,
                                          const std::vector<ExecResult>& earlier) {
  Json resolved = params;
  if (!resolved.is_array()) return resolved;
  for (Json& param : resolved) {
    if (!param.is_object()) continue;
    auto ref = param.find("$ref");
    if (ref == param.end() || !ref->is_number_integer()) continue;
    std::uint64_t k;
    if (ref->is_number_unsigned()) {
      k = ref->get<std::uint64_t>();
    } else {
      std::int64_t s = ref->get<std::int64_t>();
      if (s < 0) continue;
      k = static_cast<std::uint64_t>(s);
    }
    if (k >= index || k >= earlier.size())
      return fail("Statement " + std::to_string(index) + " references a later statement");
    param = Json(earlier[k].last_insert_id);
  }
  return resolved;
}

Result<std::vector<Statement>> decode_statements(const CommandArgs& args, const std::string& key) {
  auto list = args.value(key);
  if (!list) return list.failure();
  if (!list->is_array()) return args.invalid(key, invalid_type(*list, "a sequence"));
  std::vector<Statement> statements;
  statements.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& item = (*list)[i];
    Statement s;
    if (item.is_object()) {
      const std::string pointer = "/" + key + "/" + std::to_string(i);
      for (const char* field : {"sql", "params"})
        if (args.key_duplicated_at(pointer, field))
          return args.invalid(key, std::string("duplicate field `") + field + "`");
      auto sql = item.find("sql");
      if (sql != item.end() && !sql->is_string())
        return args.invalid(key, invalid_type(*sql, "a string"));
      auto params = item.find("params");
      if (params != item.end()) {
        if (!params->is_array()) return args.invalid(key, invalid_type(*params, "a sequence"));
        s.params = *params;
      }
      if (sql == item.end()) return args.invalid(key, "missing field `sql`");
      s.sql = sql->get<std::string>();
    } else if (item.is_array()) {
      if (item.empty() || item.size() > 2)
        return args.invalid(key, "invalid length " + std::to_string(item.size()) +
                                     ", expected 1 or 2 elements");
      if (!item[0].is_string()) return args.invalid(key, invalid_type(item[0], "a string"));
      s.sql = item[0].get<std::string>();
      if (item.size() == 2) {
        if (!item[1].is_array()) return args.invalid(key, invalid_type(item[1], "a sequence"));
        s.params = item[1];
      }
    } else {
      return args.invalid(key, invalid_type(item, "a map or a sequence"));
    }
    statements.push_back(std::move(s));
  }
  return statements;
}

}  // namespace quillbee
