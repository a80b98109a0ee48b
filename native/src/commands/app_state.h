// The one application state every command reaches: the paths, the shared
// database (absent when it failed to open) and the start-up error.
#pragma once
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "lib/data_paths.h"
#include "lib/database.h"
#include "lib/result.h"

namespace quillbee {

inline constexpr const char* kDataNotAvailable =
    "Your data isn’t available right now. Open Settings › Data to restore a backup.";

class AppState : public DatabaseSource {
 public:
  AppState(DataPaths paths, DatabaseHandle db, std::optional<std::string> startup_error)
      : paths_(std::move(paths)), db_(std::move(db)), startup_error_(std::move(startup_error)) {}

  const DataPaths& paths() const { return paths_; }

  // A new reference to the database, or the not-available text.
  Result<DatabaseHandle> current_database() const override {
    std::shared_lock lock(db_mutex_);
    if (!db_) return fail(kDataNotAvailable);
    return db_;
  }

  std::optional<std::string> startup_error() const {
    std::lock_guard lock(error_mutex_);
    return startup_error_;
  }

  // Installs a database restored into a missing one, then clears the error;
  // the two locks are never held together.
  void install_database(DatabaseHandle db) {
    {
      std::unique_lock lock(db_mutex_);
      db_ = std::move(db);
    }
    std::lock_guard lock(error_mutex_);
    startup_error_.reset();
  }

 private:
  DataPaths paths_;
  mutable std::shared_mutex db_mutex_;
  DatabaseHandle db_;
  mutable std::mutex error_mutex_;
  std::optional<std::string> startup_error_;
};

}  // namespace quillbee
