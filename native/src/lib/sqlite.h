// A thin owner of sqlite3 handles. Error texts are the engine's own messages,
// which pass through to the user unchanged inside each caller's template.
#pragma once
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace quillbee::sql {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The connection's current error message.
std::string error_text(sqlite3* db);

// Opens a file with the given flags and applies the hardening every
// connection of this program gets (defensive mode, no untrusted schema
// functions, no FTS3 tokenizer function, extension loading left off).
Result<ConnectionPtr> open(const std::string& path, int flags);

// Runs SQL text that may hold several statements, ignoring any rows.
Status exec(sqlite3* db, const std::string& sql);

// Runs a statement and returns the first column of its first row as text
// (nothing when there is no row or the value is NULL).
Result<std::optional<std::string>> query_text(sqlite3* db, const std::string& sql);
Result<long long> query_int(sqlite3* db, const std::string& sql);

}  // namespace quillbee::sql
