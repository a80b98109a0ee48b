/*
 * Streams a query's rows into the output as a JSON array. The text that precedes each value is the
 * same in every row, so it is built once from the statement's columns, and stepping then only
 * appends prefixes and cells.
 */
#include "export/json_rows.h"

#include <vector>

#include "lib/json_text.h"
#include "lib/sqlite.h"

namespace quillbee::exports {
namespace {

std::string indent(int level) { return "\n" + std::string(static_cast<size_t>(level) * 2, ' '); }

}  // namespace

Status append_rows_pretty(std::string& out, sqlite3* db, const std::string& sql, int depth) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);

  const std::string row_indent = indent(depth + 1);
  const std::string key_indent = indent(depth + 2);
  std::vector<int> columns;
  std::vector<std::string> prefixes;
  for (const RowKey& key : row_key_order(raw)) {
    // With depth 2 the keys sit at level 4, so the first prefix is "{", a line feed, eight spaces,
    // the quoted key and ": ".
    std::string prefix = (columns.empty() ? "{" : ",") + key_indent;
    append_json_string(prefix, key.name);
    prefix += ": ";
    columns.push_back(key.column);
    prefixes.push_back(std::move(prefix));
  }
  const std::string row_close = row_indent + "}";

  bool first = true;
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    out += first ? "[" : ",";
    out += row_indent;
    first = false;
    if (columns.empty()) {
      out += "{}";
      continue;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
      out += prefixes[k];
      append_json_cell(out, raw, columns[k]);
    }
    out += row_close;
  }
  // Rows appended before the error stay in out with the array unclosed, so a caller must drop the
  // text on failure.
  if (rc != SQLITE_DONE) return fail(sql::error_text(db));
  out += first ? "[]" : indent(depth) + "]";
  return {};
}

}  // namespace quillbee::exports
