/*
 * Checks the small JSON file that records the last backup success and failure. Reading turns a
 * missing, unreadable or malformed file into the empty state, and writing replaces invalid text
 * and ignores failure, so neither side reports an error to its caller. Most checks go through a
 * real file in a temporary folder, comparing states with same() or the file's exact text.
 */
#include <gtest/gtest.h>

#include "backup/backup_state.h"
#include "backup_fixtures.h"

namespace quillbee::backup {
namespace {

using testing::TempDir;

struct StateCase {
  const char* label;
  // An empty string is a different case from nullopt: the file then exists with no bytes in it.
  std::optional<std::string> content;  // nullopt: no file
  BackupState expected;
};

// Compares field by field, so a field added to BackupState goes unchecked by these tests until it
// is added here too.
bool same(const BackupState& a, const BackupState& b) {
  return a.last_success_at == b.last_success_at && a.last_success_file == b.last_success_file &&
         a.last_failure_at == b.last_failure_at && a.last_error == b.last_error;
}

TEST(ReadBackupState, AnythingUnexpectedIsTheEmptyState) {
  const BackupState full{"2026-03-14T08:15:02Z", "quillbee-x.sqlite3", "2026-03-13T08:00:00Z",
                         "Could not write backup: disk I/O error"};
  // One field of the wrong type discards the whole record: lastError 5 also loses the valid
  // lastSuccessAt "t" beside it. Missing, null and unknown keys do no such harm, and the other
  // fields are kept.
  const StateCase cases[] = {
      {"no file", std::nullopt, {}},
      {"JSON null", "null", {}},
      {"empty file", "", {}},
      {"not JSON", "lastError: boom", {}},
      {"an array", "[1, 2]", {}},
      {"a field of the wrong type", R"({"lastError": 5, "lastSuccessAt": "t"})", {}},
      {"not UTF-8", "{\"lastError\": \"\xff\"}", {}},
      {"only lastError", R"({"lastError": "boom"})", {std::nullopt, std::nullopt, std::nullopt,
                                                       "boom"}},
      {"nulls", R"({"lastSuccessAt": null, "lastSuccessFile": null, "lastFailureAt": null,
                    "lastError": null})", {}},
      {"unknown keys ignored", R"({"lastSuccessAt": "a", "extra": [1], "lastSuccessFile": "b"})",
       {"a", "b", std::nullopt, std::nullopt}},
      {"all four",
       R"({"lastSuccessAt": "2026-03-14T08:15:02Z", "lastSuccessFile": "quillbee-x.sqlite3",
           "lastFailureAt": "2026-03-13T08:00:00Z",
           "lastError": "Could not write backup: disk I/O error"})",
       full},
  };
  TempDir tmp;
  for (const StateCase& c : cases) {
    auto file = tmp / "backup-state.json";
    // The rows share one path, so without this the nullopt row would read what an earlier row left
    // behind.
    std::filesystem::remove(file);
    if (c.content) testing::write_file(file, *c.content);
    EXPECT_TRUE(same(read_backup_state(file), c.expected)) << c.label;
  }
}

// Reading a folder fails the way a bad sector does, on every start.
TEST(ReadBackupState, AReadErrorIsTheEmptyState) {
  TempDir tmp;
  // Makes backup-state.json itself a folder with something in it, so the path exists but can't be
  // read as a file.
  std::filesystem::create_directories(tmp / "backup-state.json" / "in-the-way");
  EXPECT_TRUE(same(read_backup_state(tmp / "backup-state.json"), {}));
}

TEST(WriteBackupState, PrettyJsonWithAllKeysAndNoFinalNewline) {
  TempDir tmp;
  auto file = tmp / "backup-state.json";
  write_backup_state(file, BackupState{std::nullopt, std::nullopt, "2026-03-13T08:00:00Z",
                                       "Unknown backup reason 'weekly'"});
  EXPECT_EQ(testing::read_file(file),
            "{\n"
            "  \"lastSuccessAt\": null,\n"
            "  \"lastSuccessFile\": null,\n"
            "  \"lastFailureAt\": \"2026-03-13T08:00:00Z\",\n"
            "  \"lastError\": \"Unknown backup reason 'weekly'\"\n"
            "}");
  // No temporary file may be left beside the state file once the write is done.
  EXPECT_FALSE(std::filesystem::exists(tmp / "backup-state.tmp-write"));

  const BackupState full{"a", "b", "c", "it’s “quoted”"};
  // Writes over the file from the first half, so this also covers replacing an existing state,
  // here with text outside ASCII.
  write_backup_state(file, full);
  EXPECT_TRUE(same(read_backup_state(file), full));
}

TEST(WriteBackupState, InvalidTextIsReplacedNotFatal) {
  TempDir tmp;
  auto file = tmp / "backup-state.json";
  // The byte 0xff is never valid in UTF-8; it comes back as the three bytes EF BF BD, the
  // replacement character U+FFFD, with the text around it intact.
  write_backup_state(file, BackupState{std::nullopt, std::nullopt, "t", "/bad\xff path"});
  EXPECT_EQ(read_backup_state(file).last_error, "/bad\xEF\xBF\xBD path");
}

TEST(WriteBackupState, FailureIsIgnored) {
  TempDir tmp;
  // With a plain file named data in the way, nothing can be created beneath it, so the write must
  // fail; the test passes only if the call still returns normally.
  testing::write_file(tmp / "data", "a file where the data folder should be");
  write_backup_state(tmp / "data" / "backup-state.json", BackupState{"a", "b", "c", "d"});
  EXPECT_TRUE(same(read_backup_state(tmp / "data" / "backup-state.json"), {}));
}

TEST(BackupStateJson, NullsWrittenInRecordOrder) {
  EXPECT_EQ(to_json(BackupState{"a", std::nullopt, std::nullopt, "e"}).dump(),
            R"({"lastSuccessAt":"a","lastSuccessFile":null,"lastFailureAt":null,"lastError":"e"})");
}

}  // namespace
}  // namespace quillbee::backup
