// Whole tables read as JSON rows, each value converted exactly as the SQL
// commands answer it: integers and finite reals as numbers, text as strings
// (invalid UTF-8 replaced), NULL, blobs and non-finite reals as null.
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
Result<Json> select_all_rows(sqlite3* db, const std::string& table);

}  // namespace quillbee::exports
