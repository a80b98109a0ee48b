/*
 * Tests replacing a file through a temporary sibling that is written first and then renamed over
 * the target. A failure can come from either step, and the path in the error message tells which:
 * the sibling when it cannot be created, the target when the rename fails. Whether it succeeds or
 * the rename fails, no sibling may stay behind. The tests use real folders, file modes and umasks.
 */
#include <gtest/gtest.h>

#include "backup/backup_fixtures.h"
#include "platform/durable_write.h"
#include "support/file_modes.h"

namespace quillbee::platform {
namespace {

using testing::TempDir;

TEST(WriteFileDurably, ReplacesTheTargetAndLeavesNoSibling) {
  TempDir tmp;
  auto target = tmp / "export.json";
  testing::write_file(target, "old content that is longer");
  // The length 9 is given because the text holds a zero byte, at which a plain C string would end
  // after "new".
  auto r = write_file_durably(target, std::string_view("new\0bytes", 9), FileAccess::AsUmask);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(testing::read_file(target), std::string("new\0bytes", 9));
  EXPECT_EQ(testing::file_names(tmp.path()), std::vector<std::string>{"export.json"});

  ASSERT_TRUE(write_file_durably(tmp / "empty", "", FileAccess::AsUmask).ok());
  EXPECT_EQ(testing::read_file(tmp / "empty"), "");
}

// The backup state lives in the data folder and is the owner's alone whatever
// the umask; an export goes where the student chose and gets their umask's mode.
TEST(WriteFileDurably, GivesTheNewFileTheModeOfItsAccess) {
  struct Case {
    FileAccess access;
    mode_t umask;
    int mode;
  };
  // AsUmask takes the umask's bits from 0666, so 027 gives 0640. OwnerOnly must give 0600 even
  // under 0277, where the umask alone would leave just 0400.
  const Case cases[] = {
      {FileAccess::OwnerOnly, 022, 0600}, {FileAccess::OwnerOnly, 0, 0600},
      {FileAccess::OwnerOnly, 0277, 0600}, {FileAccess::AsUmask, 022, 0644},
      {FileAccess::AsUmask, 027, 0640},   {FileAccess::AsUmask, 077, 0600},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    const auto target = tmp / "backup-state.json";
    // The old file is readable by others, so an OwnerOnly result of 0600 shows that its mode was
    // not carried over.
    testing::write_file(target, "old");
    ::chmod(target.c_str(), 0644);
    testing::ScopedUmask mask(c.umask);
    ASSERT_TRUE(write_file_durably(target, "{}", c.access).ok());
    EXPECT_EQ(testing::mode_of(target), c.mode) << std::oct << c.umask;
  }
}

// Nothing can be created below a regular file, so the write fails at its first step and the
// message names the sibling.
TEST(WriteFileDurably, FolderThatIsAFileFailsOnTheSibling) {
  TempDir tmp;
  testing::write_file(tmp / "folder", "not a folder");
  auto r = write_file_durably(tmp / "folder" / "backup-state.json", "{}", FileAccess::OwnerOnly);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (tmp / "folder" / "backup-state.tmp-write").string() + ": Not a directory");
}

TEST(WriteFileDurably, FailedRenameNamesTheTargetAndRemovesTheSibling) {
  struct Case {
    const char* target;
    const char* sibling;
  };
  // The sibling swaps the last extension for tmp-write, or adds it where there is none, so
  // "a.tar.gz" keeps its ".tar".
  const Case cases[] = {
      {"backup-state.json", "backup-state.tmp-write"},
      {"noext", "noext.tmp-write"},
      {"a.tar.gz", "a.tar.tmp-write"},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    // Renaming a file over a non-empty folder cannot succeed.
    std::filesystem::create_directories(tmp / c.target / "inside");
    auto r = write_file_durably(tmp / c.target, "data", FileAccess::AsUmask);
    ASSERT_FALSE(r.ok()) << c.target;
    EXPECT_EQ(r.error().rfind((tmp / c.target).string() + ": ", 0), 0u) << r.error();
    EXPECT_EQ(durable_write_temp_path(tmp / c.target), tmp / c.sibling);
    EXPECT_FALSE(std::filesystem::exists(tmp / c.sibling)) << c.target;
  }
}

TEST(WriteFileDurably, ALongPathIsCutInTheMessage) {
  TempDir tmp;
  const std::string long_name(3000, 'n');
  std::filesystem::path target = tmp / "missing";
  // Ten folder names of 200 characters make a path of over 2000, yet each stays below the usual
  // limit of 255 for one name. The failure is therefore a missing folder and not a name that is
  // too long.
  for (int i = 0; i < 10; ++i) target /= long_name.substr(0, 200);
  target /= "export.json";
  auto r = write_file_durably(target, "data", FileAccess::AsUmask);
  ASSERT_FALSE(r.ok());
  EXPECT_LT(r.error().size(), 300u) << r.error();
  EXPECT_EQ(r.error().rfind(tmp.path().string(), 0), 0u) << r.error();
  // The cut falls in the middle: the start of the path, the sibling's name and the reason all
  // survive in under 300 bytes.
  EXPECT_NE(r.error().find("…"), std::string::npos);
  EXPECT_TRUE(r.error().ends_with("export.tmp-write: No such file or directory")) << r.error();
}

}  // namespace
}  // namespace quillbee::platform
