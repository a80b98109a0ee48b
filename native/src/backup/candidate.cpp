#include "backup/candidate.h"

#include <string>
#include <system_error>

#include "backup/checks.h"
#include "lib/database.h"
#include "lib/schema_layout.h"
#include "lib/sqlite.h"
#include "platform/durable_write.h"
#include "platform/private_files.h"

namespace quillbee::backup {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

fs::path with_suffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

fs::path absolute_or_as_is(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  return ec ? p : absolute;
}

Failure copy_failure(const std::string& reason) {
  return fail("Could not copy the backup: " + reason);
}

// The quick check that the inspection runs does not compare indexes with
// their tables or look at foreign keys: a file whose index lacks rows would
// hide assignments from every query that uses the index (and fail the first
// edit of one), and rows that refer to nothing break the screens that join
// them. Both checks run on the disposable copy, before it replaces anything.
Status check_whole_file(sqlite3* db) {
  auto integrity = sql::query_text(db, "PRAGMA integrity_check(1)");
  if (!integrity) return integrity.failure();
  if (integrity->value_or("") != "ok")
    return fail("Restored data failed its integrity check (" + integrity->value_or("") + ").");

  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA foreign_key_check", -1, &raw, nullptr) != SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);
  int rc = sqlite3_step(raw);
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) return fail(sql::error_text(db));
  auto column = [&](int i) {
    const unsigned char* t = sqlite3_column_text(raw, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  return fail("Restored data failed its integrity check (row " + column(1) + " of " + column(0) +
              " refers to a missing " + column(2) + " row).");
}

}  // namespace

bool is_live_database_file(const fs::path& chosen, const fs::path& db_path) {
  if (same_file(chosen, db_path)) return true;
  for (const char* suffix : {"-wal", "-shm"})
    if (same_file(chosen, with_suffix(db_path, suffix))) return true;
  return false;
}

fs::path restoring_copy_path(const fs::path& db_path) {
  fs::path copy = db_path;
  copy.replace_extension("restoring");
  return copy;
}

void remove_database_file(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  for (const char* suffix : kSidecars) fs::remove(with_suffix(file, suffix), ignored);
}

RestoringCopy::RestoringCopy(const fs::path& db_path)
    : lock_(FolderLock::shared(db_path.parent_path())), path_(restoring_copy_path(db_path)) {}

RestoringCopy::~RestoringCopy() { remove_database_file(path_); }

Status copy_database_file(const fs::path& source, const fs::path& target,
                          const RestorePacing& pacing, const std::function<void()>& after_step) {
  if (same_file(source, target))
    return copy_failure(std::make_error_code(std::errc::file_exists).message());
  auto from = open_backup_file(source);
  if (!from) return fail("The backup could not be opened: " + from.error());

  // A journal left beside an old copy would be rolled back into the new one.
  std::error_code ec;
  for (const char* suffix : kSidecars) fs::remove(with_suffix(target, suffix), ec);
  if (!fs::remove(target, ec) && ec) return copy_failure(ec.message());
  // The copy becomes the live database, whose log files take its mode.
  if (auto reserved = platform::reserve_private_file(target)) return copy_failure(reserved.message());
  {
    auto to = sql::open(absolute_or_as_is(target).native(),
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to) return copy_failure(to.error());
    QB_TRY(copy_pages(to->get(), from->get(), pacing, after_step));
  }
  if (auto flushed = platform::flush_file(target); !flushed) return copy_failure(flushed.error());
  return {};
}

Status prepare_candidate(const fs::path& candidate, const CandidateOptions& options) {
  {
    auto opened = sql::open(absolute_or_as_is(candidate).native(), SQLITE_OPEN_READWRITE);
    if (!opened) return fail("The backup could not be opened: " + opened.error());
    sqlite3* db = opened->get();
    // One file with no log beside it, so that a rename moves all of it.
    QB_TRY(sql::exec(db, "PRAGMA journal_mode = DELETE"));
    QB_TRY(sql::exec(db, "PRAGMA foreign_keys = ON"));

    auto version = schema_version(db);
    if (!version) return version.failure();
    if (*version > kSchemaVersion) return fail(newer_data_text(*version));
    QB_TRY(check_schema_layout(db, *version));
    // Before any migration writes to it, so damage is named as damage.
    QB_TRY(check_whole_file(db));
    if (*version < kSchemaVersion) {
      QB_TRY(apply_migrations(db, *version));
      QB_TRY(check_schema_layout(db, kSchemaVersion));
      auto check = run_quick_check(db);
      if (!check) return check.failure();
      if (*check != "ok") return fail("Restored data failed its integrity check (" + *check + ").");
    }
  }
  if (!options.flush) return {};
  if (auto flushed = platform::flush_file(candidate); !flushed) return copy_failure(flushed.error());
  return {};
}

}  // namespace quillbee::backup
