// The expected layouts come from running the migration scripts themselves on
// an empty in-memory database, once per process, so they can never drift from
// what the program actually makes. ALTER TABLE ADD COLUMN rewrites the stored
// CREATE TABLE text the same way whether a file was migrated step by step over
// the years or in one go, so the comparison holds for upgraded files too.
#include "lib/schema_layout.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "lib/database.h"
#include "lib/sqlite.h"

namespace quillbee {
namespace {

struct SchemaObject {
  std::string type;
  std::string name;
  std::string table;
  std::optional<std::string> sql;  // absent for the indexes behind UNIQUE and PRIMARY KEY
  auto operator<=>(const SchemaObject&) const = default;
};
using Schema = std::vector<SchemaObject>;

// Tables that SQLite makes by itself: ANALYZE (also the one behind
// "PRAGMA optimize") adds the statistics tables, which hold numbers for the
// query planner and nothing that runs. They are skipped only in exactly the
// form SQLite writes them, so nothing else can hide behind their names.
bool is_sqlite_statistics(const SchemaObject& o) {
  if (o.type != "table" || !o.sql) return false;
  return (o.name == "sqlite_stat1" && *o.sql == "CREATE TABLE sqlite_stat1(tbl,idx,stat)") ||
         (o.name == "sqlite_stat4" &&
          *o.sql == "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)");
}

std::optional<std::string> column_text(sqlite3_stmt* stmt, int column) {
  const unsigned char* t = sqlite3_column_text(stmt, column);
  if (!t) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(t),
                     static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

Result<Schema> read_schema(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master", -1, &raw,
                         nullptr) != SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);
  Schema schema;
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    SchemaObject o{column_text(raw, 0).value_or(""), column_text(raw, 1).value_or(""),
                   column_text(raw, 2).value_or(""), column_text(raw, 3)};
    if (!is_sqlite_statistics(o)) schema.push_back(std::move(o));
  }
  if (rc != SQLITE_DONE) return fail(sql::error_text(db));
  std::sort(schema.begin(), schema.end());
  return schema;
}

// Index v holds the layout after the first v migrations; nothing when the
// scripts could not be run, which refuses every file rather than accept one
// unchecked.
using ExpectedLayouts = std::array<std::optional<Schema>, kSchemaVersion + 1>;

ExpectedLayouts build_expected_layouts() {
  ExpectedLayouts layouts;
  auto opened = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!opened) return layouts;
  sqlite3* db = opened->get();
  auto empty = read_schema(db);
  if (!empty) return layouts;
  layouts[0] = std::move(empty).value();
  for (const Migration& m : migrations()) {
    if (!sql::exec(db, std::string(m.sql))) return layouts;
    auto after = read_schema(db);
    if (!after) return layouts;
    layouts[static_cast<size_t>(m.version)] = std::move(after).value();
  }
  return layouts;
}

const ExpectedLayouts& expected_layouts() {
  static const ExpectedLayouts layouts = build_expected_layouts();
  return layouts;
}

}  // namespace

Status check_schema_layout(sqlite3* db, long long version) {
  if (version > kSchemaVersion) return fail(kNotOurLayout);
  const auto& expected = expected_layouts()[static_cast<size_t>(std::max(version, 0LL))];
  auto actual = read_schema(db);
  if (!actual) return actual.failure();
  if (!expected || *actual != *expected) return fail(kNotOurLayout);
  return {};
}

}  // namespace quillbee
