// Shared pieces of the fuzz targets: a property check that stops the run with
// a message the fuzzer keeps beside the crashing input, and the program's own
// schema in an in-memory database.
#pragma once
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/database.h"
#include "lib/sqlite.h"

namespace quillbee::fuzz {

// A property that must hold for every input; a broken one is a finding, so it
// ends the run the way a crash does.
inline void require(bool holds, const char* property, const std::string& detail = "") {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.c_str());
  std::abort();
}

// A connection as the program opens one (its hardening included) on an
// in-memory database carrying the five migrations.
inline sql::ConnectionPtr migrated_memory_database() {
  auto conn =
      sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  require(conn.ok(), "the in-memory database opens", conn ? "" : conn.error());
  require(sql::exec(conn->get(), "PRAGMA foreign_keys = ON").ok(), "foreign keys switch on");
  auto migrated = apply_migrations(conn->get(), 0);
  require(migrated.ok(), "the migrations apply", migrated ? "" : migrated.error());
  return std::move(conn).value();
}

}  // namespace quillbee::fuzz
