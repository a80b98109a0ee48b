// CSV and JSON exports of a real database. The file writes go through the
// backup engine's durable write, so these need the engine.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <future>

#include "app_data_support.h"
#include "commands/dispatcher.h"
#include "commands/handlers.h"
#include "export/exporter.h"
#include "support/file_modes.h"

namespace quillbee::commands {
namespace {

using testing_support::DataFolder;
using testing_support::folder_names;
using testing_support::read_file;
using testing_support::ScopedPlatformClock;
using testing_support::write_file;
namespace fs = std::filesystem;

// The UTF-8 byte order mark, expected at the head of every CSV file checked here. Spreadsheet
// programs use it to recognise the encoding.
const char* kBom = "\xEF\xBB\xBF";

// Runs the two export commands against a fresh data folder with the clock held still, so that
// folder names and the export time can be predicted exactly.
class Export : public ::testing::Test {
 protected:
  // On success the body is a JSON string with the path of the folder that was made inside `dir`,
  // not `dir` itself.
  CommandResult csv(const fs::path& dir) {
    return data.call(export_csv, "export_csv", Json{{"destDir", dir}}.dump());
  }
  // Here the caller names the file itself, and the same path comes back as a JSON string.
  CommandResult json(const fs::path& dest) {
    return data.call(export_json, "export_json", Json{{"dest", dest}}.dump());
  }

  // Members are initialised in the order they are declared: the clock needs the moment, and `out`
  // needs the data folder's root. Keep that order when adding to them.
  DataFolder data;
  SystemTime moment = *parse_utc_string("2026-03-14T09:15:02Z");
  ScopedPlatformClock clock{moment};
  fs::path out = [this] {
    fs::path p = data.root() / "out";
    fs::create_directories(p);
    return p;
  }();
};

TEST_F(Export, CsvFoldersInTheSameMinuteGetACounter) {
  auto first = csv(out);
  ASSERT_TRUE(first.ok()) << first.error();
  // The clock has not moved, so this export wants the same folder name as the first and must step
  // aside instead of writing into it.
  auto second = csv(out);
  ASSERT_TRUE(second.ok()) << second.error();
  // The folder name uses local time, so the expected name is computed from the same moment and the
  // test holds in any time zone.
  std::string name = "Quillbee Export " + local_stamp(moment, "%Y-%m-%d %H%M");
  EXPECT_EQ(Json::parse(first.value().body), (out / name).string());
  EXPECT_EQ(Json::parse(second.value().body), (out / (name + " (2)")).string());
  EXPECT_EQ(folder_names(out / name),
            (std::vector<std::string>{"assignments.csv", "courses.csv", "events.csv",
                                      "goals.csv", "grade_categories.csv", "materials.csv",
                                      "notes.csv", "study_sessions.csv"}));
}

TEST_F(Export, CsvCellsAndEmptyTables) {
  // The three rows cover what a CSV cell can trip over: a comma and quotes in one title, a line
  // break in another, and NULL in text, integer and real columns. Columns not listed here take the
  // schema's defaults, such as a priority of 1.
  data.sql(
      "INSERT INTO courses (id, name, credits, created_at, updated_at) "
      "VALUES (1, 'Bio', 4, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');"
      "INSERT INTO assignments (id, course_id, title, due_date, estimated_minutes, points_earned, "
      "points_possible, created_at, updated_at) VALUES "
      "(1, 1, 'Essay, \"final\"', NULL, 90, 87.5, 90, 'c', 'u'),"
      "(2, 1, 'Two\nlines', '2026-03-20', NULL, NULL, NULL, 'c', 'u'),"
      "(3, 1, 'Plain', NULL, NULL, NULL, NULL, 'c', 'u');");
  auto r = csv(out);
  ASSERT_TRUE(r.ok()) << r.error();
  fs::path folder = Json::parse(r.value().body).get<std::string>();
  std::string text = read_file(folder / "assignments.csv");
  ASSERT_EQ(text.substr(0, 3), kBom);
  std::string header =
      "id,course_id,category_id,title,kind,due_date,due_time,priority,estimated_minutes,status,"
      "notes,completed_at,points_earned,points_possible,extra_credit,excluded,reminder_minutes,"
      "reminded_at,created_at,updated_at,deleted_at\n";
  // A cell with a comma, quote or line break is quoted and its inner quotes are doubled; a NULL
  // becomes an empty cell. The real column turns 90 into 90.0, while the integer column beside the
  // status keeps 90 as it is.
  EXPECT_EQ(text,
            kBom + header +
                "1,1,,\"Essay, \"\"final\"\"\",assignment,,,1,90,todo,,,87.5,90.0,0,0,,,c,u,\n"
                "2,1,,\"Two\nlines\",assignment,2026-03-20,,1,,todo,,,,,0,0,,,c,u,\n"
                "3,1,,Plain,assignment,,,1,,todo,,,,,0,0,,,c,u,\n");
  std::string courses = read_file(folder / "courses.csv");
  EXPECT_NE(courses.find(",4.0,"), std::string::npos) << courses;  // REAL credits
  // A table without rows still gets its file, with the mark and the header line alone.
  EXPECT_EQ(read_file(folder / "goals.csv"),
            std::string(kBom) +
                "id,title,kind,course_id,target,due_date,done,created_at,updated_at,deleted_at\n");
  // The file is first written under this neighbouring name, which must be gone once the export is
  // done.
  EXPECT_FALSE(fs::exists(folder / "goals.tmp-write"));
}

TEST_F(Export, CsvNeedsAFolder) {
  write_file(out / "file.txt", "x");
  // A file and a path that does not exist get the same answer, because neither is a folder.
  for (const fs::path& dest : {out / "file.txt", out / "missing"}) {
    auto r = csv(dest);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Choose a folder for the export.");
  }
  // The refusals wrote nothing, and the missing folder was not created on the student's behalf.
  EXPECT_EQ(folder_names(out), (std::vector<std::string>{"file.txt"}));
}

TEST_F(Export, JsonDocumentOfAnEmptyDatabase) {
  fs::path dest = out / "export.json";
  auto r = json(dest);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(Json::parse(r.value().body), dest.string());
  std::string text = read_file(dest);
  // The first 23 bytes fix the layout: an opening brace, a line break, a two-space indent, the app
  // member with its comma, and another line break.
  EXPECT_EQ(text.substr(0, 23), "{\n  \"app\": \"Quillbee\",\n");
  Json doc = Json::parse(text);
  EXPECT_EQ(doc["exportedAt"], "2026-03-14T09:15:02Z");
  EXPECT_EQ(doc["format"], "quillbee-export");
  EXPECT_EQ(doc["formatVersion"], 1);
  EXPECT_EQ(doc["schemaVersion"], 6);
  std::vector<std::string> keys, tables;
  // Parsed a second time with key order kept, so that the order checked is the one written in the
  // file.
  OrderedJson ordered = OrderedJson::parse(text);
  for (auto& [k, v] : ordered.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"app", "exportedAt", "format", "formatVersion",
                                            "schemaVersion", "tables"}));
  for (auto& [k, v] : ordered["tables"].items()) {
    tables.push_back(k);
    // An empty table appears as an empty array and is not left out, so a reader finds the same
    // tables in any export.
    EXPECT_EQ(v, OrderedJson::array()) << k;
  }
  EXPECT_EQ(tables,
            (std::vector<std::string>{
                "activity", "assignments", "courses", "events", "flashcard_decks",
                "flashcard_reviews", "flashcards", "focus_sessions", "focus_tasks", "goals",
                "grade_categories", "materials", "notes", "owned_items", "quiz_attempts",
                "quiz_questions", "quizzes", "rewards", "settings", "study_guides",
                "study_sessions", "study_topics"}));
  EXPECT_FALSE(fs::exists(out / "export.tmp-write"));
}

TEST_F(Export, JsonRowsSortedSoftDeletedKeptCredentialsLeftOut) {
  // Two of these keys, google.key and secret-key, must not leave the computer. The key apiKey is
  // there to show that the filter does not drop a setting merely for having those letters in its
  // name.
  data.sql(
      "INSERT INTO courses (name, deleted_at) VALUES ('Gone', '2026-01-01T00:00:00Z');"
      "INSERT INTO settings (key, value) VALUES ('apiKey', '1'), ('google.key', '2'), "
      "('profile', '{}'), ('secret-key', '3');");
  fs::path dest = out / "export.json";
  ASSERT_TRUE(json(dest).ok());
  std::string text = read_file(dest);
  OrderedJson doc = OrderedJson::parse(text);
  // The soft-deleted course counts as a row here: the export keeps it together with its deletion
  // time.
  ASSERT_EQ(doc["tables"]["courses"].size(), 1u);
  std::vector<std::string> row_keys;
  for (auto& [k, v] : doc["tables"]["courses"][0].items()) row_keys.push_back(k);
  EXPECT_TRUE(std::is_sorted(row_keys.begin(), row_keys.end()));
  EXPECT_EQ(doc["tables"]["courses"][0]["deleted_at"], "2026-01-01T00:00:00Z");
  std::vector<std::string> settings;
  for (auto& row : doc["tables"]["settings"]) settings.push_back(row["key"]);
  EXPECT_EQ(settings, (std::vector<std::string>{"apiKey", "profile"}));
}

TEST_F(Export, JsonDocumentIsTheLibrarysOwnPrettyDump) {
  // The rows gather what a JSON writer can get wrong: quotes, brackets and colons inside text, a
  // tab, a line feed, a control character, a backslash, letters beyond ASCII, an empty string, a
  // NULL, bytes that are not UTF-8 and a blob.
  data.sql(
      "INSERT INTO courses (name, credits, syllabus, target_grade) VALUES "
      "('Bio \"101\", {lab} [a]: b', 3.5, 'tab\there' || char(10) || 'é 東京 😀' || char(1), NULL),"
      "('Back\\slash', 4, '', 92.25);"
      "INSERT INTO notes (title, body) VALUES ('n', CAST(x'ff41' AS TEXT)), ('blob', x'00');"
      "INSERT INTO settings (key, value) VALUES ('profile', '{\"name\":\"Ada\"}');");
  fs::path dest = out / "export.json";
  ASSERT_TRUE(json(dest).ok());
  std::string text = read_file(dest);
  // Parsing the file and dumping it again with an indent of two must give the same bytes, so
  // escapes, number forms, key order and spacing are all covered by one comparison.
  EXPECT_EQ(text, Json::parse(text).dump(2));
  Json doc = Json::parse(text);
  EXPECT_EQ(doc["tables"]["courses"][0]["credits"], 3.5);
  EXPECT_EQ(doc["tables"]["courses"][1]["credits"], 4.0);
  EXPECT_TRUE(doc["tables"]["courses"][0]["target_grade"].is_null());
  // The stored bytes are FF and 41. FF can never occur in UTF-8 and becomes the replacement
  // character, three bytes long; 41 stays the letter A.
  EXPECT_EQ(doc["tables"]["notes"][0]["body"], "\xEF\xBF\xBD" "A");  // invalid UTF-8 replaced
  EXPECT_TRUE(doc["tables"]["notes"][1]["body"].is_null());             // a blob
}

// The data folder is the student's alone; an export is theirs to share, as
// their umask says, and a backup copy saved beside it too.
TEST_F(Export, FilesInTheChosenPlaceGetTheModeOfTheUmask) {
  // Made before any of the masks below is set, so that its own mode can be checked at the end
  // apart from that of its copies.
  ASSERT_TRUE(data.call(backup_create, "backup_create").ok());
  const std::string backup = folder_names(data.paths().backups_dir).at(0);
  // Each file mode is 0666 without the bits of the mask: 027 takes away write for the group and
  // everything for others, which leaves 0640.
  for (auto [mask, file_mode] : {std::pair{022, 0644}, {027, 0640}, {077, 0600}}) {
    // The umask belongs to the whole process, so the change is confined to one round of the loop.
    testing::ScopedUmask scoped(static_cast<mode_t>(mask));
    // The mask prints in decimal, so 022 gives a folder called 18. The name only has to differ
    // from round to round.
    const fs::path place = out / std::to_string(mask);
    fs::create_directories(place);
    ASSERT_TRUE(json(place / "all.json").ok());
    auto folder = csv(place);
    ASSERT_TRUE(folder.ok()) << folder.error();
    const fs::path csv_folder = Json::parse(folder.value().body).get<std::string>();
    ASSERT_TRUE(data.call(backup_save_copy, "backup_save_copy",
                          Json{{"fileName", backup}, {"dest", place / "copy.sqlite3"}}.dump())
                    .ok());
    EXPECT_EQ(testing::mode_of(place / "all.json"), file_mode) << mask;
    EXPECT_EQ(testing::mode_of(csv_folder / "courses.csv"), file_mode) << mask;
    // A folder starts from 0777 instead, so the same masks give 0755, 0750 and 0700.
    EXPECT_EQ(testing::mode_of(csv_folder), 0777 & ~mask) << mask;
    EXPECT_EQ(testing::mode_of(place / "copy.sqlite3"), file_mode) << mask;
  }
  // Saving copies must not loosen the original, which stays readable by its owner alone.
  EXPECT_EQ(testing::mode_of(data.paths().backups_dir / backup), 0600);
}

// The hidden sibling being written is none of the student's business: the
// message names the file they chose.
TEST_F(Export, JsonWriteFailureNamesTheChosenFile) {
  auto r = json(out / "missing" / "export.json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (out / "missing" / "export.json").string() + ": No such file or directory");
}

TEST(ExportWithoutDatabase, AnswersNotAvailable) {
  // Without a database both commands have to answer with the shared sentence instead of trying to
  // export anything.
  DataFolder data(false);
  data.start_without_database("broken");
  auto r = data.call(export_csv, "export_csv", Json{{"destDir", data.root()}}.dump());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kDataNotAvailable);
  r = data.call(export_json, "export_json", Json{{"dest", data.root() / "x.json"}}.dump());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), kDataNotAvailable);
}

// The process's address space now, from its status file (kB).
std::optional<rlim_t> address_space_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  // Without that line the size is unknown, and the limit below is then not set.
  return std::nullopt;
}

// Lets the process grow by `headroom` bytes more for the object's life.
class ScopedAddressSpaceLimit {
 public:
  explicit ScopedAddressSpaceLimit(rlim_t headroom) {
    ::getrlimit(RLIMIT_AS, &saved_);
    auto now = address_space_bytes();
    rlimit lowered = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    lowered.rlim_cur = now ? *now + headroom : saved_.rlim_cur;
    // False when the size could not be read or the system refused the limit; the test checks this
    // before relying on it.
    set_ = now && ::setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  // Puts back the limits read in the constructor, so the rest of the test program can grow again.
  ~ScopedAddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

// The whole document is built in memory before it is written; when memory runs
// out the student reads what happened, not the library's name for it.
TEST_F(Export, RunningOutOfMemorySaysSoInWords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the process instead of failing an allocation";
#endif
  // A recursive query counts from 1 to 200,000 and inserts the rows in one statement. It runs
  // before the limit is set, so preparing the data does not compete for the memory that is about
  // to be short.
  data.sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
      "INSERT INTO activity (kind, entity, summary) "
      "SELECT 'created', 'courses', printf('Added the course number %d to this term', i) FROM n");
  const fs::path dest = out / "all.json";
  std::promise<CommandResult> answer;
  auto answered = answer.get_future();
  CommandContext ctx{data.state(), data.runtime(), data.events()};
  {
    // Far less than the document of 200,000 rows takes.
    ScopedAddressSpaceLimit limit(48u << 20);
    // If the limit did not take hold, the export could simply succeed and the test would show
    // nothing.
    ASSERT_TRUE(limit.set());
    ASSERT_TRUE(invoke_handler(ctx, {"export_json", false, Json{{"dest", dest}}.dump()},
                               [&](CommandResult r) { answer.set_value(std::move(r)); }));
  }
  CommandResult r = answered.get();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "There wasn’t enough memory to finish this. Close some other apps and try again.");
  // Running out of memory must not leave a file at the chosen path, not even a partial one.
  EXPECT_FALSE(fs::exists(dest));
}

}  // namespace
}  // namespace quillbee::commands
