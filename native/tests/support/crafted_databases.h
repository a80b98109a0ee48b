// Database files that pass the backup inspection (a SQLite file with this
// program's app id and a schema version no newer than its own) and yet do not have the
// layout that this program's migrations make: each one a way in which a
// crafted or broken file could try to become the live data.
#pragma once
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/database.h"
#include "lib/sqlite.h"

namespace quillbee::testing {

struct CraftedDatabase {
  const char* label;
  int migrations;   // how many of the migration scripts build the file first
  const char* sql;  // then this, which also sets the version it claims
};

inline const std::vector<CraftedDatabase>& crafted_databases() {
  static const std::vector<CraftedDatabase> all = {
      {"the whole schema stamped as version 0", 6, "PRAGMA user_version = 0;"},
      {"the whole schema stamped as version -1", 6, "PRAGMA user_version = -1;"},
      {"version 3 without its goals table", 3, "DROP TABLE goals; PRAGMA user_version = 3;"},
      {"nothing but meta", 0,
       "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
       "INSERT INTO meta (key, value) VALUES ('app_id', 'quillbee');"
       "PRAGMA user_version = 6;"},
      {"a trigger that empties the notes", 6,
       "CREATE TRIGGER wipe AFTER INSERT ON courses BEGIN DELETE FROM notes; END;"
       "PRAGMA user_version = 6;"},
      {"a full-text table", 6,
       "CREATE VIRTUAL TABLE ft USING fts3(x); INSERT INTO ft (x) VALUES ('hello');"
       "PRAGMA user_version = 6;"},
      {"a view", 6, "CREATE VIEW every_note AS SELECT * FROM notes; PRAGMA user_version = 6;"},
      {"a table with other columns", 6,
       "DROP TABLE goals; CREATE TABLE goals (id INTEGER PRIMARY KEY, title TEXT);"
       "PRAGMA user_version = 6;"},
  };
  return all;
}

inline void write_crafted_database(const std::filesystem::path& path, const CraftedDatabase& c) {
  auto opened = sql::open(path.native(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!opened) throw std::runtime_error(opened.error());
  for (const Migration& m : migrations()) {
    if (m.version > c.migrations) break;
    auto r = sql::exec(opened->get(), std::string(m.sql));
    if (!r) throw std::runtime_error(r.error());
  }
  auto r = sql::exec(opened->get(), c.sql);
  if (!r) throw std::runtime_error(std::string(c.label) + ": " + r.error());
}

// Files that pass the inspection's quick check and have this program's
// layout, and yet are unsound or cannot be copied into the live database.
// They are built with a plain connection (not the program's hardened one),
// since some need the schema table written directly.
struct UnsoundDatabase {
  const char* label;
  void (*build)(const std::filesystem::path&);
};

namespace unsound_detail {

inline void run(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string text = err ? err : "error";
    sqlite3_free(err);
    throw std::runtime_error(text);
  }
}

inline void with_plain_connection(const std::filesystem::path& path,
                                  const std::function<void(sqlite3*)>& body) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error("cannot open " + path.string());
  try {
    body(db);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

inline void whole_schema(sqlite3* db) {
  for (const Migration& m : migrations()) run(db, std::string(m.sql));
  run(db, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

inline void set_index_sql(const std::filesystem::path& path, const std::string& sql) {
  with_plain_connection(path, [&](sqlite3* db) {
    run(db, "PRAGMA writable_schema = ON");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE sqlite_master SET sql = ?1 WHERE name = 'idx_assignments_due'",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, sql.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error("schema update failed");
  });
}

}  // namespace unsound_detail

inline const std::vector<UnsoundDatabase>& unsound_databases() {
  using namespace unsound_detail;
  static const std::vector<UnsoundDatabase> all = {
      {"an index that lacks rows of its table",
       [](const std::filesystem::path& path) {
         std::string original;
         with_plain_connection(path, [&](sqlite3* db) {
           whole_schema(db);
           run(db, "INSERT INTO courses (id, name) VALUES (1, 'Algebra')");
         });
         // While the index reads as a partial index of no rows, rows added to
         // its table never reach it; then it gets its own definition back.
         set_index_sql(path, "CREATE INDEX idx_assignments_due ON assignments (due_date) WHERE 0");
         with_plain_connection(path, [&](sqlite3* db) {
           run(db, "INSERT INTO assignments (course_id, title, due_date) "
                   "VALUES (1, 'Hidden from due dates', '2026-03-20')");
         });
         set_index_sql(path, "CREATE INDEX idx_assignments_due ON assignments (due_date)");
       }},
      {"rows that refer to a course that is not there",
       [](const std::filesystem::path& path) {
         with_plain_connection(path, [&](sqlite3* db) {
           whole_schema(db);
           run(db, "PRAGMA foreign_keys = OFF");
           run(db, "INSERT INTO assignments (course_id, title) VALUES (42, 'Orphan')");
         });
       }},
  };
  return all;
}

// A database of this program whose text is stored as UTF-16.
inline void write_utf16_database(const std::filesystem::path& path) {
  using namespace unsound_detail;
  with_plain_connection(path, [&](sqlite3* db) {
    run(db, "PRAGMA encoding = 'UTF-16le'");
    whole_schema(db);
    run(db, "INSERT INTO courses (name) VALUES ('Sixteen')");
  });
}

}  // namespace quillbee::testing
