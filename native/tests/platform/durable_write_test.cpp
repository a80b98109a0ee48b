#include <gtest/gtest.h>

#include "backup/backup_fixtures.h"
#include "platform/durable_write.h"

namespace quillbee::platform {
namespace {

using testing::TempDir;

TEST(WriteFileDurably, ReplacesTheTargetAndLeavesNoSibling) {
  TempDir tmp;
  auto target = tmp / "export.json";
  testing::write_file(target, "old content that is longer");
  auto r = write_file_durably(target, std::string_view("new\0bytes", 9));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(testing::read_file(target), std::string("new\0bytes", 9));
  EXPECT_EQ(testing::file_names(tmp.path()), std::vector<std::string>{"export.json"});

  ASSERT_TRUE(write_file_durably(tmp / "empty", "").ok());
  EXPECT_EQ(testing::read_file(tmp / "empty"), "");
}

TEST(WriteFileDurably, FolderThatIsAFileFailsOnTheSibling) {
  TempDir tmp;
  testing::write_file(tmp / "folder", "not a folder");
  auto r = write_file_durably(tmp / "folder" / "backup-state.json", "{}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (tmp / "folder" / "backup-state.tmp-write").string() + ": Not a directory");
}

TEST(WriteFileDurably, FailedRenameNamesTheTargetAndRemovesTheSibling) {
  struct Case {
    const char* target;
    const char* sibling;
  };
  const Case cases[] = {
      {"backup-state.json", "backup-state.tmp-write"},
      {"noext", "noext.tmp-write"},
      {"a.tar.gz", "a.tar.tmp-write"},
  };
  for (const Case& c : cases) {
    TempDir tmp;
    // Renaming a file over a non-empty folder cannot succeed.
    std::filesystem::create_directories(tmp / c.target / "inside");
    auto r = write_file_durably(tmp / c.target, "data");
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
  for (int i = 0; i < 10; ++i) target /= long_name.substr(0, 200);
  target /= "export.json";
  auto r = write_file_durably(target, "data");
  ASSERT_FALSE(r.ok());
  EXPECT_LT(r.error().size(), 300u) << r.error();
  EXPECT_EQ(r.error().rfind(tmp.path().string(), 0), 0u) << r.error();
  EXPECT_NE(r.error().find("…"), std::string::npos);
  EXPECT_TRUE(r.error().ends_with("export.tmp-write: No such file or directory")) << r.error();
}

}  // namespace
}  // namespace quillbee::platform
