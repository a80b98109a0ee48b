// One program per data folder: a headless shell started on a folder that
// another Quillbee has open refuses at once, before start-up touches it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;
namespace fs = std::filesystem;

// Every file and folder under `root` with its size and modification time.
std::map<std::string, std::string> folder_state(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    out[fs::relative(entry.path(), root).string()] = std::to_string(st.st_size) + " " +
                                                     std::to_string(st.st_mtim.tv_sec) + "." +
                                                     std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

// Whether `holds` comes true within ten seconds (looked at every 10 ms).
bool eventually(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Whether the backups folder holds a finished launch backup and no backup
// still being written.
bool launch_backup_finished(const fs::path& data) {
  bool finished = false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data / "Backups", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".partial") != std::string::npos) return false;
    if (name.ends_with("-launch.sqlite3")) finished = true;
  }
  return finished && fs::exists(data / "backup-state.json");
}

TEST(HeadlessShell, RefusesADataFolderInUseWithoutTouchingIt) {
  testing::TempDir tmp;
  const fs::path data = tmp / "data";
  {
    // Data to back up, there before the first one starts: its start makes
    // the launch backup then, not at some moment of the test.
    HeadlessProcess seeding(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
    ASSERT_TRUE(seeding.ready()) << seeding.ready_line();
    auto added = seeding.invoke(
        "db_execute", R"j({"sql": "INSERT INTO courses (name) VALUES ('Kept')", "params": []})j");
    ASSERT_EQ(added.status, 200) << added.body;
    ASSERT_EQ(seeding.stop(SIGTERM), 0);
  }
  HeadlessProcess first(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(first.ready()) << first.ready_line();
  ASSERT_TRUE(eventually([&] { return launch_backup_finished(data); }))
      << "the first one's launch backup";
  // As if no backup had succeeded yet, and a crash's leftover for a sweep: a
  // start-up that ran would make a launch backup and remove the leftover.
  fs::remove(data / "backup-state.json");
  std::ofstream(data / ".sync-in-999999999.sqlite3") << "left by a crash";
  const auto before = folder_state(data);

  HeadlessProcess second(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  EXPECT_FALSE(second.ready()) << second.ready_line();
  EXPECT_EQ(second.stop(SIGTERM), 1);
  EXPECT_EQ(second.stderr_text(),
            "Quillbee is already open with the data folder " + data.string() +
                ". Close it first, or start this one with another data folder "
                "(QUILLBEE_DATA_DIR).\n");
  EXPECT_EQ(folder_state(data), before);

  // The first one serves on, and once it has ended the folder opens again.
  EXPECT_EQ(first.invoke("app_info").status, 200);
  EXPECT_EQ(first.stop(SIGTERM), 0);
  HeadlessProcess third(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  EXPECT_TRUE(third.ready()) << third.ready_line();
  EXPECT_EQ(third.stop(SIGTERM), 0);
}

TEST(HeadlessShell, TwoDataFoldersRunSideBySide) {
  testing::TempDir tmp;
  HeadlessProcess one((tmp / "one").string());
  HeadlessProcess two((tmp / "two").string());
  EXPECT_TRUE(one.ready()) << one.ready_line();
  EXPECT_TRUE(two.ready()) << two.ready_line();
}

}  // namespace
}  // namespace quillbee
