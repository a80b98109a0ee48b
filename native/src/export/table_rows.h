// Whole tables for the exports, read with the row reader the SQL commands use so
// every value is exactly what `db_select` would answer for it.
#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/result.h"

namespace quillbee::exports {

// The table's column names in column order ("SELECT * FROM t LIMIT 0").
Result<std::vector<std::string>> table_columns(sqlite3* db, const std::string& table);

// "SELECT * FROM t ORDER BY rowid": one object per row, keys in byte order.
Result<std::vector<Json>> select_all_rows(sqlite3* db, const std::string& table);

}  // namespace quillbee::exports
