/*
 * Decides when automatic backups are due and runs them on one background thread. Recorded times
 * are parsed from text into elapsed hours, which the due rules compare with their thresholds; the
 * launch step and the wake-ups apply those rules under the database lock and announce the status
 * after an attempt. A wake-up asks the source for the database afresh, whereas the launch step
 * uses the handle taken at construction. The thread starts in the constructor and ends through
 * `stop`, which waits for the step in progress.
 */
#include "backup/scheduler.h"

#include <cmath>
#include <exception>
#include <limits>

#include "backup/backup_settings.h"
#include "backup/backup_status.h"
#include "backup/create_backup.h"
#include "lib/database.h"

namespace quillbee::backup {
namespace {

// Checks its own bounds and leaves `out` untouched on failure, so callers may read `out` only
// after a true result.
bool digits(const std::string& s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// `m` must be 1 to 12, as it indexes the table. February has 28 days in 1900 but 29 in 2000.
int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

// Reads positions 0 to 18 as fixed columns, then walks the optional fraction and the zone with
// `i`. The length test comes before the first direct index, which keeps the later fixed ones in
// range.
std::optional<SystemTime> parse_rfc3339(const std::string& s) {
  int y, mo, d, h, mi, sec;
  if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) ||
      s[7] != '-' || !digits(s, 8, 2, d))
    return std::nullopt;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  if (!digits(s, 11, 2, h) || s[13] != ':' || !digits(s, 14, 2, mi) || s[16] != ':' ||
      !digits(s, 17, 2, sec))
    return std::nullopt;
  // The month is tested before the day because the day's limit is looked up by month. Second 60 is
  // let through for leap seconds and rolls into the next minute in the sum below.
  if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || sec > 60)
    return std::nullopt;
  size_t i = 19;
  std::chrono::nanoseconds fraction{0};
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i;
    long long ns = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Digits past the ninth are consumed but dropped, which keeps `ns` from overflowing.
      if (i - start < 9) ns = ns * 10 + (s[i] - '0');
      ++i;
    }
    if (i == start) return std::nullopt;
    // Pads to nanoseconds: ".5" gives 5, then eight more zeros make 500000000.
    for (size_t n = i - start; n < 9; ++n) ns *= 10;
    fraction = std::chrono::nanoseconds(ns);
  }
  if (i >= s.size()) return std::nullopt;
  std::chrono::seconds offset{0};
  if (s[i] == 'Z' || s[i] == 'z') {
    ++i;
  } else if (s[i] == '+' || s[i] == '-') {
    int oh, om;
    if (!digits(s, i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' ||
        !digits(s, i + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset = std::chrono::hours(oh) + std::chrono::minutes(om);
    if (s[i] == '-') offset = -offset;
    i += 6;
  } else {
    return std::nullopt;
  }
  // Anything after the zone makes the whole text invalid.
  if (i != s.size()) return std::nullopt;
  using namespace std::chrono;
  sys_days day = year{y} / month{static_cast<unsigned>(mo)} / std::chrono::day{static_cast<unsigned>(d)};
  // The offset is how far local time is ahead of UTC, so it is subtracted: 10:00+02:00 becomes
  // 08:00 UTC.
  auto t = day + hours(h) + minutes(mi) + seconds(sec) - offset;
  return time_point_cast<SystemTime::duration>(t + fraction);
}

double hours_since(const std::optional<std::string>& text, SystemTime now) {
  if (!text) return std::numeric_limits<double>::infinity();
  auto t = parse_rfc3339(*text);
  if (!t) return std::numeric_limits<double>::infinity();
  auto whole = std::chrono::duration_cast<std::chrono::seconds>(now - *t);
  return static_cast<double>(whole.count()) / 3600.0;
}

namespace {

// A negative elapsed time is a recorded time in the future and counts as due; the infinity of a
// missing time passes the first test.
bool at_least(double elapsed, double hours) { return elapsed >= hours || elapsed < 0; }

}  // namespace

bool launch_backup_due(const BackupState& state, SystemTime now) {
  return at_least(hours_since(state.last_success_at, now), kLaunchThresholdHours);
}

bool interval_backup_due(const BackupState& state, double interval_hours, SystemTime now) {
  if (interval_hours <= 0) return false;
  const auto& s = state.last_success_at;
  const auto& f = state.last_failure_at;
  bool since_success = at_least(hours_since(s, now), interval_hours);
  // A failure matters only when it is later than the last success; the texts are compared as
  // strings, which relies on both having the same format. With a one-hour interval, a success at
  // 10:00 and a failure at 11:00, 11:10 is too early and 11:15 is due.
  if (!f || (s && *f <= *s)) return since_success;
  return since_success && at_least(hours_since(f, now), kFailureBackOffHours);
}

std::int64_t count_core_rows(sqlite3* db) {
  auto n = sql::query_int(db,
                          "SELECT (SELECT COUNT(*) FROM courses) + (SELECT COUNT(*) FROM "
                          "assignments) + (SELECT COUNT(*) FROM study_sessions) + (SELECT "
                          "COUNT(*) FROM notes)");
  return n ? *n : 0;
}

BackupScheduler::BackupScheduler(const DatabaseSource& source, EventSink& events,
                                 std::shared_ptr<platform::Clock> clock)
    : source_(source), events_(events), clock_(std::move(clock)) {}

SystemTime BackupScheduler::now() const { return clock_ ? clock_->now() : platform::now(); }

bool BackupScheduler::run_launch_step(const DatabaseHandle& db) {
  if (!db) return false;
  const DataPaths& paths = db->paths();
  {
    auto conn = db->lock();
    // A database without core rows gets no backup, however long ago the last one was.
    if (count_core_rows(conn) <= 0 ||
        !launch_backup_due(current_backup_state(paths.backup_state_file), now()))
      return false;
    BackupSettings settings = read_backup_settings(conn);
    (void)create_backup(conn, paths, "launch", settings.keep);
  }
  // Announced after the block has released the connection, so the sink does not run under the
  // lock.
  emit_backup_status(events_, paths.backup_state_file);
  return true;
}

WakeUp BackupScheduler::run_wake_up() {
  WakeUp out;
  // The count starts at 0, so the first wake-up skips the checkpoint and the second runs it.
  // Wake-ups that find no database use up a turn too.
  const bool checkpoint_turn = wake_ups_ % 2 == 1;
  ++wake_ups_;
  auto current = source_.current_database();
  if (!current) {
    out.skipped = true;
    return out;
  }
  Database& db = **current;
  const DataPaths& paths = db.paths();
  if (checkpoint_turn) {
    auto conn = db.lock();
    (void)wal_checkpoint(conn, CheckpointMode::Passive);
    out.checkpointed = true;
  }
  {
    auto conn = db.lock();
    BackupSettings settings = read_backup_settings(conn);
    if (settings.interval_hours <= 0 || count_core_rows(conn) <= 0) return out;
    if (!interval_backup_due(current_backup_state(paths.backup_state_file), settings.interval_hours,
                             now()))
      return out;
    (void)create_backup(conn, paths, "scheduled", settings.keep);
    // Set whatever the result of the backup was, so it tells of an attempt, not a success.
    out.backup_attempted = true;
  }
  emit_backup_status(events_, paths.backup_state_file);
  return out;
}

SchedulerThread::SchedulerThread(const DatabaseSource& source, EventSink& events,
                                 SchedulerOptions options)
    : scheduler_(source, events, std::move(options.clock)), period_(options.period) {
  DatabaseHandle at_start;
  if (auto db = source.current_database()) at_start = *db;
  // Started in the body, once the mutex, condition variable and flag that `run` uses have been
  // constructed.
  thread_ = std::thread([this, at_start] { run(at_start); });
}

SchedulerThread::~SchedulerThread() { stop(); }

void SchedulerThread::stop() {
  {
    // Setting the flag under the mutex keeps the thread from missing the notification between
    // testing it and going to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The test lets the destructor call this again after an explicit stop.
  if (thread_.joinable()) thread_.join();
}

namespace {

// A step that throws (a library fault, memory exhaustion) is over, and the
// next wake-up tries again: an exception leaving this thread would end the
// whole program, as the dispatcher's commands are kept from doing too.
template <class Step>
void survive(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

void SchedulerThread::run(DatabaseHandle db_at_start) {
  survive([&] { scheduler_.run_launch_step(db_at_start); });
  db_at_start.reset();
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Returns true only when stopping; a timeout returns false and leads to a wake-up. The flag
      // is tested before sleeping, so a stop requested during a step ends the loop without another
      // wait.
      if (wake_.wait_for(lock, period_, [this] { return stopping_; })) return;
    }
    survive([&] { scheduler_.run_wake_up(); });
  }
}

std::unique_ptr<SchedulerThread> start_backup_scheduler(const DatabaseSource& source,
                                                        EventSink& events,
                                                        SchedulerOptions options) {
  return std::make_unique<SchedulerThread>(source, events, std::move(options));
}

}  // namespace quillbee::backup
