// The layout of this program's database at each schema version, and the check
// that a database file has exactly that layout. A file from outside (a backup,
// a synced copy, or whatever was put at the database path) can carry triggers,
// views and virtual tables that would run with the program's rights once the
// file is live, or lack tables the program relies on; the only schema a file
// may bring is the one the migrations themselves make.
#pragma once
#include <sqlite3.h>

#include "lib/result.h"

namespace quillbee {

inline constexpr const char* kNotOurLayout =
    "This file doesn’t have the layout of a Quillbee database.";

// Succeeds when the schema of `db` (every table, index, trigger and view, by
// type, name, table and SQL text) is what the migration scripts up to
// `version` make on an empty database: nothing at all for 0 and below.
// Fails with kNotOurLayout otherwise, or with the database's error text when
// the schema cannot be read.
Status check_schema_layout(sqlite3* db, long long version);

}  // namespace quillbee
