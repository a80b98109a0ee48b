// JSON text written straight from SQLite rows, for the readers that answer
// many rows (the SQL commands and the JSON export): the same bytes the JSON
// library would write, without building a value per cell.
#pragma once
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbee {

// A JSON string; bytes that are not valid UTF-8 become U+FFFD.
void append_json_string(std::string& out, std::string_view s);

// One result column as JSON: integers and finite reals as numbers, text as a
// string, everything else (NULL, blobs, non-finite reals) as null.
void append_json_cell(std::string& out, sqlite3_stmt* stmt, int column);

// The keys of a row object: column names in ascending byte order, each with
// the rightmost column of that name.
struct RowKey {
  std::string name;
  int column;
};
std::vector<RowKey> row_key_order(sqlite3_stmt* stmt);

}  // namespace quillbee
