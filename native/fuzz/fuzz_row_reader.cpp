// The row reader: result rows turned into JSON for db_select and the exports.
// The input picks column names (any bytes, repeated names included) and rows
// of values of every storage class: integers, reals from raw bits (NaN,
// infinities, negative zero, subnormals), texts and blobs of arbitrary bytes
// (invalid UTF-8, NUL) and NULL.
//
// Properties: nothing crashes; the rows as JSON values dump as valid UTF-8
// JSON; the direct JSON text of db_select is byte for byte the library's
// compact dump of those values; the export's pretty rows are the library's
// two-space dump at their nesting level; the CSV document is built without
// fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/sql_statements.h"
#include "export/csv.h"
#include "export/json_rows.h"
#include "fuzz_support.h"
#include "lib/utf8.h"

namespace quillbee::fuzz {
namespace {

constexpr int kMaxColumns = 6;

// One table for the whole run: a schema change per input would cost more
// than the reading under test.
sqlite3* connection() {
  static sql::ConnectionPtr* conn = [] {
    auto opened = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    require(opened.ok(), "the in-memory database opens");
    require(sql::exec(opened->get(), "CREATE TABLE t(c0, c1, c2, c3, c4, c5)").ok(),
            "the table is made");
    return new sql::ConnectionPtr(std::move(opened).value());
  }();
  return conn->get();
}

std::string quoted_identifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '\0') continue;  // SQL text ends at a NUL
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

void bind_cell(FuzzedDataProvider& in, sqlite3_stmt* insert, int position) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      sqlite3_bind_int64(insert, position, in.ConsumeIntegral<int64_t>());
      break;
    case 1: {
      uint64_t bits = in.ConsumeIntegral<uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      sqlite3_bind_double(insert, position, d);
      break;
    }
    case 2: {
      std::string t = in.ConsumeRandomLengthString(64);
      sqlite3_bind_text(insert, position, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      break;
    }
    case 3: {
      std::string b = in.ConsumeRandomLengthString(64);
      sqlite3_bind_blob(insert, position, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
    default:
      sqlite3_bind_null(insert, position);
  }
}

// The library's pretty dump of the rows as the export nests them at `depth`.
std::string library_pretty(const Json& rows, int depth) {
  Json doc = rows;
  for (int i = 0; i < depth; ++i) doc = Json{{"k", doc}};
  std::string text = doc.dump(2, ' ', false, Json::error_handler_t::strict);
  size_t start = text.find('[', depth ? text.find("\"k\": [") : 0);
  size_t end = text.rfind(']');
  return text.substr(start, end - start + 1);
}

}  // namespace
}  // namespace quillbee::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillbee;
  using namespace quillbee::fuzz;
  FuzzedDataProvider in(data, size);
  sqlite3* db = connection();
  require(sql::exec(db, "DELETE FROM t").ok(), "the old rows go");

  const int columns = in.ConsumeIntegralInRange(1, kMaxColumns);
  std::string insert_sql = "INSERT INTO t(", slots = ") VALUES(", select = "SELECT ";
  std::vector<std::string> names;
  for (int c = 0; c < columns; ++c) {
    // Now and then a name repeats, where the rightmost column must win.
    std::string name = !names.empty() && in.ConsumeBool()
                           ? names[in.ConsumeIntegralInRange<size_t>(0, names.size() - 1)]
                           : in.ConsumeRandomLengthString(12);
    names.push_back(name);
    const std::string column = "c" + std::to_string(c);
    insert_sql += (c ? ", " : "") + column;
    slots += c ? ", ?" : "?";
    select += (c ? ", " : "") + column + " AS " + quoted_identifier(name);
  }
  select += " FROM t ORDER BY rowid";

  sqlite3_stmt* raw = nullptr;
  const std::string insert_text = insert_sql + slots + ")";
  require(sqlite3_prepare_v2(db, insert_text.c_str(), -1, &raw, nullptr) == SQLITE_OK,
          "the insert compiles");
  sql::StatementPtr insert(raw);
  const int rows = in.ConsumeIntegralInRange(0, 8);
  for (int r = 0; r < rows; ++r) {
    for (int c = 1; c <= columns; ++c) bind_cell(in, raw, c);
    require(sqlite3_step(raw) == SQLITE_DONE, "a row is stored", sqlite3_errmsg(db));
    sqlite3_reset(raw);
  }

  auto values = query_rows(db, select);
  require(values.ok(), "the rows read", values ? "" : values.error());
  const Json as_json(*values);
  std::string compact;
  try {
    compact = as_json.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception& e) {
    require(false, "the rows dump as valid UTF-8 JSON", e.what());
  }
  require(is_valid_utf8(compact), "the compact dump is UTF-8");

  auto text = query_rows_json_text(db, select);
  require(text.ok(), "the rows read as text", text ? "" : text.error());
  require(*text == compact, "db_select's direct text is the library's dump",
          *text + "\n--- library ---\n" + compact);

  for (int depth : {0, 2}) {
    std::string pretty;
    require(exports::append_rows_pretty(pretty, db, select, depth).ok(), "the export rows read");
    const std::string expected = library_pretty(as_json, depth);
    require(pretty == expected, "the export's rows are the library's pretty dump",
            pretty + "\n--- library ---\n" + expected);
  }

  std::vector<std::string> header;
  if (!values->empty())
    for (auto it = (*values)[0].begin(); it != (*values)[0].end(); ++it) header.push_back(it.key());
  std::string csv = exports::csv_document(header, *values);
  require(csv.rfind("\xEF\xBB\xBF", 0) == 0 && !csv.empty() && csv.back() == '\n',
          "the CSV document has its mark and ends in a line feed");
  return 0;
}
