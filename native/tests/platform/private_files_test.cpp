/*
 * Checks the permission bits that the private file and folder functions leave on disk, by running
 * them in a temporary folder and reading the modes back. Most tests fix the umask or set a
 * starting mode first, so the expected bits do not depend on who runs them. The functions that
 * report a result return a false value for success, which is why success is written ASSERT_FALSE.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/file_modes.h"
#include "support/temp_dir.h"

namespace quillbee::platform {
namespace {

namespace fs = std::filesystem;
using testing::mode_of;
using testing::ScopedUmask;
using testing::TempDir;

TEST(PrivateFolder, IsMadeOwnerOnlyWhateverTheUmaskAndParentsFollowTheUmask) {
  // The parent gets 0777 less the mask: 0755 for 022, 0777 for 0 and 0700 for 077. The folder
  // itself is 0700 in all three.
  for (mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    TempDir tmp;
    ScopedUmask scoped(mask);
    ASSERT_FALSE(make_private_folder(tmp / "parent/Quillbee"));
    EXPECT_EQ(mode_of(tmp / "parent/Quillbee"), 0700) << std::oct << mask;
    EXPECT_EQ(mode_of(tmp / "parent"), 0777 & ~mask) << std::oct << mask;
    // Made again, and named with a trailing slash, it stays as it is.
    ASSERT_FALSE(make_private_folder((tmp / "parent/Quillbee").string() + "/"));
    EXPECT_EQ(mode_of(tmp / "parent/Quillbee"), 0700);
  }
}

TEST(PrivateFolder, AnOpenFolderIsClosedAndSomethingElseIsNoFolder) {
  TempDir tmp;
  fs::create_directory(tmp / "open");
  ::chmod((tmp / "open").c_str(), 0755);
  ASSERT_FALSE(make_private_folder(tmp / "open"));
  EXPECT_EQ(mode_of(tmp / "open"), 0700);

  // A data folder that is a link is the folder it names.
  fs::create_directory(tmp / "elsewhere");
  ::chmod((tmp / "elsewhere").c_str(), 0775);
  // The mode is checked on the folder behind the link, since that is where the data would lie.
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "link");
  ASSERT_FALSE(make_private_folder(tmp / "link"));
  EXPECT_EQ(mode_of(tmp / "elsewhere"), 0700);

  testing::write_file(tmp / "file", "x");
  EXPECT_EQ(make_private_folder(tmp / "file"), std::make_error_code(std::errc::not_a_directory));
}

TEST(PrivateFile, CreatedWithTheModeOfItsAccess) {
  TempDir tmp;
  ScopedUmask scoped(022);
  int fd = create_file(tmp / "own", O_WRONLY | O_EXCL | O_CLOEXEC, FileAccess::OwnerOnly);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // AsUmask starts from 0666, and the umask 022 takes the write bits of group and others, which
  // gives 0644. OwnerOnly gives 0600.
  fd = create_file(tmp / "shared", O_WRONLY | O_EXCL | O_CLOEXEC, FileAccess::AsUmask);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(mode_of(tmp / "own"), 0600);
  EXPECT_EQ(mode_of(tmp / "shared"), 0644);

  ASSERT_FALSE(set_file_access(tmp / "own", FileAccess::AsUmask));
  EXPECT_EQ(mode_of(tmp / "own"), 0644);
  ASSERT_FALSE(set_file_access(tmp / "shared", FileAccess::OwnerOnly));
  EXPECT_EQ(mode_of(tmp / "shared"), 0600);
}

TEST(PrivateFile, AReservedNameIsAnEmptyOwnerOnlyFileAndATakenOneIsLeftAlone) {
  TempDir tmp;
  ScopedUmask scoped(022);
  ASSERT_FALSE(reserve_private_file(tmp / "quillbee.sqlite3"));
  EXPECT_EQ(mode_of(tmp / "quillbee.sqlite3"), 0600);
  EXPECT_EQ(fs::file_size(tmp / "quillbee.sqlite3"), 0u);

  testing::write_file(tmp / "taken", "data");
  ::chmod((tmp / "taken").c_str(), 0644);
  // A name already taken counts as success, with contents and mode unchanged; a missing parent
  // folder, below, is an error.
  ASSERT_FALSE(reserve_private_file(tmp / "taken"));
  EXPECT_EQ(testing::read_file(tmp / "taken"), "data");
  EXPECT_EQ(mode_of(tmp / "taken"), 0644);

  EXPECT_TRUE(reserve_private_file(tmp / "missing" / "x"));
}

TEST(CloseToOthers, TakesGroupAndOtherBitsAndLeavesLinksAlone) {
  TempDir tmp;
  struct Case {
    const char* name;
    int before, after;
  };
  const Case cases[] = {{"read", 0644, 0600}, {"all", 0777, 0700}, {"closed", 0600, 0600},
                        {"owner-less", 0044, 0000}};
  // Only the owner's bits survive: 0644 becomes 0600 and 0777 becomes 0700, while 0044 has none
  // for the owner and becomes 0000. Nothing is added.
  for (const Case& c : cases) {
    testing::write_file(tmp / c.name, "x");
    ::chmod((tmp / c.name).c_str(), static_cast<mode_t>(c.before));
    close_to_others(tmp / c.name);
    EXPECT_EQ(mode_of(tmp / c.name), c.after) << c.name;
  }
  fs::create_directory(tmp / "folder");
  ::chmod((tmp / "folder").c_str(), 0755);
  close_to_others(tmp / "folder");
  EXPECT_EQ(mode_of(tmp / "folder"), 0700);

  testing::write_file(tmp / "target", "x");
  ::chmod((tmp / "target").c_str(), 0644);
  fs::create_symlink(tmp / "target", tmp / "link");
  // Following the link would have turned the target's 0644 into 0600.
  close_to_others(tmp / "link");
  EXPECT_EQ(mode_of(tmp / "target"), 0644);
  // There is nothing to compare here: a missing path just has to be put up with.
  close_to_others(tmp / "missing");
}

}  // namespace
}  // namespace quillbee::platform
