// Places the student points the program at: nothing written there may
// replace the live database, its side files or the program's own folders,
// and every path is the one the reply names.
#include "commands/destinations.h"

#include <gtest/gtest.h>

#include "app_data_support.h"
#include "backup/backup_names.h"
#include "commands/handlers.h"

namespace quillbee::commands {
namespace {

using testing_support::DataFolder;
using testing_support::folder_names;
using testing_support::make_database_file;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

// Calls the backup, export, material and open handlers with paths they must refuse or treat with
// care, and checks both the reply's text and what is on disk afterwards. DataFolder supplies a
// root folder with the program's own folder inside it, so a test can put the student's files and
// links next to the live data. A refusal alone is not enough: folder listings, file contents and
// row counts show that nothing was written before it.
std::string body(const Json& j) { return j.dump(); }

// Appends to the name itself, where the / operator would start a new path component:
// quillbee.sqlite3 becomes quillbee.sqlite3-wal.
fs::path with_suffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// The own files a student could pick in a save dialog, by any name.
std::vector<fs::path> own_places(DataFolder& data) {
  const DataPaths& p = data.paths();
  // A hard link is a second name for the same file, and nothing in its path gives that away. Both
  // links lie outside the data folder. Creating them throws if they already exist, so this can be
  // called once for each DataFolder.
  fs::create_hard_link(p.db_path, data.root() / "hard-link.sqlite3");
  fs::create_symlink(p.db_path, data.root() / "soft-link.sqlite3");
  // Some of these files do not exist yet, such as mine.sqlite3, so a place is refused for the
  // folder it is in and not only for what it would overwrite. The path with .. leads back to the
  // database by a detour.
  return {p.db_path,
          with_suffix(p.db_path, "-wal"),
          with_suffix(p.db_path, "-shm"),
          with_suffix(p.db_path, "-journal"),
          p.backup_state_file,
          p.backups_dir / "mine.sqlite3",
          p.materials_dir / "mine.json",
          p.backups_dir / ".." / "quillbee.sqlite3",
          data.root() / "hard-link.sqlite3",
          data.root() / "soft-link.sqlite3"};
}

TEST(Destinations, SavedCopiesAndExportsNeverLandOnTheProgramsOwnFiles) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Kept')");
  // A real backup is needed, so that the destination is the only reason left for saving a copy to
  // fail.
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  const std::string name = Json::parse(made.value().body)["fileName"];
  // Listed after the backup was made, so a difference at the end can only come from the refused
  // calls.
  const auto backups_before = folder_names(data.paths().backups_dir);

  for (const fs::path& dest : own_places(data)) {
    SCOPED_TRACE(dest.string());
    auto saved = data.call(backup_save_copy, "backup_save_copy",
                           body({{"fileName", name}, {"dest", dest}}));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), kOwnDataDestinationText);
    auto exported = data.call(export_json, "export_json", body({{"dest", dest}}));
    ASSERT_FALSE(exported.ok());
    EXPECT_EQ(exported.error(), kOwnDataDestinationText);
  }
  // export_csv is given a folder rather than a file, so the program's folders themselves are tried
  // here.
  for (const fs::path& dir : {data.paths().data_dir, data.paths().backups_dir}) {
    auto r = data.call(export_csv, "export_csv", body({{"destDir", dir}}));
    ASSERT_FALSE(r.ok()) << dir;
    EXPECT_EQ(r.error(), kOwnDataDestinationText);
  }
  EXPECT_EQ(folder_names(data.paths().backups_dir), backups_before);
  EXPECT_EQ(data.count("SELECT COUNT(*) FROM courses WHERE name = 'Kept'"), 1);
  // The next start opens the same data.
  auto reopened = sql::open(data.paths().db_path.native(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(reopened.ok());
  // Opening by path reads whatever file is there now. A connection opened earlier could go on
  // reading the old file after it had been replaced.
  EXPECT_EQ(*sql::query_int(reopened->get(), "SELECT COUNT(*) FROM courses"), 1);
}

TEST(Destinations, AFolderIsNoFileToSaveTo) {
  DataFolder data;
  auto made = data.call(backup_create, "backup_create");
  ASSERT_TRUE(made.ok()) << made.error();
  fs::path folder = data.root() / "Chosen folder";
  // The folder has something in it, so replacing or emptying it would lose the student's files.
  fs::create_directories(folder / "inside");
  auto saved = data.call(backup_save_copy, "backup_save_copy",
                         body({{"fileName", Json::parse(made.value().body)["fileName"]},
                               {"dest", folder}}));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), kFolderAsFileText);
  auto exported = data.call(export_json, "export_json", body({{"dest", folder}}));
  ASSERT_FALSE(exported.ok());
  EXPECT_EQ(exported.error(), kFolderAsFileText);
  // The whole listing is compared, so a temporary file left next to the chosen folder would fail
  // here too.
  EXPECT_EQ(folder_names(data.root()), (std::vector<std::string>{"Chosen folder", "data"}));
}

TEST(Destinations, ALinkAtTheTemporaryNameIsNotWrittenThrough) {
  DataFolder data;
  data.sql("INSERT INTO courses (name) VALUES ('Kept')");
  const std::string live_before = read_file(data.paths().db_path);
  // The export's temporary sibling already exists as a link to a file that
  // matters (outside the data folder, so only the write itself can refuse it).
  fs::path precious = data.root() / "precious.txt";
  write_file(precious, "precious");
  // The export writes to a sibling that takes the destination's name with another ending, so
  // export.json goes through export.tmp-write.
  fs::create_symlink(precious, data.root() / "export.tmp-write");
  auto r = data.call(export_json, "export_json", body({{"dest", data.root() / "export.json"}}));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_file(precious), "precious");
  // symlink_status looks at the link itself instead of following it, so this shows that the name
  // is gone whatever it pointed to.
  EXPECT_FALSE(fs::exists(fs::symlink_status(data.root() / "export.tmp-write")));
}

TEST(PathArguments, EveryPathIsRefusedWhenTheSystemWouldReadAnotherOne) {
  DataFolder data;
  write_file(data.root() / "real.txt", "plain text");
  write_file(data.root() / "x", "untouched");
  // The length is given because a string built from a plain literal ends at the first NUL. The
  // system would stop there too and open x, which exists, instead of the path the reply names.
  const std::string with_nul = (data.root() / "x").string() + std::string("\0y", 2);
  const std::string long_path = "/" + std::string(1024 * 1024, 'a');
  struct Case {
    Handler handler;
    const char* command;
    const char* key;
  } cases[] = {
      {backup_verify, "backup_verify", "path"},
      {backup_restore, "backup_restore", "path"},
      {backup_save_copy, "backup_save_copy", "dest"},
      {export_json, "export_json", "dest"},
      {export_csv, "export_csv", "destDir"},
      {material_import, "material_import", "src"},
      {material_read_text, "material_read_text", "path"},
      {material_read_pdf, "material_read_pdf", "path"},
      {material_delete_file, "material_delete_file", "path"},
      {open_path, "open_path", "path"},
  };
  // In the second text the name seems to end in .pdf, while the system would read real.txt. The
  // long path is just over a million characters, and the empty one names nothing.
  const std::pair<std::string, const char*> texts[] = {
      {with_nul, kPathWithNulText},
      {(data.root() / "real.txt").string() + std::string("\0.pdf", 5), kPathWithNulText},
      {long_path, kPathTooLongText},
      {"", kNoPathText},
  };
  for (const auto& c : cases) {
    for (const auto& [path, expected] : texts) {
      // Only the first 40 characters are shown, which keeps the million-character path out of the
      // failure output.
      SCOPED_TRACE(std::string(c.command) + " " + path.substr(0, 40));
      // All commands get the same extra arguments, so the path alone is at fault. No backup called
      // x.sqlite3 was made, so backup_save_copy has to refuse the path before it misses the
      // backup.
      Json args = {{c.key, path}, {"fileName", "x.sqlite3"}, {"reveal", false}};
      auto r = data.call(c.handler, c.command, body(args));
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), expected);
    }
  }
  // The backup's name becomes part of a path as well, so a NUL in it is refused with the same text
  // although the destination is fine.
  auto nul_name = data.call(backup_save_copy, "backup_save_copy",
                            body({{"fileName", std::string("a\0b", 3)}, {"dest", "/tmp/x"}}));
  ASSERT_FALSE(nul_name.ok());
  EXPECT_EQ(nul_name.error(), kPathWithNulText);
  EXPECT_EQ(read_file(data.root() / "x"), "untouched");
  // Nothing was copied in before the refusal, which matters for material_import above all.
  EXPECT_TRUE(folder_names(data.paths().materials_dir).empty());
}

}  // namespace
}  // namespace quillbee::commands
