#include "shell/application_id.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillbee::shell {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationId, TheDefaultFolderHasTheBundleIdentifier) {
  testing::TempDir tmp;
  fs::create_directories(tmp / "home/.local/share/Quillbee");
  const fs::path default_dir = tmp / "home/.local/share/Quillbee";
  EXPECT_EQ(application_id(default_dir, default_dir), "app.quillbee.Quillbee");
  // Named another way, it is the same folder.
  EXPECT_EQ(application_id(tmp / "home/.local/../.local/share/Quillbee/", default_dir),
            "app.quillbee.Quillbee");
  fs::create_directory_symlink(default_dir, tmp / "link");
  EXPECT_EQ(application_id(tmp / "link", default_dir), "app.quillbee.Quillbee");
}

TEST(ApplicationId, EveryOtherFolderHasAValidIdOfItsOwn) {
  testing::TempDir tmp;
  const fs::path default_dir = tmp / "default";
  const std::vector<fs::path> folders = {tmp / "a", tmp / "b", tmp / "9 starts with a digit",
                                         tmp / "not yet made/deeper", "relative/folder"};
  std::set<std::string> ids;
  for (const auto& folder : folders) {
    const std::string id = application_id(folder, default_dir);
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
    EXPECT_EQ(id.rfind("app.quillbee.Quillbee._", 0), 0u) << id;
    EXPECT_EQ(application_id(folder, default_dir), id) << "the same folder, the same id";
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), folders.size());
  fs::create_directories(tmp / "a");
  EXPECT_EQ(application_id(tmp / "a/", default_dir), application_id(tmp / "a", default_dir));
}

}  // namespace
}  // namespace quillbee::shell
