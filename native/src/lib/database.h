// The one SQLite connection and its schema: opening with the program's fixed
// settings, the integrity check, version refusal and the migration runner.
#pragma once
#include <sqlite3.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "lib/data_paths.h"
#include "lib/result.h"
#include "lib/sqlite.h"
#include "migrations_embedded.h"

namespace quillbee {

// One migration per script in native/migrations, numbered by its file name.
inline constexpr int kSchemaVersion = embedded::kMigrationCount;

struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

const std::array<Migration, kSchemaVersion>& migrations();

// The shared database: its own copy of the paths and the single connection.
// Every user holds `mutex` for the whole of one operation.
class Database {
 public:
  Database(DataPaths paths, sql::ConnectionPtr conn)
      : paths_(std::move(paths)), conn_(std::move(conn)) {}

  const DataPaths& paths() const { return paths_; }

  // The connection, locked for as long as the returned guard lives.
  class Locked {
   public:
    explicit Locked(Database& db) : lock_(db.mutex_), db_(db.conn_.get()) {}
    sqlite3* get() const { return db_; }
    operator sqlite3*() const { return db_; }

   private:
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
  };
  Locked lock() { return Locked(*this); }

 private:
  DataPaths paths_;
  std::mutex mutex_;
  sql::ConnectionPtr conn_;
};

using DatabaseHandle = std::shared_ptr<Database>;

// Whatever holds the database in use now, which a restore may replace and a
// failed start may leave absent: what long-lived workers ask each time.
class DatabaseSource {
 public:
  virtual ~DatabaseSource() = default;
  virtual Result<DatabaseHandle> current_database() const = 0;
};

// A step run on the open connection just before the migrations upgrade data
// that already has a schema (version 1 or above); its failure stops the
// opening with the step's own text, with nothing changed.
using BeforeUpgrade = std::function<Status(sqlite3* db, long long from_version)>;

Result<DatabaseHandle> open_database(const DataPaths& paths, const BeforeUpgrade& before_upgrade);
// The refusal of data whose schema version is above kSchemaVersion.
std::string newer_data_text(long long version);
Status apply_migrations(sqlite3* db, long long from_version);
Result<long long> schema_version(sqlite3* db);
Status set_schema_version(sqlite3* db, long long version);
enum class CheckpointMode { Passive, Truncate };
Status wal_checkpoint(sqlite3* db, CheckpointMode mode);

}  // namespace quillbee
