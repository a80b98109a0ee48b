#include "lib/sqlite.h"

#include <mutex>
#include <optional>

namespace quillbee::sql {

std::string error_text(sqlite3* db) {
  const char* m = db ? sqlite3_errmsg(db) : "out of memory";
  return m ? m : "unknown error";
}

namespace {

// The library counts every allocation under one mutex of its own unless told
// not to, so two connections busy on two threads (a backup made while a
// transaction runs) queue on it at each allocation: measured, the
// transaction took half again as long. Nothing here reads the counts. Set
// before the library's first use, which is the first open; refused (and
// harmless) once it is in use.
void configure_library_once() {
  static std::once_flag configured;
  std::call_once(configured, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

Result<ConnectionPtr> open(const std::string& path, int flags) {
  configure_library_once();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  ConnectionPtr db(raw);
  if (rc != SQLITE_OK) {
    std::string text = raw ? error_text(raw) : sqlite3_errstr(rc);
    return fail(text);
  }
  sqlite3_extended_result_codes(raw, 0);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  return db;
}

Status exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string text = err ? err : error_text(db);
    sqlite3_free(err);
    return fail(text);
  }
  return {};
}

Result<std::optional<std::string>> query_text(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
    return fail(error_text(db));
  StatementPtr stmt(raw);
  if (!stmt) return fail("not an SQL statement");
  int rc = sqlite3_step(raw);
  if (rc == SQLITE_DONE) return std::optional<std::string>{};
  if (rc != SQLITE_ROW) return fail(error_text(db));
  const unsigned char* t = sqlite3_column_text(raw, 0);
  if (!t) return std::optional<std::string>{};
  return std::optional<std::string>(
      std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(raw, 0)));
}

Result<long long> query_int(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
    return fail(error_text(db));
  StatementPtr stmt(raw);
  if (!stmt) return fail("not an SQL statement");
  int rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) return static_cast<long long>(sqlite3_column_int64(raw, 0));
  if (rc == SQLITE_DONE) return fail("Query returned no rows");
  return fail(error_text(db));
}

}  // namespace quillbee::sql
