// Opening the database, in order: open, busy timeout, pragmas, quick check,
// version check, layout check, the caller's step before any upgrade (the
// program takes a safety backup there), then the migrations, one committed transaction per step so an interrupted upgrade
// resumes cleanly.
#include "lib/database.h"

#include <string>

#include "lib/schema_layout.h"
#include "lib/sql_bounds.h"

namespace quillbee {

// The build checked that file i is "NNNN_name" with NNNN = i + 1.
const std::array<Migration, kSchemaVersion>& migrations() {
  static const std::array<Migration, kSchemaVersion> table = [] {
    std::array<Migration, kSchemaVersion> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
      t[i] = Migration{static_cast<int>(i) + 1, embedded::migration_files[i].substr(5),
                       embedded::migration_scripts[i]};
    return t;
  }();
  return table;
}

std::string newer_data_text(long long version) {
  return "This data was saved by a newer version of Quillbee (schema " + std::to_string(version) +
         "; this version understands up to " + std::to_string(kSchemaVersion) +
         "). Please install the latest Quillbee. "
         "Nothing has been changed.";
}

Result<long long> schema_version(sqlite3* db) { return sql::query_int(db, "PRAGMA user_version"); }

Status set_schema_version(sqlite3* db, long long version) {
  return sql::exec(db, "PRAGMA user_version = " + std::to_string(version));
}

Status wal_checkpoint(sqlite3* db, CheckpointMode mode) {
  const char* text = mode == CheckpointMode::Passive ? "PRAGMA wal_checkpoint(PASSIVE)"
                                                     : "PRAGMA wal_checkpoint(TRUNCATE)";
  auto r = sql::query_text(db, text);
  if (!r) return r.failure();
  return {};
}

Status apply_migrations(sqlite3* db, long long from_version) {
  for (const Migration& m : migrations()) {
    if (m.version <= from_version) continue;
    QB_TRY(sql::exec(db, "BEGIN DEFERRED"));
    auto rollback = [&] { (void)sql::exec(db, "ROLLBACK"); };
    if (auto r = sql::exec(db, std::string(m.sql)); !r) {
      rollback();
      return fail("Migration " + std::to_string(m.version) + " (" + std::string(m.name) +
                  ") failed: " + r.error());
    }
    if (auto r = set_schema_version(db, m.version); !r) {
      rollback();
      return r;
    }
    if (auto r = sql::exec(db, "COMMIT"); !r) {
      rollback();
      return r;
    }
  }
  return {};
}

Result<DatabaseHandle> open_database(const DataPaths& paths, const BeforeUpgrade& before_upgrade) {
  auto opened = sql::open(paths.db_path.native(),
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                              SQLITE_OPEN_NOMUTEX);
  if (!opened) return fail("Could not open database: " + opened.error());
  sql::ConnectionPtr conn = std::move(opened).value();
  sqlite3* db = conn.get();

  if (sqlite3_busy_timeout(db, 5000) != SQLITE_OK)
    return fail("Could not open database: " + sql::error_text(db));
  if (auto r = apply_statement_bounds(db); !r) return fail("Could not open database: " + r.error());
  for (const char* pragma :
       {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", "PRAGMA foreign_keys = ON"}) {
    if (auto r = sql::exec(db, pragma); !r) return fail("Could not open database: " + r.error());
  }

  auto check = sql::query_text(db, "PRAGMA quick_check");
  if (!check) return fail("Database check failed: " + check.error());
  std::string result = check->value_or("");
  if (result != "ok") return fail("The database failed its integrity check (" + result + ").");

  auto version = schema_version(db);
  if (!version) return version.failure();
  long long v = *version;
  if (v > kSchemaVersion) return fail(newer_data_text(v));
  // A file that is not what this program made is left exactly as it is: no
  // backup of it, no migration, and nothing of it runs (its triggers would fire
  // on the program's own writes). A new, empty file has the empty layout.
  QB_TRY(check_schema_layout(db, v));
  if (v < kSchemaVersion) {
    if (v >= 1 && before_upgrade) QB_TRY(before_upgrade(db, v));
    QB_TRY(apply_migrations(db, v));
    QB_TRY(check_schema_layout(db, kSchemaVersion));
  }
  return std::make_shared<Database>(paths, std::move(conn));
}

}  // namespace quillbee
