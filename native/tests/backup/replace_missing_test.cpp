// A restore over a damaged database, stopped by SIGKILL at each of its steps:
// the next start finds either the damaged file (and reports it again) or the
// whole restored database, never anything between, and no leftover copy.
#include "backup/replace_missing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/startup.h"
#include "backup_fixtures.h"
#include "lib/database.h"

namespace quillbee::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kDamaged(600, 'x');
constexpr const char* kStamp = "20260314-091502";
constexpr int kNotes = 800;

class ReplaceMissing : public ::testing::Test {
 protected:
  ReplaceMissing() {
    EXPECT_TRUE(create_data_folders(paths_).ok());
    testing::write_file(paths_.db_path, kDamaged);
    testing::write_file(paths_.db_path.string() + "-wal", "stale log");
    // An older version, so the copy is migrated; and over 512 pages, so that
    // the copy is made in several parts and can be stopped half-way.
    testing::make_database_at_version(
        backup_, 4,
        "INSERT INTO courses (name) VALUES ('Saved');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 800) "
        "INSERT INTO notes (title, body) SELECT 'note ' || i, hex(randomblob(2000)) FROM n;");
  }

  // Runs the replacement in a child process that kills itself the first time
  // it reaches `stop_at`; true when it was killed there.
  bool run_until(std::optional<ReplaceStep> stop_at) {
    pid_t pid = ::fork();
    if (pid == 0) {
      auto done = replace_missing_database(paths_, backup_, kStamp, [&](ReplaceStep step) {
        if (step == stop_at) ::raise(SIGKILL);
      });
      ::_exit(done.ok() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (stop_at) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::shared_ptr<AppState> start() {
    auto state = setup_app({paths_.data_dir.string(), std::nullopt, "/nowhere"});
    EXPECT_TRUE(state.ok()) << state.error();
    return state.ok() ? *state : nullptr;
  }

  void expect_restored(AppState& state) {
    EXPECT_FALSE(state.startup_error()) << *state.startup_error();
    auto db = state.current_database();
    ASSERT_TRUE(db.ok());
    auto conn = (*db)->lock();
    EXPECT_EQ(*schema_version(conn), kSchemaVersion);  // migrated as it is installed
    EXPECT_EQ(**sql::query_text(conn, "SELECT group_concat(name) FROM courses"), "Saved");
    EXPECT_EQ(*sql::query_int(conn, "SELECT COUNT(*) FROM notes"), kNotes);
    EXPECT_EQ(testing::read_file(paths_.data_dir / aside_), kDamaged);
    EXPECT_EQ(testing::read_file(paths_.data_dir / (aside_ + "-wal")), "stale log");
  }

  void expect_damaged(AppState& state) {
    EXPECT_TRUE(state.startup_error().has_value());
    EXPECT_FALSE(state.current_database().ok());
    EXPECT_EQ(testing::read_file(paths_.db_path), kDamaged);
  }

  void expect_no_copy_left() {
    for (const auto& name : testing::file_names(paths_.data_dir))
      EXPECT_EQ(name.find("restoring"), std::string::npos) << name;
  }

  TempDir tmp_;
  DataPaths paths_ = DataPaths::from_data_dir(tmp_ / "data");
  fs::path backup_ = tmp_ / "chosen.sqlite3";
  std::string aside_ = std::string("quillbee-unreadable-") + kStamp + ".sqlite3";
};

TEST_F(ReplaceMissing, CompletesWithTheDamagedFileAndItsLogSetAside) {
  ASSERT_TRUE(run_until(std::nullopt));
  auto state = start();
  ASSERT_TRUE(state);
  expect_restored(*state);
  expect_no_copy_left();
}

struct KillCase {
  ReplaceStep step;
  const char* label;
  bool restored;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.label; }

class KilledReplace : public ReplaceMissing, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledReplace, LeavesTheOldOrTheNewState) {
  ASSERT_TRUE(run_until(GetParam().step)) << "the child did not reach " << GetParam().label;
  auto state = start();
  ASSERT_TRUE(state);
  if (GetParam().restored) expect_restored(*state);
  else expect_damaged(*state);
  expect_no_copy_left();
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, KilledReplace,
    ::testing::Values(KillCase{ReplaceStep::Copying, "Copying", false},
                      KillCase{ReplaceStep::CopyReady, "CopyReady", false},
                      KillCase{ReplaceStep::DamagedSetAside, "DamagedSetAside", false},
                      KillCase{ReplaceStep::LogsSetAside, "LogsSetAside", false},
                      KillCase{ReplaceStep::Installed, "Installed", true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quillbee::backup
