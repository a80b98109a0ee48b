// A data folder that belongs to another local account is refused at start,
// before anything in it is read or changed.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/data_folder_owner.h"
#include "support/headless_process.h"
#include "support/temp_dir.h"

namespace quillbee {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessProcess;

// A second local account for the length of one test.
class OtherAccount {
 public:
  OtherAccount() : name_("qbother" + std::to_string(::getpid())) {
    const std::string add = "useradd --no-create-home --shell /usr/sbin/nologin " + name_ + " 2>/dev/null";
    if (std::system(add.c_str()) != 0) return;
    if (passwd* entry = ::getpwnam(name_.c_str())) uid_ = entry->pw_uid;
  }
  ~OtherAccount() {
    // A failed removal leaves an account without a home or a shell: nothing more to do about it here.
    if (uid_ && std::system(("userdel " + name_ + " 2>/dev/null").c_str()) != 0) return;
  }
  bool made() const { return uid_ != 0; }
  uid_t uid() const { return uid_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  uid_t uid_ = 0;
};

std::map<std::string, std::string> folder_state(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    out[fs::relative(entry.path(), root).string()] =
        std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
        std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

TEST(DataFolderOwner, AMissingOrOwnFolderIsUsed) {
  testing::TempDir tmp;
  EXPECT_TRUE(refuse_foreign_data_folder(tmp / "not-yet", ::geteuid()));
  EXPECT_TRUE(refuse_foreign_data_folder(tmp.path(), ::geteuid()));
  auto refused = refuse_foreign_data_folder(tmp.path(), ::geteuid() + 1);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find(tmp.path().string()), std::string::npos);
}

TEST(DataFolderOwner, AFolderOfAnotherAccountIsRefusedUntouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a second account takes root";
  OtherAccount other;
  if (!other.made()) GTEST_SKIP() << "useradd is not available";
  testing::TempDir tmp;
  const fs::path data = tmp / "data";
  {
    HeadlessProcess first(data.string());
    ASSERT_TRUE(first.ready()) << first.ready_line();
    ASSERT_EQ(first.invoke("db_execute", R"j({"sql":"INSERT INTO courses (name) VALUES ('Optics')","params":[]})j").status, 200);
    ASSERT_EQ(first.stop(SIGTERM), 0);
  }
  // The folder itself changes hands, as when another account made it first.
  ASSERT_EQ(::chown(data.c_str(), other.uid(), static_cast<gid_t>(-1)), 0);
  const auto before = folder_state(data);

  HeadlessProcess second(data.string());
  EXPECT_FALSE(second.ready());
  EXPECT_EQ(second.stop(SIGTERM), 1);
  EXPECT_NE(second.stderr_text().find(foreign_data_folder_text(data, other.name())), std::string::npos)
      << second.stderr_text();
  EXPECT_EQ(folder_state(data), before);
}

}  // namespace
}  // namespace quillbee
