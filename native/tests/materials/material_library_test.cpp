/*
 * Checks which paths count as inside the library folder and what a refusal says. The cases run on
 * real files and symlinks in a fresh temp folder, because the answer depends on where a path
 * resolves and not on its text. The refusal is compared word for word.
 */
#include <gtest/gtest.h>

#include "../commands/app_data_support.h"
#include "materials/library.h"

namespace quillbee::materials {
namespace {

using testing_support::TempFolder;
using testing_support::write_file;
namespace fs = std::filesystem;

TEST(IsInsideFolder, ComparesCanonicalPathsComponentByComponent) {
  TempFolder t;
  fs::path root = t.path() / "Materials";
  fs::create_directories(root / "sub");
  fs::create_directories(t.path() / "Materials2");
  fs::create_directories(t.path() / "outside");
  write_file(root / "sub" / "a.txt", "a");
  write_file(t.path() / "Materials2" / "b.txt", "b");
  write_file(t.path() / "outside" / "c.txt", "c");
  fs::create_symlink(t.path() / "outside" / "c.txt", root / "link.txt");
  // The two links cross the border in opposite directions, so a check on the unresolved text would
  // get both cases wrong.
  fs::create_symlink(root / "sub" / "a.txt", t.path() / "outside" / "in.txt");

  struct Case {
    fs::path path;
    bool inside;
  } cases[] = {
      {root, true},
      {root / "sub" / "a.txt", true},
      {root / "sub" / ".." / "sub" / "a.txt", true},
      {root / ".." / "outside" / "c.txt", false},
      {t.path() / "Materials2" / "b.txt", false},   // a sibling sharing the prefix
      {root / "link.txt", false},                   // a link inside pointing out
      {t.path() / "outside" / "in.txt", true},      // a link outside pointing in
      {root / "missing.txt", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_inside_folder(root, c.path), c.inside) << c.path;
  // A root that does not exist contains nothing, not even a folder that does exist.
  EXPECT_FALSE(is_inside_folder(t.path() / "nope", root / "sub"));
}

TEST(EnsureInLibrary, RefusesWithTheLibraryText) {
  TempFolder t;
  write_file(t.path() / "a.txt", "a");
  EXPECT_TRUE(ensure_in_library(t.path(), t.path() / "a.txt").ok());
  // The arguments are swapped: the file stands as the root, and its parent folder does not lie
  // inside it.
  auto refused = ensure_in_library(t.path() / "a.txt", t.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "That file is outside the Quillbee library.");
}

}  // namespace
}  // namespace quillbee::materials
