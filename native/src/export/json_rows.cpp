#include "export/json_rows.h"

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "lib/json.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"

namespace quillbee::exports {
namespace {

void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out.append("\\\"", 2); break;
      case '\\': out.append("\\\\", 2); break;
      case '\b': out.append("\\b", 2); break;
      case '\f': out.append("\\f", 2); break;
      case '\n': out.append("\\n", 2); break;
      case '\r': out.append("\\r", 2); break;
      case '\t': out.append("\\t", 2); break;
      default: {
        char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(u, 6);
      }
    }
  }
  out.append(s.data() + run, s.size() - run);
}

void append_string(std::string& out, std::string_view s) {
  out.push_back('"');
  if (is_valid_utf8(s))
    append_escaped(out, s);
  else
    append_escaped(out, utf8_lossy(s));
  out.push_back('"');
}

void append_cell(std::string& out, sqlite3_stmt* stmt, int column) {
  char buf[64];
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      auto r = std::to_chars(buf, buf + sizeof buf,
                             static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
      out.append(buf, r.ptr);
      return;
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, column);
      if (!std::isfinite(d)) break;
      // The JSON library's own shortest round-trip form ("90.0", "0.1").
      char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
      out.append(buf, end);
      return;
    }
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      auto n = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
      append_string(out, t ? std::string_view(t, n) : std::string_view());
      return;
    }
    default:
      break;
  }
  out.append("null", 4);
}

std::string indent(int level) { return "\n" + std::string(static_cast<size_t>(level) * 2, ' '); }

}  // namespace

Status append_rows_pretty(std::string& out, sqlite3* db, const std::string& sql, int depth) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);

  // Keys in byte order; the rightmost column of a repeated name wins.
  std::map<std::string, int> by_name;
  for (int i = 0, n = sqlite3_column_count(raw); i < n; ++i) {
    const char* name = sqlite3_column_name(raw, i);
    by_name[utf8_lossy(name ? name : "")] = i;
  }
  const std::string row_indent = indent(depth + 1);
  const std::string key_indent = indent(depth + 2);
  std::vector<int> columns;
  std::vector<std::string> prefixes;
  for (const auto& [name, column] : by_name) {
    std::string prefix = (columns.empty() ? "{" : ",") + key_indent;
    append_string(prefix, name);
    prefix += ": ";
    columns.push_back(column);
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
      append_cell(out, raw, columns[k]);
    }
    out += row_close;
  }
  if (rc != SQLITE_DONE) return fail(sql::error_text(db));
  out += first ? "[]" : indent(depth) + "]";
  return {};
}

}  // namespace quillbee::exports
