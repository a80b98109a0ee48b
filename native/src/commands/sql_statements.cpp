/*
 * Screens and runs the SQL text the interface sends. A statement is judged by its leading word,
 * compiled, stepped once and answered with the connection's counters. Two scoped guards back this
 * up: one lets SQLite ask about each action while it compiles, the other stops statements that
 * outlast a deadline. execute_statement installs neither, so its caller has to hold them on the
 * same connection. A transaction's list is decoded as a whole, and references in its parameters
 * are filled in from the results gathered so far.
 */
#include "commands/sql_statements.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <map>

#include "lib/json_text.h"
#include "lib/sql_bounds.h"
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
  // The lead byte gives the length and the top bits. For C2 A0, cp starts as 0x02 and the loop
  // below makes it (0x02 << 6) | 0x20 = 0xA0, a no-break space of two bytes.
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as no white space, and the loop below never
  // reads past the view.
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

// These match as prefixes, not whole words, so "end" also refuses "endless". Entries must be lower
// case and at most 16 bytes, the size of the head they are compared with. The array size must
// equal the number of words: a spare slot would be an empty prefix, which matches every statement.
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

// SQLite asks this while compiling, so a denied statement never starts to run. An action without a
// case is allowed, which is how ordinary reads and writes pass.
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
  // substr stops at the end of short text, so "dr" does not match "drop". Empty text matches
  // nothing and passes; execute_statement turns it down once it compiles to no statement.
  for (std::string_view word : kRefusedPrefixes)
    if (lowered.substr(0, word.size()) == word) return fail(kStatementNotPermitted);
  return {};
}

std::string too_long_text() {
  return "A value in this query is longer than " + std::to_string(kLongestSqlValue >> 20) +
         " MB, more than Quillbee keeps in one field.";
}

std::string function_not_permitted_text(std::string_view name) {
  return "The function " + std::string(name) + " is not permitted from the interface.";
}

InterfaceAuthorizer::InterfaceAuthorizer(sqlite3* db) : db_(db) {
  sqlite3_set_authorizer(db_, &InterfaceAuthorizer::decide, this);
}

// A connection has one authorizer slot, and this clears it without restoring an earlier one. Two
// of these must therefore not overlap on one connection.
InterfaceAuthorizer::~InterfaceAuthorizer() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

// For SQLITE_FUNCTION the function's name comes in the fourth argument.
int InterfaceAuthorizer::decide(void* self, int action, const char*, const char* function,
                                const char*, const char*) {
  if (action == SQLITE_FUNCTION) {
    const char* refused = refused_function_named(function);
    if (!refused) return SQLITE_OK;
    auto* authorizer = static_cast<InterfaceAuthorizer*>(self);
    // The first refusal is kept for the object's whole life, and explain() relies on it.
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

// The deadline is fixed once, so all statements run while this lives share the one allowance. The
// steady clock keeps changes to the system time from moving it.
StatementTimeLimit::StatementTimeLimit(sqlite3* db, std::chrono::steady_clock::duration limit)
    : db_(db), deadline_(std::chrono::steady_clock::now() + limit) {
  sqlite3_progress_handler(db_, kStepsPerDeadlineCheck, &StatementTimeLimit::check, this);
}

StatementTimeLimit::~StatementTimeLimit() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int StatementTimeLimit::check(void* self) {
  auto* limit = static_cast<StatementTimeLimit*>(self);
  if (std::chrono::steady_clock::now() < limit->deadline_) return 0;
  // Set before the nonzero return interrupts the statement, so the caller can tell this stop from
  // another interrupt.
  limit->reached_ = true;
  return 1;
}

Result<ExecResult> execute_statement(sqlite3* db, std::string_view sql, const Json& params) {
  QB_TRY(check_statement_allowed(sql));
  auto p = prepare_statement(db, sql, params);
  if (!p) return p.failure();
  sqlite3_stmt* stmt = p->stmt.get();
  // SQLite compiles text of only comments or white space to a null statement without an error.
  if (!stmt) return no_statement_failure();
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    sqlite3_reset(stmt);
    return fail(kExecuteReturnedRows);
  }
  if (rc != SQLITE_DONE) {
    // The failure is built before the reset, while the connection still describes the step that
    // failed.
    Failure f = statement_step_failure(db, rc);
    sqlite3_reset(stmt);
    return f;
  }
  // These counters belong to the connection, so they are read before anything else runs on it. An
  // UPDATE does not set the insert id, which then still shows an earlier INSERT.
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
    // With index 2 and two earlier results, k may be 0 or 1, while 2 would be the statement
    // itself. The second test keeps the lookup in range if fewer results were passed.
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
      // A parsed object holds one value per key, so a repeated field has to be asked about by its
      // place in the arguments, such as "/statements/2" for a third item.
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
      // Tested after both types, so {"params": 5} is answered with the error about params and not
      // with the missing sql.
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
