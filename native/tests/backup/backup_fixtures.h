// Shared set-up for the backup engine tests: a fixed local time zone, a fixed
// clock, and real database files at chosen schema versions.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "backup/pre_migration.h"
#include "lib/database.h"
#include "lib/sqlite.h"
#include "platform/env.h"
#include "support/temp_dir.h"

namespace quillbee::testing {

// The rules of Central European time written out, so the tests do not depend
// on a time-zone database being installed.
inline constexpr const char* kBerlinTz = "CET-1CEST,M3.5.0,M10.5.0/3";
// And of New York's: summer time from the second Sunday of March to the first
// Sunday of November, at 02:00 local time.
inline constexpr const char* kNewYorkTz = "EST5EDT,M3.2.0,M11.1.0";

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(SystemTime t) : t_(t) {}
  SystemTime now() const override { return t_; }
  void set(SystemTime t) { t_ = t; }

 private:
  SystemTime t_;
};

// Installs a fixed clock in the platform seam for the scope's lifetime.
class ScopedClock {
 public:
  explicit ScopedClock(SystemTime t)
      : clock_(std::make_shared<FixedClock>(t)), saved_(platform::env().clock) {
    platform::env().clock = clock_;
  }
  explicit ScopedClock(const std::string& utc) : ScopedClock(*parse_utc_string(utc)) {}
  ~ScopedClock() { platform::env().clock = saved_; }
  void set(const std::string& utc) { clock_->set(*parse_utc_string(utc)); }

 private:
  std::shared_ptr<FixedClock> clock_;
  std::shared_ptr<platform::Clock> saved_;
};

// A fresh database at the current schema, opened as the program opens it.
inline DatabaseHandle open_fresh(const DataPaths& paths) {
  auto db = open_database(paths, backup::pre_migration_backup(paths));
  EXPECT_TRUE(db.ok()) << db.error();
  return db.ok() ? *db : nullptr;
}

// A database file built by the first `version` migration scripts only, as an
// older release of the program left it.
inline void make_database_at_version(const std::filesystem::path& file, int version,
                                     const std::string& extra_sql = "") {
  auto conn = sql::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn.ok()) << conn.error();
  for (const Migration& m : migrations()) {
    if (m.version > version) break;
    auto r = sql::exec(conn->get(), std::string(m.sql));
    ASSERT_TRUE(r.ok()) << r.error();
  }
  auto r = set_schema_version(conn->get(), version);
  ASSERT_TRUE(r.ok()) << r.error();
  if (!extra_sql.empty()) {
    auto x = sql::exec(conn->get(), extra_sql);
    ASSERT_TRUE(x.ok()) << x.error();
  }
}

inline std::vector<std::string> file_names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace quillbee::testing
