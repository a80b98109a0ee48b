/*
 * Runs one SQL statement with parameters taken from a JSON array and hands its rows back as JSON
 * values or as JSON text. Both readers go through prepare_statement, which compiles, turns away a
 * second statement and binds, and then step until the engine answers something other than
 * SQLITE_ROW; only SQLITE_DONE counts as success. Bound text is not copied, so the
 * PreparedStatement must stay alive while its statement is stepped. Most failure texts are the
 * connection's current message, which has to be read before another call on that connection
 * replaces it.
 */
#include "lib/sql_rows.h"

#include <climits>
#include <cmath>

#include "lib/json_text.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"

namespace quillbee {
namespace {

// ---------------------------------------------------------------------------
// Preparing and binding

// Only the authorizer answers SQLITE_AUTH, and what it stops is refused
// with the guard's own words.
Failure compile_failure(sqlite3* db, int rc, std::string_view sql) {
  if (rc == SQLITE_AUTH) return fail(kStatementNotPermitted);
  std::string message = sql::error_text(db);
  // The engine answers -1 when the error belongs to no place in the text, and the statement is
  // then left out of the message. When the tail is compiled, both the quoted text and the offset
  // start at the tail.
  int offset = sqlite3_error_offset(db);
  if (offset >= 0)
    return fail(message + " in " + std::string(sql) + " at offset " + std::to_string(offset));
  return fail(message);
}

// Success can still mean a null statement: blank text or a mere comment compiles to nothing, and
// callers have to test for it.
Result<sql::StatementPtr> compile(sqlite3* db, std::string_view sql, const char** tail) {
  // The engine takes the length as an int; a larger size could turn negative in the cast, which
  // would mean "read up to the first NUL".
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
          // SQLITE_STATIC makes the engine keep this pointer instead of a copy, so the string may
          // neither move nor change while it is bound. An empty string still has a non-null data
          // pointer and is bound as empty text, not as NULL.
          return sqlite3_bind_text64(stmt, position, v.data(), v.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        }
      },
      value);
  if (rc != SQLITE_OK) return fail(rc == SQLITE_MISUSE ? sqlite3_errstr(rc) : sql::error_text(db));
  return {};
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

// Has to agree with append_json_cell, which writes the same cells as text for
// query_rows_json_text.
Json cell_value(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, column);
      // JSON has no way to write an infinity, so it becomes null.
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      // Asked for after sqlite3_column_text, so that it counts the bytes of the UTF-8 form; the
      // length also keeps text that contains NUL bytes whole.
      int n = sqlite3_column_bytes(stmt, column);
      return Json(utf8_lossy(t ? std::string_view(t, static_cast<size_t>(n)) : std::string_view()));
    }
    // NULL and blobs both end here, so a blob's content never reaches the answer.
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

// For columns named b and a, in that order, the layout is {"a": fed by column 1, then ,"b": fed by
// column 0. The braces and commas are settled here once, not again for each row.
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

Failure statement_step_failure(sqlite3* db, int rc) {
  if (rc == SQLITE_AUTH) return fail(kStatementNotPermitted);
  return fail(sql::error_text(db));
}

Failure no_statement_failure() { return fail(kNoStatementText); }

SqlValue json_to_sql_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return static_cast<std::int64_t>(value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      std::uint64_t u = value.get<std::uint64_t>();
      // 9223372036854775807 still fits an SQLite integer; 9223372036854775808 does not and is
      // stored as a REAL, which may lose its last digits.
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
      return static_cast<double>(u);
    }
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::array:
    case Json::value_t::object:
      // Arrays and objects are stored as compact JSON text. The replace handler keeps dump from
      // throwing on a string that is not valid UTF-8.
      return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    default:
      return nullptr;
  }
}

Result<PreparedStatement> prepare_statement(sqlite3* db, std::string_view sql, const Json& params) {
  PreparedStatement p;
  const char* tail = nullptr;
  auto first = compile(db, sql, &tail);
  if (!first) return first.failure();
  p.stmt = std::move(first).value();

  if (tail != nullptr) {
    size_t used = static_cast<size_t>(tail - sql.data());
    if (used < sql.size()) {
      // Compiling the rest tells harmless leftovers from a real statement: "select 1; -- done"
      // passes because the comment compiles to null, "select 1; select 2" fails. A rest that does
      // not compile fails with its own error, not with kMultipleStatements.
      std::string_view rest = sql.substr(used);
      const char* ignored = nullptr;
      auto second = compile(db, rest, &ignored);
      if (!second) return second.failure();
      if (*second) return fail(kMultipleStatements);
    }
  }

  // All values are in place before the first one is bound, since a vector growing later would move
  // its strings away from the bound pointers. Anything but an array counts as no parameters.
  if (params.is_array()) {
    p.values.reserve(params.size());
    for (const Json& v : params) p.values.push_back(json_to_sql_value(v));
  }

  // The engine answers the highest parameter number, so a lone ?3 needs three values.
  const size_t needed = p.stmt ? static_cast<size_t>(sqlite3_bind_parameter_count(p.stmt.get())) : 0;
  size_t got = 0;
  for (const SqlValue& v : p.values) {
    if (got + 1 > needed) {
      // Counting stops at the first surplus value: five values for two parameters read "Got 3,
      // needed 2".
      got = needed + 1;
      break;
    }
    QB_TRY(bind_value(db, p.stmt.get(), static_cast<int>(got + 1), v));
    ++got;
  }
  // Without this check the engine would silently treat a parameter left unbound as NULL.
  if (got != needed)
    return fail("Wrong number of parameters passed to query. Got " + std::to_string(got) +
                ", needed " + std::to_string(needed));
  // Handing over the vector keeps its elements where they are, so pointers to bound strings, even
  // short ones stored inside the element, stay good.
  return p;
}

Result<std::vector<Json>> query_rows(sqlite3* db, std::string_view sql, const Json& params) {
  auto p = prepare_statement(db, sql, params);
  if (!p) return p.failure();
  sqlite3_stmt* stmt = p->stmt.get();
  if (!stmt) return no_statement_failure();
  const std::vector<std::string> names = column_names(stmt);
  std::vector<Json> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Json row = Json::object();
    // Columns go from left to right, so a later one overwrites an earlier one of the same name.
    for (size_t i = 0; i < names.size(); ++i) row[names[i]] = cell_value(stmt, static_cast<int>(i));
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return statement_step_failure(db, rc);
  return rows;
}

std::string result_too_large_text(std::size_t max_bytes) {
  return "The result of this query is larger than " + std::to_string(max_bytes >> 20) +
         " MB, more than can be answered at once.";
}

Result<std::string> query_rows_json_text(sqlite3* db, std::string_view sql, const Json& params,
                                         std::size_t max_bytes) {
  auto p = prepare_statement(db, sql, params);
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
    // The opening brace belongs to the first key's prefix, so a row without keys writes both
    // braces itself.
    if (keys == 0) {
      out.append("{}", 2);
      continue;
    }
    for (size_t k = 0; k < keys; ++k) {
      out.append(layout.prefixes[k]);
      append_json_cell(out, stmt, layout.columns[k]);
    }
    out.push_back('}');
    // Checked after each complete row, so the text can pass the limit by up to a row before the
    // statement is given up.
    if (out.size() > max_bytes) return fail(result_too_large_text(max_bytes));
  }
  if (rc != SQLITE_DONE) return statement_step_failure(db, rc);
  out.push_back(']');
  return out;
}

}  // namespace quillbee
