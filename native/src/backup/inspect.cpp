// Deciding whether a file is a backup this program can restore, cheapest and
// most telling checks first, and summarising what it holds.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "backup/backup_names.h"
#include "backup/checks.h"
#include "backup/inspect.h"
#include "lib/database.h"
#include "lib/schema_layout.h"
#include "lib/sqlite.h"
#include "lib/utf8.h"

namespace quillbee::backup {
namespace {

constexpr std::uintmax_t kMinBackupSize = 512;
constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

constexpr const char* kNotFound = "The backup file could not be found.";
constexpr const char* kNotABackup = "This file is not a Quillbee backup.";
constexpr const char* kNotSqlite = "This file is not a Quillbee backup (not a SQLite database).";
constexpr const char* kNotOurs = "This database was not created by Quillbee.";
constexpr const char* kInUse =
    "This backup is in use by another program right now. Close it there and try again.";
constexpr const char* kOtherEncoding =
    "This backup stores its text as UTF-16, which Quillbee doesn’t use, so it can’t be restored.";
constexpr const char* kTooNew =
    "This backup was made by a newer version of Quillbee. Update the app to restore it.";

bool read_fully(int fd, char* buf, size_t len) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = ::read(fd, buf + done, len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::int64_t count_or_zero(sqlite3* db, const char* sql) {
  auto n = sql::query_int(db, sql);
  return n ? static_cast<std::int64_t>(*n) : 0;
}

}  // namespace

Result<std::string> run_quick_check(sqlite3* db) {
  auto r = sql::query_text(db, "PRAGMA quick_check");
  if (!r) return r.failure();
  return r->value_or("");
}

Result<std::optional<std::string>> read_app_id(sqlite3* db) {
  return sql::query_text(db, "SELECT value FROM meta WHERE key = 'app_id'");
}

namespace {

// A file name as the path of a "file:" URI: every byte but the unreserved
// ones percent-encoded, so "?", "#" and "%" in a name stay part of it.
std::string uri_path(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

bool has_log_beside(const std::filesystem::path& path) {
  std::filesystem::path wal = path;
  wal += "-wal";
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(wal, ec));
}

// Whether the file's header says it was last written in write-ahead-log mode
// (the read and write format versions at bytes 18 and 19 are 2).
bool saved_in_wal_mode(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[20];
  ssize_t got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  return got == static_cast<ssize_t>(sizeof header) && (header[18] == 2 || header[19] == 2);
}

}  // namespace

Result<sql::ConnectionPtr> open_backup_file(const std::filesystem::path& path) {
  // An absolute name can never be taken for a "file:" URI, whatever the
  // library's compile-time URI default: the path names a file and nothing else.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::filesystem::path& name = ec ? path : absolute;
  // Reading a file saved in write-ahead-log mode makes SQLite create its -wal
  // and -shm files beside it, in the student's folder. Such a file without a
  // -wal is open nowhere in that mode (a connection keeps the log while it is
  // open) and holds nothing beyond the file itself, so it is read as
  // unchangeable, which creates nothing. Any other file is read the ordinary
  // way, with the locks that keep a writer's half-done change out of the read.
  if (!ec && saved_in_wal_mode(name) && !has_log_beside(name))
    return sql::open("file:" + uri_path(name.native()) + "?immutable=1",
                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  return sql::open(name.native(), SQLITE_OPEN_READONLY);
}

LiveRowCounts count_live_rows(sqlite3* db) {
  LiveRowCounts c;
  c.courses = count_or_zero(db, "SELECT COUNT(*) FROM courses WHERE deleted_at IS NULL");
  c.assignments = count_or_zero(db, "SELECT COUNT(*) FROM assignments WHERE deleted_at IS NULL");
  c.study_sessions =
      count_or_zero(db, "SELECT COUNT(*) FROM study_sessions WHERE deleted_at IS NULL");
  c.notes = count_or_zero(db, "SELECT COUNT(*) FROM notes WHERE deleted_at IS NULL");
  return c;
}

namespace {

// The checks of inspect_backup, with the layout check of a file about to be
// restored after the version check, before anything of the file is read.
Result<BackupInfo> inspect(const std::filesystem::path& path, bool for_restore) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return fail(kNotFound);
  if (!std::filesystem::is_regular_file(status)) return fail(kNotABackup);
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail(kNotFound);
  if (size < kMinBackupSize) return fail(kNotABackup);

  {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return fail(std::string("The backup file could not be read: ") + std::strerror(errno));
    char header[16];
    bool complete = read_fully(fd, header, sizeof header);
    ::close(fd);
    if (!complete) return fail(kNotABackup);
    if (std::memcmp(header, kSqliteHeader, sizeof header) != 0) return fail(kNotSqlite);
  }

  auto opened = open_backup_file(path);
  if (!opened) return fail("The backup could not be opened: " + opened.error());
  sqlite3* db = opened->get();

  auto check = run_quick_check(db);
  if (!check) {
    // A file that another program holds locked is not damaged.
    int code = sqlite3_errcode(db);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return fail(kInUse);
    return fail("The backup is damaged: " + check.error());
  }
  if (*check != "ok") return fail("The backup failed its integrity check (" + *check + ").");

  // Pages copied from a UTF-16 file into the live (UTF-8) database would make
  // every later statement fail, so such a file is refused before any copy.
  auto encoding = sql::query_text(db, "PRAGMA encoding");
  if (!encoding) return fail("The backup is damaged: " + encoding.error());
  if (encoding->value_or("") != "UTF-8") return fail(kOtherEncoding);

  auto app_id = read_app_id(db);
  if (!app_id || !app_id->has_value() || **app_id != "quillbee") return fail(kNotOurs);

  auto version = schema_version(db);
  if (!version) return version.failure();
  if (*version > kSchemaVersion) return fail(kTooNew);
  if (for_restore) QB_TRY(check_schema_layout(db, *version));

  LiveRowCounts counts = count_live_rows(db);
  BackupInfo info;
  info.path = path_text(path);
  info.schema_version = *version;
  info.size_bytes = static_cast<std::uint64_t>(size);
  info.courses = counts.courses;
  info.assignments = counts.assignments;
  info.study_sessions = counts.study_sessions;
  info.notes = counts.notes;
  if (auto entry = parse_backup_file_name(path)) info.created_at = entry->created_at;
  return info;
}

}  // namespace

Result<BackupInfo> inspect_backup(const std::filesystem::path& path) {
  return inspect(path, false);
}

Result<BackupInfo> inspect_restorable(const std::filesystem::path& path) {
  return inspect(path, true);
}

OrderedJson to_json(const BackupInfo& i) {
  OrderedJson j = OrderedJson::object();
  j["path"] = i.path;
  j["schemaVersion"] = i.schema_version;
  j["sizeBytes"] = i.size_bytes;
  j["courses"] = i.courses;
  j["assignments"] = i.assignments;
  j["studySessions"] = i.study_sessions;
  j["notes"] = i.notes;
  j["createdAt"] = i.created_at ? OrderedJson(*i.created_at) : OrderedJson(nullptr);
  return j;
}

}  // namespace quillbee::backup
