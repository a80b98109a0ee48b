// Backups, copies, exports and materials end to end: the real program as a
// headless shell, the "backup-status" event read from its event stream.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app_data_support.h"
#include "support/file_modes.h"
#include "support/headless_process.h"

namespace quillbee {
namespace {

using testing::HeadlessProcess;
using testing::HttpReply;
using testing_support::folder_names;
using testing_support::make_database_file;
using testing_support::read_file;
using testing_support::TempFolder;
using testing_support::write_file;
namespace fs = std::filesystem;

// Listens on GET /events until destroyed and collects what arrives.
class EventStream {
 public:
  // Returns once the server's greeting has arrived, or after the 30 second cap, so that events
  // caused by the test's next calls are not missed. The thread starts in the body, when all the
  // members it uses exist.
  explicit EventStream(const HeadlessProcess& app)
      : url_(app.base_url() + "/events?token=" + app.token()) {
    thread_ = std::thread([this] { run(); });
    wait_until([](const std::string& s) { return s.find(": connected") != std::string::npos; });
  }
  // The flag makes on_progress abort the transfer, which is what lets run() return. Without it the
  // join would wait for as long as the server keeps the stream open.
  ~EventStream() {
    stop_ = true;
    thread_.join();
  }

  // The payloads of the "backup-status" events so far.
  std::vector<Json> backup_status() {
    std::lock_guard lock(mutex_);
    return payloads_unlocked();
  }
  // The predicate already runs under mutex_, so it has to use the unlocked reader; backup_status()
  // would lock the same mutex twice.
  bool wait_for_backup_status(size_t n) {
    return wait_until([&](const std::string&) { return payloads_unlocked().size() >= n; });
  }
  // Until an event says the last backup made was one for `reason`.
  bool wait_for_backup_status_after(const std::string& reason) {
    // For "pre-sync" the file name has to end in "-pre-sync.sqlite3".
    const std::string ending = "-" + reason + ".sqlite3";
    return wait_until([&](const std::string&) {
      // Looks through all events so far, so a later one cannot hide the match.
      for (const Json& state : payloads_unlocked()) {
        // The field may be missing or null, and get<std::string>() throws on anything but a
        // string, so both are checked first.
        auto file = state.find("lastSuccessFile");
        if (file != state.end() && file->is_string() && file->get<std::string>().ends_with(ending))
          return true;
      }
      return false;
    });
  }

 private:
  // The caller must hold mutex_. The whole text is scanned afresh on each call, so no position has
  // to be kept between calls.
  std::vector<Json> payloads_unlocked() const {
    std::vector<Json> out;
    const std::string marker = "event: backup-status\ndata: ";
    for (size_t at = text_.find(marker); at != std::string::npos; at = text_.find(marker, at + 1)) {
      size_t start = at + marker.size();
      size_t end = text_.find("\n\n", start);
      // The blank line that ends an event has not arrived yet. It is left for a later call, since
      // parsing half a payload would throw.
      if (end == std::string::npos) break;
      out.push_back(Json::parse(text_.substr(start, end - start)));
    }
    return out;
  }
  template <class Pred>
  bool wait_until(Pred pred) {
    // The lock is held whenever pred runs and released while waiting, so on_data can append.
    // Returns what pred says at the end, which is false if 30 seconds pass without a match.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return pred(text_); });
  }
  // Runs on the stream's thread. curl may cut the data anywhere, even inside an event, so the
  // pieces are only joined here and parsed later.
  static size_t on_data(char* data, size_t size, size_t n, void* user) {
    auto* self = static_cast<EventStream*>(user);
    {
      std::lock_guard lock(self->mutex_);
      self->text_.append(data, size * n);
    }
    self->changed_.notify_all();
    // Any other number would tell curl that the write failed and end the transfer.
    return size * n;
  }
  // curl also calls this while no data flows, so a quiet stream can still be stopped. A nonzero
  // result aborts the transfer.
  static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<EventStream*>(user)->stop_ ? 1 : 0;
  }
  // The whole life of the thread: curl_easy_perform blocks until the stream ends or on_progress
  // aborts it. Its result is not looked at, because an abort is the usual end here.
  void run() {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Progress calls are off by default; without this line on_progress would not run and the
    // destructor would hang.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Keeps curl from using signals for its timeouts, which does not go with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  }

  std::string url_;
  // Written by the test's thread and read by the stream's thread without the mutex, hence atomic.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  // Everything received so far, guarded by mutex_.
  std::string text_;
  std::thread thread_;
};

// The scheduler makes a launch backup at start when the data holds anything
// and the last success is 12 hours old; on a busy machine its look at the data
// can come after a test's first insert, and its event would be counted. A
// recent success recorded beforehand keeps it out.
void record_a_recent_backup(const fs::path& data) {
  // Has to run before the program starts, so the folder may not exist yet.
  fs::create_directories(data);
  write_file(data / "backup-state.json",
             Json{{"lastSuccessAt", utc_string(std::chrono::system_clock::now())}}.dump());
}

// A failed call is recorded and gives a null value, so the test goes on to its next check instead
// of throwing on a body that may not be JSON.
Json ok_json(const HttpReply& r) {
  EXPECT_EQ(r.status, 200) << r.body;
  return r.status == 200 ? Json::parse(r.body) : Json();
}

// A refused command answers 400 with its message as a JSON string. For any other status the raw
// body is returned, so the comparison that follows shows what came instead.
std::string failure_text(const HttpReply& r) {
  EXPECT_EQ(r.status, 400) << r.body;
  return r.status == 400 ? Json::parse(r.body).get<std::string>() : r.body;
}

// Gives -1 when the query fails, which no real count can equal.
long long course_count(const HeadlessProcess& app) {
  Json rows = ok_json(app.invoke("db_select", R"j({"sql": "SELECT COUNT(*) AS n FROM courses", "params": []})j"));
  return rows.is_array() && !rows.empty() ? rows[0]["n"].get<long long>() : -1;
}

TEST(AppDataThroughTheShell, BackupMadeListedVerifiedRestoredAndSaved) {
  TempFolder tmp;
  fs::path data = tmp.path() / "data";
  record_a_recent_backup(data);
  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  EventStream events(app);

  // The SQL contains a closing parenthesis followed by a quote, which would end a plain raw
  // string, hence the j delimiter.
  ok_json(app.invoke("db_execute",
                     R"j({"sql": "INSERT INTO courses (name) VALUES (?1), (?2)", "params": ["Bio", "Chem"]})j"));
  Json entry = ok_json(app.invoke("backup_create", "{}"));
  ASSERT_EQ(entry["reason"], "manual");
  ASSERT_TRUE(events.wait_for_backup_status(1));
  EXPECT_EQ(events.backup_status()[0]["lastSuccessFile"], entry["fileName"]);

  Json overview = ok_json(app.invoke("backup_overview"));
  // Exactly one, which holds only because the launch backup was kept out.
  ASSERT_EQ(overview["backups"].size(), 1u);
  EXPECT_EQ(overview["backups"][0], entry);
  EXPECT_EQ(overview["folder"], (data / "Backups").string());

  Json info = ok_json(app.invoke("backup_verify", Json{{"path", entry["path"]}}.dump()));
  EXPECT_EQ(info["courses"], 2);

  // Added after the backup, so the count going from 3 back to 2 shows that the restore replaced
  // the live data.
  ok_json(app.invoke("db_execute", R"j({"sql": "INSERT INTO courses (name) VALUES ('Later')", "params": []})j"));
  EXPECT_EQ(course_count(app), 3);
  Json restored = ok_json(app.invoke("backup_restore", Json{{"path", entry["path"]}}.dump()));
  EXPECT_EQ(restored["courses"], 2);
  EXPECT_EQ(course_count(app), 2);
  // The second event comes from the restore, which first backs up the data it is about to replace.
  ASSERT_TRUE(events.wait_for_backup_status(2));
  overview = ok_json(app.invoke("backup_overview"));
  EXPECT_EQ(overview["backups"].size(), 2u);  // the manual one and the pre-restore copy

  fs::path saved = tmp.path() / "saved.sqlite3";
  auto copy = app.invoke("backup_save_copy",
                         Json{{"fileName", entry["fileName"]}, {"dest", saved}}.dump());
  EXPECT_EQ(copy.status, 200);
  EXPECT_EQ(copy.body, "null");
  EXPECT_EQ(read_file(saved), read_file(entry["path"].get<std::string>()));
  // A name that leads out of the Backups folder is refused with the same words as one that does
  // not exist, even though this one points at the live database.
  EXPECT_EQ(failure_text(app.invoke("backup_save_copy",
                                    Json{{"fileName", "../quillbee.sqlite3"}, {"dest", saved}}.dump())),
            "That backup could not be found.");
  // Reasons are matched with their case: "manual" is what a call without a reason gets, and
  // "Manual" is unknown.
  EXPECT_EQ(failure_text(app.invoke("backup_create", R"j({"reason": "Manual"})j")),
            "Unsupported backup type.");
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(AppDataThroughTheShell, RestoreIntoAMissingDatabase) {
  TempFolder tmp;
  fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  // Not an SQLite file, so start-up cannot open it. The program must still start and answer, as
  // restoring is the way out.
  write_file(data / "quillbee.sqlite3", std::string(600, 'x'));
  fs::path chosen = tmp.path() / "chosen.sqlite3";
  make_database_file(chosen, kSchemaVersion, true, "INSERT INTO courses (name) VALUES ('Saved');");

  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  EventStream events(app);
  EXPECT_TRUE(ok_json(app.invoke("app_info"))["startupError"].is_string());
  EXPECT_EQ(failure_text(app.invoke("db_select", R"j({"sql": "SELECT 1", "params": []})j")),
            kDataNotAvailable);
  // The overview needs no open database; the setting cannot be read, so keep is 20.
  Json overview = ok_json(app.invoke("backup_overview"));
  EXPECT_EQ(overview["keep"], 20);

  Json info = ok_json(app.invoke("backup_restore", Json{{"path", chosen}}.dump()));
  EXPECT_EQ(info["courses"], 1);
  ASSERT_TRUE(events.wait_for_backup_status(1));
  // The restore clears the start-up error in the running program, with no restart.
  EXPECT_TRUE(ok_json(app.invoke("app_info"))["startupError"].is_null());
  Json rows = ok_json(app.invoke("db_select", R"j({"sql": "SELECT name FROM courses", "params": []})j"));
  EXPECT_EQ(rows, Json::parse(R"j([{"name": "Saved"}])j"));
  bool set_aside = false;
  // The unreadable file is kept under a new name, not deleted. rfind with position 0 tests for the
  // prefix, whose 20 characters leave 23 for the rest of the name.
  for (const auto& name : folder_names(data))
    set_aside |= name.rfind("quillbee-unreadable-", 0) == 0 && name.size() == 43;
  EXPECT_TRUE(set_aside);
  // The installed database takes writes and backups again.
  ok_json(app.invoke("db_execute", R"j({"sql": "INSERT INTO courses (name) VALUES ('New')", "params": []})j"));
  ok_json(app.invoke("backup_create"));
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(AppDataThroughTheShell, CopiesExportsAndMaterials) {
  TempFolder tmp;
  fs::path data = tmp.path() / "data";
  record_a_recent_backup(data);
  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();
  EventStream events(app);
  ok_json(app.invoke("db_execute", R"j({"sql": "INSERT INTO courses (name) VALUES ('Bio')", "params": []})j"));

  auto snapshot = app.invoke("sync_snapshot");
  ASSERT_EQ(snapshot.status, 200);
  EXPECT_EQ(snapshot.content_type, "application/octet-stream");
  // The SQLite header is 16 bytes long, but the last is a zero byte, so only the 15 readable ones
  // are compared.
  EXPECT_EQ(snapshot.body.substr(0, 15), "SQLite format 3");
  // Emptied after the snapshot was taken, so the course found later can only have come back
  // through sync_replace.
  ok_json(app.invoke("db_execute", R"j({"sql": "DELETE FROM courses", "params": []})j"));
  // The last argument sends the body as raw bytes. These reach the check of the file itself, while
  // the JSON body in the next call is turned down for its form.
  EXPECT_EQ(failure_text(app.invoke("sync_replace", "not a database", true)),
            "The synced copy was rejected: This file is not a Quillbee backup.");
  EXPECT_EQ(failure_text(app.invoke("sync_replace", "{}")), "Expected the database file as raw bytes");
  auto replaced = app.invoke("sync_replace", snapshot.body, true);
  EXPECT_EQ(replaced.status, 200);
  EXPECT_EQ(replaced.body, "null");
  EXPECT_EQ(course_count(app), 1);
  // Waits for the copy made before the replacement; only then is the count of events worth
  // checking.
  ASSERT_TRUE(events.wait_for_backup_status_after("pre-sync"));
  EXPECT_EQ(events.backup_status().size(), 1u);  // the two refusals before it sent nothing

  fs::path out = tmp.path() / "out";
  fs::create_directories(out);
  Json folder = ok_json(app.invoke("export_csv", Json{{"destDir", out}}.dump()));
  // Three bytes of UTF-8 byte order mark, then the first column's name. The hex escape ends at the
  // i, which is not a hex digit.
  EXPECT_EQ(read_file(fs::path(folder.get<std::string>()) / "courses.csv").substr(0, 5), "\xEF\xBB\xBFid");
  Json written = ok_json(app.invoke("export_json", Json{{"dest", out / "all.json"}}.dump()));
  EXPECT_EQ(written, (out / "all.json").string());
  EXPECT_EQ(Json::parse(read_file(out / "all.json"))["tables"]["courses"][0]["name"], "Bio");

  // The spaces and the colon check that such a name can be imported.
  fs::path src = tmp.path() / "Week 1: Intro.md";
  write_file(src, "# Week 1");
  Json material = ok_json(app.invoke("material_import", Json{{"src", src}}.dump()));
  EXPECT_EQ(material["kind"], "text");
  EXPECT_EQ(ok_json(app.invoke("material_read_text", Json{{"path", material["storedPath"]}}.dump())),
            "# Week 1");
  // The very file that was imported is refused by its own path: only the stored copy lies inside
  // the library.
  EXPECT_EQ(failure_text(app.invoke("material_read_text", Json{{"path", src}}.dump())),
            "That file is outside the Quillbee library.");
  EXPECT_EQ(app.invoke("material_delete_file", Json{{"path", material["storedPath"]}}.dump()).body,
            "null");
  EXPECT_FALSE(fs::exists(material["storedPath"].get<std::string>()));

  EXPECT_EQ(failure_text(app.invoke("open_url", R"j({"url": "mailto:a@example.com"})j")),
            "Only web links (http/https) can be opened.");
  // Asking only to reveal the file does not get round the folder check.
  EXPECT_EQ(failure_text(app.invoke("open_path", Json{{"path", src}, {"reveal", true}}.dump())),
            "That file is outside the Quillbee library.");
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

// A state file that cannot be read (a bad sector; a folder in its place fails
// every read alike) once ended the program within a second of every start,
// as soon as the launch backup looked at it.
TEST(AppDataThroughTheShell, AnUnreadableBackupStateStopsNothing) {
  TempFolder tmp;
  fs::path data = tmp.path() / "data";
  fs::create_directories(data / "backup-state.json" / "in-the-way");
  // One course, so there is something for the launch backup to save. No recent backup is recorded
  // here, because this test wants the launch one.
  make_database_file(data / "quillbee.sqlite3", kSchemaVersion, true,
                     "INSERT INTO courses (name) VALUES ('Bio');");
  HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
  ASSERT_TRUE(app.ready()) << app.ready_line();

  // Until the launch backup is listed, or the program no longer answers.
  Json overview;
  // Reads whatever overview last arrived; before the first reply it is null and the loop runs zero
  // times.
  auto launch_listed = [&] {
    for (const Json& b : overview["backups"])
      if (b["reason"] == "launch") return true;
    return false;
  };
  // Up to 600 tries with 50 ms between them, about 30 seconds. A reply other than 200 ends the
  // test at once, so a program that died is not polled to the end.
  for (int attempt = 0; attempt < 600 && !launch_listed(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    HttpReply reply = app.invoke("backup_overview");
    ASSERT_EQ(reply.status, 200) << reply.body;
    overview = Json::parse(reply.body);
  }
  ASSERT_TRUE(launch_listed()) << overview.dump();
  // The state file cannot hold this name, so it has to come from the running program.
  EXPECT_EQ(overview["state"]["lastSuccessFile"], overview["backups"][0]["fileName"]);
  EXPECT_EQ(course_count(app), 1);
  ok_json(app.invoke("backup_create"));
  EXPECT_EQ(app.stop(SIGTERM), 0);
}

// Another user of the computer reads nothing of the data folder, whatever the
// student's umask allows; what the student saves elsewhere gets that umask.
TEST(AppDataThroughTheShell, WhatARunLeavesInTheDataFolderIsTheOwnersAlone) {
  TempFolder tmp;
  fs::path data = tmp.path() / "data";
  fs::path out = tmp.path() / "out";
  fs::create_directories(out);
  fs::path src = tmp.path() / "notes.md";
  write_file(src, "# Notes");
  // Set before the program starts, because a child process inherits the umask. With 022 a new
  // folder gets 0777 less 022, or 0755, and a new file 0666 less 022, or 0644.
  testing::ScopedUmask usual(022);
  {
    // The commands below write to the data folder in different ways: database, backup, material,
    // sync and restore. The exports and the saved copy go outside it and should follow the umask
    // instead.
    HeadlessProcess app(data.string(), {{"QUILLBEE_SHELL_TOKEN", "t"}});
    ASSERT_TRUE(app.ready()) << app.ready_line();
    ok_json(app.invoke("db_execute", R"j({"sql": "INSERT INTO courses (name) VALUES ('Bio')", "params": []})j"));
    Json entry = ok_json(app.invoke("backup_create"));
    ok_json(app.invoke("material_import", Json{{"src", src}}.dump()));
    auto snapshot = app.invoke("sync_snapshot");
    ASSERT_EQ(snapshot.status, 200);
    EXPECT_EQ(app.invoke("sync_replace", snapshot.body, true).status, 200);
    ok_json(app.invoke("backup_restore", Json{{"path", entry["path"]}}.dump()));
    ok_json(app.invoke("export_json", Json{{"dest", out / "all.json"}}.dump()));
    Json csv = ok_json(app.invoke("export_csv", Json{{"destDir", out}}.dump()));
    EXPECT_EQ(testing::mode_of(fs::path(csv.get<std::string>())), 0755);
    EXPECT_EQ(testing::mode_of(fs::path(csv.get<std::string>()) / "courses.csv"), 0644);
    EXPECT_EQ(app.invoke("backup_save_copy",
                         Json{{"fileName", entry["fileName"]}, {"dest", out / "copy.sqlite3"}}.dump())
                  .status,
              200);
    // While the program runs its database has its log files beside it.
    EXPECT_EQ(testing::mode_of(data / "quillbee.sqlite3-wal"), 0600);
    // Checked before the stop, since SQLite normally removes both files when the last connection
    // closes.
    EXPECT_EQ(testing::mode_of(data / "quillbee.sqlite3-shm"), 0600);
    EXPECT_EQ(testing::open_to_others(data), std::vector<std::string>{});
    EXPECT_EQ(app.stop(SIGTERM), 0);
  }
  EXPECT_EQ(testing::mode_of(data), 0700);
  // Looked at again after the exit, to cover what shutting down writes or changes.
  EXPECT_EQ(testing::open_to_others(data), std::vector<std::string>{});
  // At least 3 and not exactly 3: no recent backup was recorded, so a launch backup may be there
  // too, depending on whether the scheduler looked before or after the first insert.
  EXPECT_GE(folder_names(data / "Backups").size(), 3u);  // manual, pre-sync, pre-restore
  EXPECT_EQ(folder_names(data / "Materials").size(), 1u);
  EXPECT_EQ(testing::mode_of(out / "all.json"), 0644);
  EXPECT_EQ(testing::mode_of(out / "copy.sqlite3"), 0644);
}

}  // namespace
}  // namespace quillbee
