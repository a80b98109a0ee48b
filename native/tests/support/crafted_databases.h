// Database files that pass the backup inspection (a SQLite file with this
// program's app id and a schema version of at most 5) and yet do not have the
// layout that this program's migrations make: each one a way in which a
// crafted or broken file could try to become the live data.
#pragma once
#include <filesystem>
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
      {"the whole schema stamped as version 0", 5, "PRAGMA user_version = 0;"},
      {"the whole schema stamped as version -1", 5, "PRAGMA user_version = -1;"},
      {"version 3 without its goals table", 3, "DROP TABLE goals; PRAGMA user_version = 3;"},
      {"nothing but meta", 0,
       "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
       "INSERT INTO meta (key, value) VALUES ('app_id', 'quillbee');"
       "PRAGMA user_version = 5;"},
      {"a trigger that empties the notes", 5,
       "CREATE TRIGGER wipe AFTER INSERT ON courses BEGIN DELETE FROM notes; END;"
       "PRAGMA user_version = 5;"},
      {"a full-text table", 5,
       "CREATE VIRTUAL TABLE ft USING fts3(x); INSERT INTO ft (x) VALUES ('hello');"
       "PRAGMA user_version = 5;"},
      {"a view", 5, "CREATE VIEW every_note AS SELECT * FROM notes; PRAGMA user_version = 5;"},
      {"a table with other columns", 5,
       "DROP TABLE goals; CREATE TABLE goals (id INTEGER PRIMARY KEY, title TEXT);"
       "PRAGMA user_version = 5;"},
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

}  // namespace quillbee::testing
