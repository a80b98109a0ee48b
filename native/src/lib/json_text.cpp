#include "lib/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

#include "lib/json.h"
#include "lib/utf8.h"

namespace quillbee {
namespace {

// JSON string writing with the same escapes as the JSON library's compact
// dump: the two short forms for quote and backslash, \b \t \n \f \r, \u00xx
// for the other control characters, everything else as UTF-8.
struct EscapeTable {
  std::array<char, 128> code{};  // 0: copy; 'u': \u00xx; else the letter after '\'
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) code[c] = 'u';
    code['\b'] = 'b';
    code['\t'] = 't';
    code['\n'] = 'n';
    code['\f'] = 'f';
    code['\r'] = 'r';
    code['"'] = '"';
    code['\\'] = '\\';
  }
};
constexpr EscapeTable kEscapes;

void append_escape(std::string& out, unsigned char c) {
  char e = kEscapes.code[c];
  if (e == 'u') {
    static constexpr char kHex[] = "0123456789abcdef";
    char buf[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    out.append(buf, 6);
  } else {
    char buf[2] = {'\\', e};
    out.append(buf, 2);
  }
}

// Escapes text that is known to be valid UTF-8 (bytes from 0x80 are copied).
void append_escaped_valid(std::string& out, std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = p[i];
    if (c < 0x80 && kEscapes.code[c] != 0) {
      out.append(s.data() + run, i - run);
      append_escape(out, c);
      run = i + 1;
    }
  }
  out.append(s.data() + run, s.size() - run);
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t run = 0;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    unsigned char c = p[i];
    if (c >= 0x80) break;
    if (kEscapes.code[c] != 0) {
      out.append(s.data() + run, i - run);
      append_escape(out, c);
      run = i + 1;
    }
  }
  out.append(s.data() + run, i - run);
  if (i < s.size()) {
    // The ASCII prefix ends on a character boundary, so repairing only the
    // rest gives what repairing the whole text would.
    std::string_view rest = s.substr(i);
    if (is_valid_utf8(rest)) {
      append_escaped_valid(out, rest);
    } else {
      append_escaped_valid(out, utf8_lossy(rest));
    }
  }
  out.push_back('"');
}

void append_json_cell(std::string& out, sqlite3_stmt* stmt, int column) {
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
      // The JSON library's shortest round-trip form ("1.0", "0.1", "1e+100"),
      // so both row readers write the same bytes.
      char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
      out.append(buf, end);
      return;
    }
    case SQLITE_TEXT: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      int n = sqlite3_column_bytes(stmt, column);
      append_json_string(out, t ? std::string_view(t, static_cast<size_t>(n)) : std::string_view());
      return;
    }
    default:
      break;
  }
  out.append("null", 4);
}

std::vector<RowKey> row_key_order(sqlite3_stmt* stmt) {
  std::map<std::string, int> rightmost;
  for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    rightmost[utf8_lossy(name ? std::string_view(name) : std::string_view())] = i;
  }
  std::vector<RowKey> keys;
  keys.reserve(rightmost.size());
  for (auto& [name, column] : rightmost) keys.push_back({name, column});
  return keys;
}

}  // namespace quillbee
