#include "export/table_rows.h"

#include <cmath>

#include "lib/sqlite.h"
#include "lib/utf8.h"

namespace quillbee::exports {
namespace {

// Table names come from the program's own lists, never from a request.
Result<sql::StatementPtr> prepare(sqlite3* db, const std::string& text) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &raw, nullptr) !=
      SQLITE_OK)
    return fail(sql::error_text(db));
  return sql::StatementPtr(raw);
}

std::string column_name(sqlite3_stmt* stmt, int i) {
  const char* name = sqlite3_column_name(stmt, i);
  return utf8_lossy(name ? name : "");
}

Json column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, i);
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      std::string_view v(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
      return Json(is_valid_utf8(v) ? std::string(v) : utf8_lossy(v));
    }
    default:
      return Json(nullptr);
  }
}

}  // namespace

Result<std::vector<std::string>> table_columns(sqlite3* db, const std::string& table) {
  auto stmt = prepare(db, "SELECT * FROM " + table + " LIMIT 0");
  if (!stmt) return stmt.failure();
  std::vector<std::string> names;
  int n = sqlite3_column_count(stmt->get());
  for (int i = 0; i < n; ++i) names.emplace_back(column_name(stmt->get(), i));
  return names;
}

Result<Json> select_all_rows(sqlite3* db, const std::string& table) {
  auto prepared = prepare(db, "SELECT * FROM " + table + " ORDER BY rowid");
  if (!prepared) return prepared.failure();
  sqlite3_stmt* stmt = prepared->get();
  int n = sqlite3_column_count(stmt);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.emplace_back(column_name(stmt, i));
  Json rows = Json::array();
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fail(sql::error_text(db));
    Json row = Json::object();
    for (int i = 0; i < n; ++i) row[names[i]] = column_value(stmt, i);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quillbee::exports
