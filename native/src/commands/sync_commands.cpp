// Whole-database copies for the cloud sync: a compact, consistent snapshot of
// the live data out, and a received database file in (checked, with a safety
// backup first). The file work runs on the blocking pool.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <system_error>

#include "backup/backup_status.h"
#include "backup/candidate.h"
#include "backup/inspect.h"
#include "backup/safety_backup.h"
#include "commands/app_state.h"
#include "commands/handlers.h"
#include "lib/gzip.h"
#include "lib/runtime.h"
#include "materials/store.h"
#include "platform/private_files.h"
#include "platform/processors.h"

namespace quillbee::commands {
namespace {

namespace fs = std::filesystem;

std::string system_error(int err) { return std::system_category().message(err); }

fs::path sync_file(const DataPaths& paths, const char* direction) {
  return paths.data_dir / (".sync-" + std::string(direction) + "-" + std::to_string(::getpid()) +
                           ".sqlite3");
}

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

Status vacuum_into(sqlite3* db, const fs::path& target) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &raw, nullptr) != SQLITE_OK)
    return fail(sql::error_text(db));
  sql::StatementPtr stmt(raw);
  const std::string& text = target.native();
  sqlite3_bind_text(raw, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(raw) != SQLITE_DONE) return fail(sql::error_text(db));
  return {};
}

// VACUUM INTO flushes its target as the live connection's `synchronous` level
// says. The snapshot is read back and deleted within this command, so that
// flush of the whole file buys nothing: the level is lowered for the copy and
// put back before the connection is unlocked.
Status vacuum_into_unflushed(sqlite3* db, const fs::path& target) {
  auto level = sql::query_int(db, "PRAGMA main.synchronous");
  if (!level) return level.failure();
  QB_TRY(sql::exec(db, "PRAGMA main.synchronous = OFF"));
  Status copied = vacuum_into(db, target);
  QB_TRY(sql::exec(db, "PRAGMA main.synchronous = " + std::to_string(*level)));
  return copied;
}

// The most a received gzip stream may unpack to, as in the page: far above
// any student's database (materials are stored beside it, never inside).
constexpr std::uint64_t kLargestUnpackedCopy = 512ull << 20;

// Past four threads the copy's read and the upload take the time.
constexpr unsigned kGzipThreads = 4;

Result<std::string> make_sync_snapshot(Database& db, bool gzip) {
  const fs::path out = sync_file(db.paths(), "out");
  remove_quietly(out);
  // VACUUM INTO writes into an empty file that is there, so the copy is only
  // ever readable by its owner.
  if (auto reserved = platform::reserve_private_file(out))
    return fail("Could not prepare data for sync: " + reserved.message());
  Status copied;
  {
    auto conn = db.lock();
    copied = vacuum_into_unflushed(conn, out);
  }
  if (!copied) {
    remove_quietly(out);
    return fail("Could not prepare data for sync: " + copied.error());
  }
  auto bytes = materials::read_whole_file(out);
  remove_quietly(out);
  if (!bytes || !gzip) return bytes;
  // Compressed here rather than in the page: the page's compression stream
  // offers only zlib's default level, twice as slow as the fastest one, and
  // the page then never holds the uncompressed copy at all. A few threads
  // share it: a sync waits on this step, and the machine's other processors
  // are idle meanwhile.
  return gzip_bytes(*bytes, kGzipFastest, std::min(platform::usable_processors(), kGzipThreads));
}

Failure write_failure(int err) { return fail("Could not write synced data: " + system_error(err)); }

// Every byte, with interrupted writes retried: 0, or the error number.
int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t put = ::write(fd, p, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : EIO;
    p += put;
    left -= static_cast<size_t>(put);
  }
  return 0;
}

// The page's texts for the same faults in a download it unpacks itself.
constexpr const char* kDamagedStream = "The synced copy was rejected: The file is damaged.";
std::string too_large_text() {
  return "The synced copy was rejected: The file unpacks to more than " +
         std::to_string(kLargestUnpackedCopy >> 20) + " MB, too large to open.";
}

// The received bytes into the file: as they are, or unpacked on the way when
// they are the gzip stream the account stores (so the page neither unpacks
// nor hands over the whole database, only its compressed copy).
Status write_body(int fd, const std::string& body) {
  int err = 0;
  if (!looks_gzipped(body)) {
    err = write_all(fd, body);
    if (err != 0) return write_failure(err);
    return {};
  }
  switch (gunzip_to(body, kLargestUnpackedCopy, [&](std::string_view piece) {
    err = write_all(fd, piece);
    return err == 0;
  })) {
    case GunzipEnd::Complete:
      return {};
    case GunzipEnd::Damaged:
      return fail(kDamagedStream);
    case GunzipEnd::TooLarge:
      return fail(too_large_text());
    case GunzipEnd::SinkStopped:
      break;
  }
  return write_failure(err);
}

// A new file, then every byte, then a flush: only the flush reports a write
// that the device refused after write() accepted it, and a file that was not
// wholly written must never be taken for the student's data. A file that
// failed goes at once: on a full disk, a partly written download would keep
// the disk full, and every later write and backup would fail too.
Status write_received(const fs::path& path, const std::string& body) {
  // Whatever has the name goes first: a link or a second name of another file
  // would be written through instead.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return write_failure(errno);
  int fd = platform::create_file(path, O_WRONLY | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 platform::FileAccess::OwnerOnly);
  if (fd < 0) return write_failure(errno);
  auto given_up = [&](Failure why) {
    ::close(fd);
    ::unlink(path.c_str());
    return why;
  };
  if (Status wrote = write_body(fd, body); !wrote) return given_up(wrote.failure());
  int rc;
  do {
    rc = ::fdatasync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != EINVAL) return given_up(write_failure(errno));
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(path.c_str());
    return write_failure(err);
  }
  return {};
}

// One replacement at a time: the received file's name is the process's own,
// so a second replacement would overwrite the first one's file while that is
// being checked and copied in.
std::atomic<bool> replacing{false};

class ReplaceTurn {
 public:
  ReplaceTurn() : held_(!replacing.exchange(true)) {}
  ~ReplaceTurn() {
    if (held_) replacing.store(false);
  }
  ReplaceTurn(const ReplaceTurn&) = delete;
  ReplaceTurn& operator=(const ReplaceTurn&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

// The received bytes into their file, checked, migrated and checked again,
// ready to be copied in. The file is this command's own copy: it is migrated
// in place, so a file that cannot be installed leaves the live data as it was.
// It is copied into the live file (whose journal covers a crash) and then
// deleted, so it needs no flush to the device after the migration.
Status receive(const fs::path& in, const std::string& body) {
  QB_TRY(write_received(in, body));
  auto info = backup::inspect_restorable(in);
  if (!info) return fail("The synced copy was rejected: " + info.error());
  return backup::prepare_candidate(in, {.flush = false});
}

Status replace_from_sync(Database& db, const std::string& body) {
  const fs::path in = sync_file(db.paths(), "in");
  // The received file is unpacked and checked on a second thread while this
  // one writes the safety backup of the live data: they read and write
  // different files, and each takes about as long as the other. The
  // connection stays locked from the backup to the end of the copy, so no
  // change can land between them and be in neither. A received file that
  // fails drops the backup unkept, which leaves no file and no record of it.
  std::future<Status> received =
      std::async(std::launch::async, [&in, &body] { return receive(in, body); });
  auto conn = db.lock();
  backup::TwoStepBackup safety = backup::pre_sync_backup(conn, db.paths());
  (void)safety.write(conn);
  Status result = [&]() -> Status {
    QB_TRY(received.get());
    return backup::install_candidate(conn, in, {}, [&]() -> Result<fs::path> {
      auto kept = backup::keep_pre_sync_backup(safety, db.paths());
      if (!kept)
        return fail("Sync paused: could not back up this computer’s data first (" + kept.error() +
                    "). Nothing has been changed.");
      return db.paths().backups_dir / kept->file_name;
    });
  }();
  backup::remove_database_file(in);
  return result;
}

}  // namespace

CommandResult sync_snapshot(CommandContext& ctx, const CommandArgs& args) {
  // `gzip`: the copy as one gzip stream, the form the cloud stores it in.
  bool compressed = false;
  if (!args.is_bytes()) {
    auto given = args.optional_value("gzip");
    if (!given) return given.failure();
    if (*given) {
      auto flag = args.boolean("gzip");
      if (!flag) return flag.failure();
      compressed = *flag;
    }
  }
  auto db = ctx.state.current_database();
  if (!db) return db.failure();
  DatabaseHandle handle = *db;
  auto bytes = ctx.runtime.block_on(
      [handle, compressed] { return make_sync_snapshot(*handle, compressed); });
  if (!bytes) return bytes.failure();
  return Reply::bytes(std::move(bytes).value());
}

CommandResult sync_replace(CommandContext& ctx, const CommandArgs& args) {
  if (!args.is_bytes()) return fail("Expected the database file as raw bytes");
  auto db = ctx.state.current_database();
  if (!db) return db.failure();
  ReplaceTurn turn;
  if (!turn.held()) return fail(kSyncReplaceRunningText);
  DatabaseHandle handle = *db;
  const std::string& body = args.bytes();
  Status replaced = ctx.runtime.block_on([handle, &body] { return replace_from_sync(*handle, body); });
  if (!replaced) return replaced.failure();
  backup::emit_backup_status(ctx.events, ctx.state.paths().backup_state_file);
  return Reply::null();
}

}  // namespace quillbee::commands
