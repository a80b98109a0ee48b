// A fresh data folder with a migrated database, and the command context to
// call handlers through the dispatcher, for the raw-SQL command tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backup/pre_migration.h"
#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "lib/database.h"
#include "lib/runtime.h"
#include "support/temp_dir.h"

namespace quillbee::testing_support {

class NoEvents : public EventSink {
 public:
  void emit(const std::string&, const std::string&) override {}
};

// The program's own database, opened and migrated in a temporary folder,
// behind an AppState that the command handlers see.
class SqlCommandsEnv {
 public:
  explicit SqlCommandsEnv(bool with_database = true)
      : paths_(DataPaths::from_data_dir(dir_.path())) {
    DatabaseHandle db;
    if (with_database) {
      auto opened = open_database(paths_, backup::pre_migration_backup(paths_));
      if (!opened) throw std::runtime_error("open_database: " + opened.error());
      db = *opened;
    }
    state_ = std::make_unique<AppState>(paths_, db, std::nullopt);
    ctx_ = std::make_unique<CommandContext>(CommandContext{*state_, runtime_, events_});
  }

  AppState& state() { return *state_; }
  DatabaseHandle database() { return *state_->current_database(); }
  const DataPaths& paths() const { return paths_; }

  // Runs a command with a raw JSON body through the dispatcher.
  CommandResult call_raw(const std::string& name, const std::string& body) {
    std::optional<CommandResult> answer;
    bool handled = invoke_handler(*ctx_, CommandRequest{name, false, body},
                                  [&](CommandResult r) { answer.emplace(std::move(r)); });
    if (!handled || !answer) return fail("not handled: " + name);
    return std::move(*answer);
  }
  CommandResult call(const std::string& name, const Json& args) {
    return call_raw(name, args.dump());
  }

 private:
  quillbee::testing::TempDir dir_;
  DataPaths paths_;
  Runtime runtime_{1, 1};
  NoEvents events_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<CommandContext> ctx_;
};

// The reply body of a successful call, or the failure text prefixed so that
// an unexpected failure reads clearly in an assertion.
inline std::string body_or_failure(const CommandResult& r) {
  return r ? r->body : "FAILED: " + r.error();
}
inline std::string failure_or_body(const CommandResult& r) {
  return r ? "SUCCEEDED: " + r->body : r.error();
}

}  // namespace quillbee::testing_support
