// Shared fixtures for the backup, sync, export and material tests: a fresh
// data folder with an open database, an event recorder, a settable clock and
// a one-line way to call a handler with a JSON body.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/private_data.h"
#include "app/startup.h"
#include "backup/pre_migration.h"
#include "commands/app_state.h"
#include "commands/command.h"
#include "lib/database.h"
#include "lib/runtime.h"
#include "lib/sqlite.h"
#include "platform/env.h"
#include "platform/opener.h"

namespace quillbee::testing_support {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string templ = (fs::path(::testing::TempDir()) / "qb-app-data-XXXXXX").string();
    char* made = ::mkdtemp(templ.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(made);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct Event {
  std::string name;
  std::string payload;
};

class RecordingEvents final : public EventSink {
 public:
  void emit(const std::string& name, const std::string& json_payload) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back({name, json_payload});
    }
    changed_.notify_all();
  }
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  size_t count() const { return events().size(); }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Waits until at least n events arrived (a generous cap keeps a broken
  // build from hanging; no test depends on how fast it happens).
  bool wait_for(size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= n; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(SystemTime t) : t_(t) {}
  SystemTime now() const override {
    std::lock_guard lock(mutex_);
    return t_;
  }
  void set(SystemTime t) {
    std::lock_guard lock(mutex_);
    t_ = t;
  }
  void advance(std::chrono::seconds d) {
    std::lock_guard lock(mutex_);
    t_ += d;
  }

 private:
  mutable std::mutex mutex_;
  SystemTime t_;
};

// Installs a fake platform clock for the life of the object.
class ScopedPlatformClock {
 public:
  explicit ScopedPlatformClock(SystemTime t) : clock_(std::make_shared<FakeClock>(t)) {
    saved_ = platform::env().clock;
    platform::env().clock = clock_;
  }
  ~ScopedPlatformClock() { platform::env().clock = saved_; }
  FakeClock& clock() { return *clock_; }

 private:
  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<platform::Clock> saved_;
};

// Records what would have been opened instead of launching anything.
class FakeOpener final : public platform::Opener {
 public:
  struct Call {
    std::string what;  // "link", "file" or "reveal"
    std::string target;
  };
  Status open_link(const std::string& url) override { return record("link", url); }
  Status open_file(const fs::path& path) override { return record("file", path.string()); }
  Status reveal_file(const fs::path& path) override { return record("reveal", path.string()); }
  std::vector<Call> calls;
  bool fail_all = false;
  std::string failure = "No application is registered for this file.";

 private:
  Status record(const char* what, std::string target) {
    calls.push_back({what, std::move(target)});
    if (fail_all) return fail(failure);
    return {};
  }
};

// Installs a fake opener for the life of the object.
class ScopedFakeOpener {
 public:
  ScopedFakeOpener() : fake_(std::make_shared<FakeOpener>()) {
    saved_ = platform::env().opener;
    platform::env().opener = fake_;
  }
  ~ScopedFakeOpener() { platform::env().opener = saved_; }
  FakeOpener& fake() { return *fake_; }

 private:
  std::shared_ptr<FakeOpener> fake_;
  std::shared_ptr<platform::Opener> saved_;
};

inline Result<CommandArgs> args_of(const std::string& command, const std::string& json) {
  return CommandArgs::parse(command, false, json);
}

// A data folder laid out as start-up leaves it, with the database open (or,
// with open_db false, with whatever file the test puts there, opened later by
// start()).
class DataFolder {
 public:
  explicit DataFolder(bool open_db = true) : paths_(DataPaths::from_data_dir(temp_.path() / "data")) {
    auto made = create_data_folders(paths_);
    if (!made) throw std::runtime_error(made.error());
    if (open_db) start();
  }

  // Opens the database the way start-up does and builds the state.
  void start() {
    keep_data_private(paths_);
    auto opened = open_database(paths_, backup::pre_migration_backup(paths_));
    if (opened)
      state_ = std::make_shared<AppState>(paths_, std::move(opened).value(), std::nullopt);
    else
      state_ = std::make_shared<AppState>(paths_, nullptr, opened.error());
  }

  // The state start-up leaves when the database could not be opened.
  void start_without_database(const std::string& error) {
    state_ = std::make_shared<AppState>(paths_, nullptr, error);
  }

  const DataPaths& paths() const { return paths_; }
  const fs::path& root() const { return temp_.path(); }
  AppState& state() { return *state_; }
  RecordingEvents& events() { return events_; }
  Runtime& runtime() { return runtime_; }

  CommandResult call(Handler handler, const std::string& command, const std::string& json = "{}") {
    auto args = args_of(command, json);
    if (!args) return args.failure();
    CommandContext ctx{*state_, runtime_, events_};
    return handler(ctx, *args);
  }
  CommandResult call_bytes(Handler handler, const std::string& command, const std::string& bytes) {
    auto args = CommandArgs::parse(command, true, bytes);
    if (!args) return args.failure();
    CommandContext ctx{*state_, runtime_, events_};
    return handler(ctx, *args);
  }

  // Runs SQL on the live connection.
  void sql(const std::string& text) {
    auto db = state_->current_database();
    ASSERT_TRUE(db.ok()) << db.error();
    auto conn = (*db)->lock();
    auto r = sql::exec(conn, text);
    ASSERT_TRUE(r.ok()) << r.error();
  }
  long long count(const std::string& text) {
    auto db = state_->current_database();
    if (!db) return -1;
    auto conn = (*db)->lock();
    auto r = sql::query_int(conn, text);
    return r ? *r : -1;
  }

 private:
  TempFolder temp_;
  DataPaths paths_;
  std::shared_ptr<AppState> state_;
  RecordingEvents events_;
  Runtime runtime_{2, 2};
};

// A complete database file of this program, at any schema version from 1 to
// the newest (or with a raised user_version to stand for a newer program), optionally
// without its app id.
inline void make_database_file(const fs::path& path, int schema = kSchemaVersion,
                               bool with_app_id = true, const std::string& extra_sql = "") {
  auto opened = sql::open(path.native(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!opened) throw std::runtime_error(opened.error());
  sqlite3* db = opened->get();
  for (const Migration& m : migrations()) {
    if (m.version > schema) break;
    auto r = sql::exec(db, std::string(m.sql));
    if (!r) throw std::runtime_error(r.error());
  }
  (void)sql::exec(db, "PRAGMA user_version = " + std::to_string(schema));
  if (!with_app_id) (void)sql::exec(db, "DELETE FROM meta WHERE key = 'app_id'");
  if (!extra_sql.empty()) {
    auto r = sql::exec(db, extra_sql);
    if (!r) throw std::runtime_error(r.error());
  }
}

// Replaces the Backups folder with a file so that every backup fails.
inline void break_backups_folder(const DataFolder& data) {
  fs::remove_all(data.paths().backups_dir);
  write_file(data.paths().backups_dir, "not a folder");
}

inline std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillbee::testing_support
