/*
 * Reads a table's column names and its rows for the exports. The table name is joined into the SQL
 * because SQLite cannot bind an identifier as a parameter.
 */
#include "export/table_rows.h"

#include "lib/sql_rows.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"

namespace quillbee::exports {

// Table names come from the program's own lists, never from a request.
Result<std::vector<std::string>> table_columns(sqlite3* db, const std::string& table) {
  // The statement is only prepared, never stepped: the columns are known by then, so an empty
  // table still yields its names.
  const std::string text = "SELECT * FROM " + table + " LIMIT 0";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &raw, nullptr) !=
      SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);
  std::vector<std::string> names;
  for (int i = 0, n = sqlite3_column_count(raw); i < n; ++i) {
    const char* name = sqlite3_column_name(raw, i);
    names.push_back(utf8_lossy(name ? name : ""));
  }
  return names;
}

Result<std::vector<Json>> select_all_rows(sqlite3* db, const std::string& table) {
  return query_rows(db, "SELECT * FROM " + table + " ORDER BY rowid");
}

}  // namespace quillbee::exports
